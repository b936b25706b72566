// The calculated route of one leg (from the start or a stop-over to the next stop-over or the
// destination) as the rest of the engine sees it: the ordered segments, grouped into sections with
// bounding rectangles, the vehicle's position on it and the leg's target point.
//
// The route's own operations take no lock: callers hold the route's reader/writer lock (shared
// for queries, exclusive for building and for setting `arrived` or `calculated`).
//
// Names used by the route leg, route building and the guidance for the same things:
//   route id                          routeRef / routeRef2
//   fully-built flag (SetBuilt)       complete (SetComplete)
//   ready flag                        calculated
//   complete flag (all shapes in)     shapesDone
//   end-of-route flag                 endFlag
//   undrivable-end flag               undrivableEnd
//   service value, revision value     serviceValue, revision
//   owner value, leg's route value    jobNumber, trafficMessageId
//   start / destination point         referencePoint / targetPoint
//   settled index (RaiseSettledIndex) nameLimit (SetNameLimit)
//   RoutePart, AddPart                RouteSection, AddSection: its 16-bit value is countryCode,
//                                     its class value speedUnit, its block identifier key
//   GetWaypointCount / GetWaypointAt  GetSectionCount / GetSectionAt
//   GetCurrentWaypointValue           GetCurrentCountryCode
//   GetCurrentSegmentInfo             GetCurrentSpeedLimit
//   FillGuidanceState                 GetBearingToTarget
//   GetDistanceToSegment              GetDistanceToSegmentEnd
//   measured byte                     position.remainingValid
//   has-next-manoeuvre byte           position.nextManoeuvreFound
//   side road counts / patterns /     position.countA/B, countAAfter/BAfter, historyA/B,
//   distances                         distanceToA/B
//   junction section block            position.stretch* fields
// and of a segment:
//   span count / span index           partCount / partIndex (GetPartCount, GetPartIndex)
//   own time                          linkCost
//   remaining time / cost value       remainingTime / remainingDistance
//   manoeuvre-present byte            manoeuvre.isSet
//   right-side / left-side flags      manoeuvre.tagA / manoeuvre.tagB
//   junction data                     manoeuvre.junction (SetLaneBit = SetArmBit)
//   name record kind byte             nameData.typeByte: road class in the LOW nibble, name type
//                                     in the high nibble (route building writes the class there
//                                     and every reader takes it from there)
//   short name, text item, name items nameData.ownName, signs, names
//   road-number items, kind flags     nameData.entries (count = stage, limit = required stage),
//                                     preferText0..3
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/Lockable.h"
#include "engine/MapPoint.h"
#include "routing/GuidanceTextItem.h"
#include "routing/MatchCandidateList.h"
#include "routing/RoutePosition.h"
#include "routing/RouteSection.h"
#include "routing/RouteSegment.h"

class PositionSample;
class RouteListener;
class RouteTrafficDetail;

class Route {
 public:
  static constexpr int kNoDistance = 0x7FFFFFFF;
  // Arrival: the target point is nearer than this many metres.
  static constexpr double kArrivalDistance = 40.0;

  // The route takes ownership of the lock (it may be null in tests).
  Route(std::int32_t jobNumber, RouteListener* listener, RwLock* lock);
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  // Building.
  void AddSegment(std::unique_ptr<RouteSegment> segment);
  // Returns the new section's index.
  int AddSection(std::unique_ptr<RouteSection> section);
  void DeleteSections();
  void SetTargetPoint(const MapPoint& point);
  void SetReferencePoint(const MapPoint& point);
  void SetComplete(bool flag) { complete = flag ? 1 : 0; }
  // Keeps the larger value.
  void SetNameLimit(std::int32_t index);
  // Deletes the segments after index a and cuts the sections back to them.
  void TruncateAfter(int a);

  // Names: asks the listener to load the names of segment i.
  void RequestSegmentNames(int i);
  // Segment i when its names are loaded (asking the listener once when not); null otherwise.
  RouteSegment* GetNamedSegment(int i);

  // Segment i; null out of range.
  RouteSegment* GetSegmentAt(int i) const;
  int GetSegmentCount() const { return static_cast<int>(segments.size()); }
  RouteSection* GetSectionAt(std::int16_t i) const;
  int GetSectionCount() const { return static_cast<int>(sections.size()); }
  RwLock* GetLock() const { return lock.get(); }
  // The route's lock; null without a route.
  static RwLock* LockOf(const Route* route) { return route != nullptr ? route->GetLock() : nullptr; }
  RouteListener* GetListener() const { return listener; }

  // Metres from the point on the current segment to the end of the leg; 0 (remainingValid 0)
  // without a current segment with geometry.
  int GetRemainingDistance(const MapPoint& point);
  // Metres of the whole leg, from the start point (on the first segment) to the target point: what
  // a leg not yet reached has still to be driven. A segment without geometry ends the sum with the
  // distance the calculation gave from its start to the leg's end.
  int GetLegLength() const;
  // Minutes to the end of the leg.
  int GetRemainingTime() const;
  // Seconds to travel segment i; 0 out of range.
  int GetSegmentSeconds(int i) const;
  // Metres from the matched point to the end of segment n; -1 when not matched, without a current
  // segment or without geometry.
  int GetDistanceToSegmentEnd(int n) const;
  // The point reached after that many seconds; the target point past the end.
  MapPoint GetPointAfterSeconds(int seconds) const;
  // A shape point `steps` steps further along, from segment currentSegment + offset (offset 0
  // counts as 1); metres gets the distance walked. False and the target point when the route
  // ends first or a segment lacks geometry.
  bool GetPointAhead(int offset, int steps, MapPoint* out, int* metres) const;
  // The shape point after the current edge; the target point without geometry.
  MapPoint GetNextShapePoint();
  // The foot point on the current segment (shapeIndex follows it); the point itself without
  // geometry.
  MapPoint ProjectOnCurrentSegment(const MapPoint& point);
  // Heading of the current edge; 367 without geometry.
  std::int16_t GetCurrentHeading() const;
  // Direction from the sample to the target point minus the sample's heading, 0..359.
  std::int16_t GetBearingToTarget(const PositionSample& sample) const;
  // Ground metres from the point to the target point, rounded.
  int GetDistanceTo(const MapPoint& point) const;
  // The arrival test; near tells that the vehicle is on the last stretch.
  bool IsDestinationReached(const MapPoint& point, bool* near) const;
  // True when the message is newly found on the route ahead (mode 0 rebuilds its affected-link
  // list; mode 1 also requires that list to match the route link by link).
  bool CheckTrafficOnRoute(RouteTrafficDetail* detail, int mode) const;
  // The current segment and the segments ahead up to `limit` metres, the matched point, a look
  // point about 30 m ahead, the end point and the metres covered; false without geometry.
  bool CollectPathAhead(int limit, std::vector<RouteSegment*>* list, MapPoint* start, MapPoint* lookPoint,
                        MapPoint* end, int* metres) const;
  // False when the current segment's limit is 255; otherwise the limit, and the current section's
  // unit (true) or 0 (false without a section).
  bool GetCurrentSpeedLimit(int* limit, int* unit) const;
  std::uint16_t GetCurrentCountryCode() const;
  // Class nibble of the current segment; 7 without one.
  int GetCurrentSegmentKind() const;
  bool IsCurrentSegmentFlag20() const;     // true without a current segment
  bool IsCurrentSegmentFlag400() const;    // false without a current segment
  bool IsCurrentSegmentFlag1000() const;   // false without a current segment
  bool IsCurrentSegmentFlag80000() const;  // an index out of range reads segment 0
  bool IsOnLastSegment() const;
  // Copies the current segment's own name (terminated, cut to capacity - 1 characters); false
  // without names, false and a zeroed buffer without an own name.
  bool GetCurrentStreetName(char* buffer, int capacity) const;
  const std::vector<GuidanceTextItem>* GetCurrentNameRecord();
  const std::vector<GuidanceNameItem>* GetCurrentSegmentData();

  // Position matching (RouteMatching.cpp). Each needs the current segment's geometry.
  // A full search for the segment nearest to the sample (the heading chooses among the nearest
  // few); false, with the route's first segment and the raw position, when none is near.
  bool MatchPosition(const PositionSample& sample, MapPoint* matchedPoint, int* distance);
  // Whether the sample lies within the off-route distance of the current segment, plus the gap
  // allowance after it; requireNotBefore refuses a position before the start of the route.
  bool CheckDistance(const PositionSample& sample, MapPoint* matchedPoint, bool requireNotBefore);
  // Whether the heading fits the current edge within the tolerance, or the heading sector.
  bool CheckHeading(int heading, int tolerance);
  // Moves the current segment forward when the sample fits a following segment better.
  bool AdvanceAlongRoute(const PositionSample& sample);
  // The gap after the current segment in units of 1.4 m (0 without one); keeps the largest.
  int GetGapAllowance();
  // Whether the point lies well beyond the end of the current segment (ahead of its last edge) and
  // as far from the route after it: the car drove on where the route turns away (a turn missed),
  // which the off-route distance, measured from the segment's end, would tell only some 40 to 65
  // m further on.
  bool IsDrivenPastSegmentEnd(const MapPoint& point) const;

  // Progress along the route (RouteProgress.cpp).
  // The next manoeuvre's record (null when the destination or the end of the route comes first,
  // or the segments ahead are not analysed yet) with the distance to it and the tagged segments
  // before it.
  ManoeuvreSignal* UpdateProgress(const MapPoint& matchedPoint, const PositionSample& sample);
  // The stretch of bit-0x4 segments at or before segment b.
  void UpdateStretch(int b, const PositionSample& sample);
  // The code of the manoeuvre after the next one (33 when none) with its junction type, arm mask
  // and exit sector, and the metres to it from the end of the next manoeuvre segment.
  int GetNextManoeuvreDetails(int* metres, int* type, int* armMask, int* exitSector);
  int GetNextManoeuvreIndex() const { return position.nextManoeuvre; }
  // Class of the next manoeuvre segment (2 for a minor road with a value byte of 2 or more); 7
  // out of range.
  int GetNextManoeuvreKind() const;
  // Bit 0x200 of the next manoeuvre segment; false for the destination segment or out of range.
  bool GetNextManoeuvreFlag() const;
  // Class of the segment after the next manoeuvre; 7 without it or its names.
  int GetAfterNextManoeuvreKind();
  // Class of the following manoeuvre segment; -1 when not analysed, 8 without one.
  int GetFollowingManoeuvreKind() const;
  bool IsFollowingSegmentFlag200() const;
  // Own name / composed direction text / first preferred text of the segment after the next
  // manoeuvre. False when it is missing or has no names; the first two zero the buffer when the
  // names hold no such text.
  bool GetNextStreetName(char* buffer, int capacity);
  bool GetNextDirectionText(char* buffer, int capacity);
  bool GetNextExtraText(char* buffer, int capacity, std::int32_t* value);
  // Sign list and name list of the road the next manoeuvre leads onto; null when unknown or empty.
  const std::vector<GuidanceTextItem>* GetNextManoeuvreNameRecord();
  const std::vector<GuidanceNameItem>* GetNextManoeuvreSegmentData();
  // Finds (once) the segment whose road the manoeuvre at index leads onto. waiting (optional):
  // not resolved yet for what is still to come (names being read, manoeuvres not yet written, the
  // route's further segments), not because there is no such road.
  bool ResolveManoeuvreTarget(int index, bool* waiting = nullptr);
  // There is a next manoeuvre, and the road it leads onto is not known yet: the names of the
  // segments after it are still being read (a road without a name is known to have none).
  bool IsNextManoeuvreTargetPending();
  // Whether the road after the next manoeuvre is of class 0, and whether the vehicle turns back
  // onto the road it came from or the sign changes.
  bool GetManoeuvreSide(bool* turnsBack, bool* signChanges);

  std::uint8_t endFlag = 0;
  std::uint8_t complete = 0;          // every segment of the leg is present
  std::int32_t routeRef = 0;          // identity of the route as the route job hands it out
  std::int32_t gapAllowance = 0;      // extra metres tolerated at a gap between segments
  std::int16_t sectorMax = 0;         // heading sector in degrees
  std::int16_t sectorMin = 0;
  std::uint8_t sectorValid = 0;
  std::uint8_t arrived = 0;
  std::int32_t routeRef2 = 0;         // the same value, the key of per-leg records
  std::int32_t routeState = 0;        // the routing manager's kind (2); 0 without one
  std::uint8_t matched = 0;           // set by the first full match
  std::int32_t routeKind = 0;
  std::int32_t nameLimit = -1;        // highest segment index whose names are prepared
  std::uint8_t destinationTest = 0;   // the arrival test is armed
  std::int32_t trafficMessageId = 0;  // message the route was calculated for; 0 none
  std::uint8_t trafficChecked = 0;
  std::int32_t jobNumber = 0;         // the route job that owns the route
  std::int32_t calculated = 0;        // 1 when the calculation step ended
  std::vector<std::unique_ptr<RouteSection>> sections;
  MapPoint targetPoint;               // the leg's end point
  MatchCandidateList candidates{3};  // the nearest places of the last full match
  std::vector<std::unique_ptr<RouteSegment>> segments;
  RoutePosition position;
  std::int32_t builderValue = 0;
  IntRect bounds;
  RouteListener* listener = nullptr;
  std::unique_ptr<RwLock> lock;
  MapPoint referencePoint;            // the leg's start point
  std::uint8_t undrivableEnd = 0;     // the last segments cannot be driven towards the target
  std::uint8_t shapesDone = 0;        // every requested shape has arrived
  std::int32_t serviceValue = 0;      // the calculation service's value when the route was made
  std::int32_t revision = 0;

 private:
  // Summed lengths of segments from..to (missing ones end the sum).
  std::int64_t SumLengths(int from, int to) const;
  // The named segment the next manoeuvre leads onto; null when unknown.
  RouteSegment* GetNextManoeuvreTarget();
  RouteSegment* Current() const;
  // Metres along the current segment from the matched point to its end (to the target point on
  // the destination segment).
  int RestOfCurrent(const RouteSegment& segment) const;
  // True when the segments after segment from end on the destination segment, together are
  // shorter than the arrival distance, and no manoeuvre is taken from segment from on.
  bool EndsWithinArrivalDistance(int from) const;
  // The point lies within the arrival distance of the target point, or of its foot on the
  // destination segment.
  bool IsWithinArrivalDistance(const MapPoint& point) const;
};

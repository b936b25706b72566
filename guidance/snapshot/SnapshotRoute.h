// What the snapshot updater reads of one calculated route. The route object of route calculation
// is reached through this view so that the updater depends on the values it publishes, not on how
// the route computes them; the routing side provides the view over its route, tests provide fakes.
//
// Every getter is called with the route's lock (GetLock) held shared.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/MapPoint.h"
#include "routing/GuidanceTextItem.h"
#include "routing/RoutePosition.h"

class PositionSample;
class RwLock;

// Plain values of a route that the updater copies.
struct SnapshotRouteValues {
  std::int32_t routeId = 0;         // identity of the route; a new route has a new one
  std::int32_t revision = 0;        // changes whenever the route changes
  std::int32_t modeValue = 0;       // copied for the screens (routeValue40)
  std::int32_t indexValue = 0;      // route index value copied for the screens (routeValue188)
  std::int32_t segmentCount = 0;
  std::uint8_t endFlag = 0;         // the route reaches the end of its leg
  std::uint8_t activeRoute = 0;     // the route is the active route being followed
  std::uint8_t trafficRoute = 0;    // calculated with respect to a traffic message
  std::uint8_t arrived = 0;         // the vehicle arrived at the route's end
  std::uint8_t matchSucceeded = 0;  // the last position match on the route succeeded
  std::int32_t storedRemaining = 0; // the remaining distance the route last measured, metres
};

std::ostream& operator<<(std::ostream& os, const SnapshotRouteValues& v);

class SnapshotRoute {
 public:
  virtual ~SnapshotRoute() = default;

  // The route's reader/writer lock; null when it has none.
  virtual RwLock* GetLock() = 0;
  virtual SnapshotRouteValues GetValues() = 0;
  // The vehicle's place on the route and what lies ahead: current segment, next and following
  // manoeuvre with its record, side road counts, patterns and distances, the junction section,
  // whether there is a next manoeuvre (nextManoeuvreFound) and whether the last remaining distance
  // was measured (remainingValid).
  virtual const RoutePosition& GetPosition() = 0;

  // Metres from the point to the end of the leg; sets the position's remainingValid.
  virtual int GetRemainingDistance(const MapPoint& point) = 0;
  // Metres of the whole leg, from its start to its target point.
  virtual int GetLegLength() = 0;
  // Minutes to the end of the leg.
  virtual int GetRemainingTime() = 0;
  // Direction from the sample to the route's matched point relative to the sample's heading.
  virtual std::int16_t FillGuidanceState(const PositionSample& sample) = 0;
  // Ground metres from the point to the route's target point.
  virtual int GetDistanceTo(const MapPoint& point) = 0;
  // Heading of the current edge; 367 when unknown.
  virtual std::int16_t GetCurrentHeading() = 0;
  // Country code of the current section; 0 when none.
  virtual std::uint16_t GetCurrentWaypointValue() = 0;
  // Speed limit of the current segment and the unit of its country section (2 miles per hour);
  // false unless both are known.
  virtual bool GetCurrentSegmentInfo(int* limit, int* unit) = 0;

  // Signs and names of the current segment and of the road the next manoeuvre leads onto; null
  // when there are none.
  virtual const std::vector<GuidanceTextItem>* GetCurrentNameRecord() = 0;
  virtual const std::vector<GuidanceTextItem>* GetNextManoeuvreNameRecord() = 0;
  // The road the next manoeuvre leads onto is not known yet: its names are still being read.
  virtual bool IsNextRoadPending() { return false; }
  virtual const std::vector<GuidanceNameItem>* GetCurrentSegmentData() = 0;
  virtual const std::vector<GuidanceNameItem>* GetNextManoeuvreSegmentData() = 0;
  // Road class (0..7) of segment i when it exists and carries a name; 255 otherwise.
  virtual int GetNamedSegmentClass(int i) = 0;

  // The next manoeuvre segment's flag 0x200 unless its flag 0x1 is set.
  virtual bool GetNextManoeuvreFlag() = 0;
  // The manoeuvre after the next one: its code (33 none), the gap to it, family, arms and exit.
  virtual int GetNextManoeuvreDetails(int* gap, int* family, int* arms, int* exit) = 0;
  virtual bool IsFollowingSegmentFlag200() = 0;
  // Road classes; 7 when none.
  virtual int GetNextManoeuvreKind() = 0;
  virtual int GetFollowingManoeuvreKind() = 0;
  virtual int GetCurrentSegmentKind() = 0;
  virtual int GetAfterNextManoeuvreKind() = 0;
  virtual bool IsCurrentSegmentFlag20() = 0;
  virtual bool IsCurrentSegmentFlag400() = 0;
  virtual bool IsCurrentSegmentFlag1000() = 0;
  virtual bool IsCurrentSegmentFlag80000() = 0;
  virtual bool IsOnLastSegment() = 0;
  // Texts of the current road and of the road after the next manoeuvre, terminated and cut to
  // capacity - 1; false when there is none.
  virtual bool GetCurrentStreetName(char* buffer, int capacity) = 0;
  virtual bool GetNextStreetName(char* buffer, int capacity) = 0;
  virtual bool GetNextExtraText(char* buffer, int capacity, std::int32_t* value) = 0;
  // Side information of the next manoeuvre: whether it is reported, with its two values.
  virtual bool GetManoeuvreSide(std::uint8_t* side, std::uint8_t* side2) = 0;
};

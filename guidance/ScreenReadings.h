// The guidance snapshot as the map and guidance screens read it. The screens name the snapshot's
// values by what they show (route-active, arrived, leg mask, the active request, ...); several of
// those names mean something else where the engine writes them, or have no field of their own.
// These read functions are the one place that knows which field answers which screen name, so
// that the map screen and the guidance screens read the same way.
//
// Every function reads the snapshot without locking it: callers hold `GuidanceInfo::lock` (a
// listener's Update runs with it held).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "guidance/GuidanceInfo.h"

class RouteRequestManager;
class RouteSegmentNameList;
class TrafficMessageStore;

namespace screen_readings {

// A distance of the snapshot with the flag that says whether the engine knows it.
struct ScreenDistance {
  std::int32_t metres = -1;
  bool valid = false;
  bool operator==(const ScreenDistance&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ScreenDistance& distance);

// ---- Route and guidance state ----
// route-active and on-route: the route follower follows the route (on or off it).
inline bool IsRouteActive(const GuidanceInfo& info) { return info.guidanceRunning != 0; }
inline bool IsOnRoute(const GuidanceInfo& info) { return info.guidanceRunning != 0; }
// guidance-active, route-present and route-valid: a calculated route is followed.
inline bool IsGuidanceActive(const GuidanceInfo& info) { return info.hasRoute != 0; }
inline bool IsRoutePresent(const GuidanceInfo& info) { return info.hasRoute != 0; }
inline bool IsRouteValid(const GuidanceInfo& info) { return info.hasRoute != 0; }

// ---- Arrival ----
// stop-reached: the update in which the follower reported a stop-over or the destination.
inline bool IsStopReached(const GuidanceInfo& info) { return info.legFinished != 0; }
// arrival, and arrived (within 40 m of the end of the leg): the follower's waypoint report.
inline bool IsArrival(const GuidanceInfo& info) { return info.waypointReached != 0; }
inline bool IsArrived(const GuidanceInfo& info) { return info.waypointReached != 0; }
inline bool IsPositionValid(const GuidanceInfo& info) { return info.positionValid != 0; }
// at-destination: the last leg is finished.
inline bool IsAtDestination(const GuidanceInfo& info) { return info.destinationReached != 0; }
// The last leg is finished and the vehicle is still at the destination: within the arrival radius,
// or parked a little further on, and has not driven off.
inline bool IsStillAtDestination(const GuidanceInfo& info) {
  return info.destinationReached != 0 && info.atArrivalPlace != 0;
}
// destination-area: the vehicle is on the route's last segment.
inline bool IsInDestinationArea(const GuidanceInfo& info) { return info.onLastSegment != 0; }
// leg-end-next: what comes next is the end of the leg, shown as the destination manoeuvre.
inline bool IsLegEndNext(const GuidanceInfo& info) { return info.manoeuvreFamily == 5; }

// ---- Off the route ----
// off-route: the vehicle is more than 200 m from the route (cleared at 39 m or on the route).
inline bool IsOffRoute(const GuidanceInfo& info) { return info.approaching != 0; }
// route-update-offered: mirrored from the request; the engine's requests offer none, so it reads 0.
inline bool IsRouteUpdateOffered(const GuidanceInfo& info) { return info.approachSignal != 0; }

// ---- Distances in metres ----
inline ScreenDistance GetDistanceToManoeuvre(const GuidanceInfo& info) {
  return {info.manoeuvreDistance, info.manoeuvreDistanceValid != 0};
}
// To the route while off it, else to the route's matched point at a waypoint or the destination:
// one field serves both screen values.
inline ScreenDistance GetDistanceToRoute(const GuidanceInfo& info) {
  return {info.targetDistance, info.targetDistanceValid != 0};
}
inline ScreenDistance GetDistanceToDestination(const GuidanceInfo& info) {
  return {info.targetDistance, info.targetDistanceValid != 0};
}
// Remaining distance of the current leg, -1 when there is none.
inline std::int32_t GetLegRemainingDistance(const GuidanceInfo& info) { return info.remainingDistance; }

// ---- Positions ----
// The raw fix as received from the position device.
inline const GpsFix& GetRawFix(const GuidanceInfo& info) { return info.position; }
// The fix shown on the map: matched onto the route, or the raw one when not matched.
inline const GpsFix& GetDisplayedFix(const GuidanceInfo& info) { return info.matchedPosition; }
// The destination point of the current leg; false (out untouched) while there is none.
bool GetDestinationPoint(const GuidanceInfo& info, MapPoint& out);

// ---- The next manoeuvre ----
// Kind: 1 a junction, 2 and 3 roundabouts, 5 the destination.
inline std::uint16_t GetManoeuvreKind(const GuidanceInfo& info) {
  return static_cast<std::uint16_t>(info.manoeuvreFamily);
}
// The manoeuvre's type: its exit leg, 0 to 15 (8 straight on, 0 back along the approach).
inline std::uint8_t GetExitLeg(const GuidanceInfo& info) { return static_cast<std::uint8_t>(info.manoeuvreExit); }
// The manoeuvre's code: its leg mask, bit n for a road in sector n (257: approach and straight on).
inline std::uint16_t GetLegMask(const GuidanceInfo& info) { return info.manoeuvreArms; }
// The straight-on picture: the road goes on with no manoeuvre within reach, or the next
// manoeuvre is still far away (its picture is straight on until the junction is near).
inline bool IsStraightOnPicture(const GuidanceInfo& info) {
  return info.manoeuvreFamily == 1 && static_cast<std::uint8_t>(info.manoeuvreExit) == 8 && info.manoeuvreArms == 257;
}
// The road simply goes on: the straight-on picture without a distance to a manoeuvre. A manoeuvre
// still far away shows that picture with its distance, and is told with its road from then on,
// as its announcement is.
inline bool IsFollowingTheRoad(const GuidanceInfo& info) {
  return IsStraightOnPicture(info) && !(info.manoeuvreDistanceValid != 0 && info.manoeuvreDistance >= 0);
}
// Direction code: 0 straight on, 2 and 5 the two sides, 33 none (roundabouts).
inline std::uint8_t GetDirectionCode(const GuidanceInfo& info) { return info.manoeuvreSide; }
// Direction of travel towards the route's matched point, relative to the heading (367 none).
inline std::int16_t GetTravelDirection(const GuidanceInfo& info) { return info.routeDirection; }
// Angle from the vehicle to its target, relative to the heading (367 none).
inline std::int16_t GetDestinationAngle(const GuidanceInfo& info) { return info.targetDirection; }
// 0 none, 1 to 3 as the announcements advance.
inline std::uint8_t GetAnnouncementStage(const GuidanceInfo& info) { return info.announcementStage; }
// Distance at which the manoeuvre's display (its distance bar) starts.
inline std::int32_t GetManoeuvreDisplayRange(const GuidanceInfo& info) { return info.announcementRange; }
// Side-street bits before the manoeuvre, bit 7 the junction nearest it. The engine's side A is the
// side of turn codes 1 to 3, the right.
inline std::uint8_t GetSideStreetBitsLeft(const GuidanceInfo& info) { return info.sideRoadPatternB; }
inline std::uint8_t GetSideStreetBitsRight(const GuidanceInfo& info) { return info.sideRoadPatternA; }

// ---- Roads ----
// Road classes (255 none) of the current segment, of the next manoeuvre's and of the one after it.
inline std::int32_t GetRoadClassCurrent(const GuidanceInfo& info) { return info.roadClassCurrent; }
inline std::int32_t GetRoadClassNext(const GuidanceInfo& info) { return info.roadClassNext; }
inline std::int32_t GetRoadClassAfter(const GuidanceInfo& info) { return info.roadClassAfter; }
// km/h unless the snapshot's unit says miles per hour; 255 none.
inline std::uint8_t GetSpeedLimit(const GuidanceInfo& info) { return info.speedLimit; }
// The dialling code of the current road's country.
inline std::uint16_t GetCountryCode(const GuidanceInfo& info) { return info.countryCode; }
inline const char* GetCurrentStreetText(const GuidanceInfo& info) { return info.currentStreetName; }
inline const char* GetNextStreetText(const GuidanceInfo& info) { return info.nextStreetName; }

// The sign text of the road after the next manoeuvre.
inline const char* GetDirectionText(const GuidanceInfo& info) { return info.nextDirectionText; }

// Name items (text and value) and number items (signs) of the current road and of the road after
// the next manoeuvre. A number item is the snapshot's typed name: read it with the three functions
// below.
inline const std::vector<GuidanceTextItem>& GetCurrentRoadNameItems(const GuidanceInfo& info) {
  return info.displayNames;
}
inline const std::vector<GuidanceTextItem>& GetNextRoadNameItems(const GuidanceInfo& info) {
  return info.displayNamesNext;
}
inline const std::vector<GuidanceNameItem>& GetCurrentRoadNumberItems(const GuidanceInfo& info) {
  return info.typedNames;
}
inline const std::vector<GuidanceNameItem>& GetNextRoadNumberItems(const GuidanceInfo& info) {
  return info.typedNamesNext;
}
inline const char* GetNumberText(const GuidanceNameItem& item) { return item.text.c_str(); }
inline std::uint8_t GetNumberClass(const GuidanceNameItem& item) { return static_cast<std::uint8_t>(item.value); }
// Null when the item has no display text.
inline const char* GetNumberDisplayText(const GuidanceNameItem& item) {
  return item.secondText.empty() ? nullptr : item.secondText.c_str();
}
// The first number item of the road after the next manoeuvre when its flag is set: its number text,
// with its class written to outClass; else null.
inline const char* GetNextRoadNumber(const GuidanceInfo& info, std::uint8_t* outClass) {
  return info.GetSignpostDirection(outClass);
}

// ---- Lanes ----
inline bool HasLaneInformation(const GuidanceInfo& info) { return info.hasLanes != 0; }
inline std::uint16_t GetLaneCount(const GuidanceInfo& info) { return info.laneCount; }
// The lane at index among the valid ones (lane number, direction, third code); null beyond the
// count.
const ManoeuvreLaneItem* GetLaneItem(const GuidanceInfo& info, int index);
// The recommended lane direction: the exit the lanes were drawn for.
inline std::uint8_t GetRecommendedLaneDirection(const GuidanceInfo& info) { return info.laneExitBase; }

// ---- Legs ----
inline std::int32_t GetCurrentLeg(const GuidanceInfo& info) { return info.currentLeg; }
inline int GetLegItemCount(const GuidanceInfo& info) { return info.GetLegItemCount(); }
inline const GuidanceLegItem* GetLegItem(const GuidanceInfo& info, int index) { return info.GetLegItemAt(index); }
// The street list of a leg item; null for a passed leg or an index without an item.
const RouteSegmentNameList* GetLegStreetList(const GuidanceInfo& info, int index);
// The street list of the current leg, in driving order.
inline const RouteSegmentNameList* GetCurrentLegStreetList(const GuidanceInfo& info) {
  return info.currentLegRecord;
}
// The metres the route list shows on each row of a street list whose leg has startDistance metres
// left: each street's length still to drive, the first measured from the vehicle (0 when the
// vehicle is already past the start of the second street's run), the last up to where the list
// stops (the end of the leg once every name has come).
std::vector<std::int32_t> GetStreetRowMetres(const RouteSegmentNameList& streets, std::int32_t startDistance);

// ---- Traffic and requests ----
inline TrafficMessageStore* GetTrafficStore(const GuidanceInfo& info) { return info.trafficStore; }
// The request in progress (its calculation runs, "pending"): null while a route is followed.
inline RouteRequestManager* GetRequestInProgress(const GuidanceInfo& info) { return info.activeRequest; }
// The active request in the screens' sense: the one whose route is followed. The engine's
// activeRequest is the request in progress and is null while a route is followed; the last
// successful request stays set after its route was cleared, so it counts only while there is a
// route.
inline RouteRequestManager* GetActiveRouteRequest(const GuidanceInfo& info) {
  return info.hasRoute != 0 ? info.lastSuccessfulRequest : nullptr;
}
// The route of the request in that slot (a request's slot is its GetId()) is being calculated: state "in progress" at the step
// "calculating". State 5 alone is a failed request.
bool IsRouteCalculating(GuidanceInfo& info, int slot);
// Percent of that slot's request.
std::uint8_t GetCalculationProgress(GuidanceInfo& info, int slot);

// ---- Values without a field ----
// The vehicle kind the route was calculated for (the route options' mode: 0 car, 1 pedestrian,
// 2 bicycle, 3 motorcycle); car without a followed route.
std::int32_t GetVehicleKind(const GuidanceInfo& info);
// Routes never suppress their display.
inline std::uint8_t GetRouteSuppress(const GuidanceInfo&) { return 0; }

// ---- Change flags of one update ----
inline bool ActiveRouteChanged(const GuidanceChangeSet& changes) { return changes.followedRouteIdChanged != 0; }
// The route reference: the follower took a new route or dropped its lists.
inline bool RouteReferenceChanged(const GuidanceChangeSet& changes) { return changes.newRouteTaken != 0; }
inline bool NextManoeuvreChanged(const GuidanceChangeSet& changes) { return changes.manoeuvreIndexChanged != 0; }
inline bool LegMaskChanged(const GuidanceChangeSet& changes) { return changes.manoeuvreArmsChanged != 0; }
inline bool RequestStatusChanged(const GuidanceChangeSet& changes) { return changes.statusChanged != 0; }
inline bool RequestDestinationsChanged(const GuidanceChangeSet& changes) {
  return changes.statusDestinationsChanged != 0;
}
// The status slot written in the update, GuidanceChangeSet::kNoStatusSlot (255) when none.
inline std::int32_t GetChangedStatusSlot(const GuidanceChangeSet& changes) { return changes.selectedStatusSlot; }
// route-update-offered and off-route share one flag.
inline bool OffRouteChanged(const GuidanceChangeSet& changes) { return changes.approachChanged != 0; }
inline bool ManoeuvreDistanceChanged(const GuidanceChangeSet& changes) { return changes.manoeuvreDistanceChanged != 0; }
inline bool DestinationDistanceChanged(const GuidanceChangeSet& changes) { return changes.targetDistanceChanged != 0; }
inline bool LegRemainingDistanceChanged(const GuidanceChangeSet& changes) {
  return changes.remainingDistanceChanged != 0;
}
inline bool LegStreetsChanged(const GuidanceChangeSet& changes) { return changes.legsChanged != 0; }
// Non-zero when the traffic messages changed in the update.
inline std::int32_t GetTrafficChangeValue(const GuidanceChangeSet& changes) { return changes.trafficStoreValue; }

// The route geometry has no change flag: the flag set with the route's size and revision is also
// set at every new segment or manoeuvre index, which would redraw a route for every step along it.
// A reader keeps one RouteGeometryLook and asks it at each update.
class RouteGeometryLook {
 public:
  // True when the route's segment count or revision differs from the last look; remembers both.
  // The first look at an untouched snapshot sees no change.
  bool Changed(const GuidanceInfo& info);

 private:
  std::int32_t segmentCount_ = 0;
  std::int32_t revision_ = -1;
};

}  // namespace screen_readings

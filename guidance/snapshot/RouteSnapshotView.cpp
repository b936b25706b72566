/*
 * Adapts a route to the read interface of the snapshot updater, turning a read into a call on the
 * wrapped object. Most calls pass straight through; the others translate the answer: plain fields
 * are gathered into one struct, flags become bytes, empty texts count as missing, and out-of-range
 * values become the interface's own marks for none. The caller takes the lock it gets from
 * GetLock, reads, and keeps that lock for as long as it uses a reference or pointer obtained here.
 */
#include "guidance/snapshot/RouteSnapshotView.h"

#include "routing/Route.h"

namespace {
// Lies outside the classes 0 to 7, so a missing or unnamed segment cannot be taken for a real
// class.
constexpr int kNoClass = 255;
constexpr int kNoRoadClass = 7;
}  // namespace

RwLock* RouteSnapshotView::GetLock() { return route_->GetLock(); }

// The result is a copy of plain numbers, so it stays usable after the lock is released, unlike the
// reference from GetPosition.
SnapshotRouteValues RouteSnapshotView::GetValues() {
  SnapshotRouteValues v;
  v.routeId = route_->routeRef;
  v.revision = route_->revision;
  v.modeValue = route_->routeKind;
  v.indexValue = route_->jobNumber;
  v.segmentCount = route_->GetSegmentCount();
  v.endFlag = route_->endFlag;
  // Fixed when the view is built, not read from the route: a view lent before the followed leg
  // changes keeps its old answer.
  v.activeRoute = active_ ? 1 : 0;
  // The conditional covers the whole || expression: message id 0 with trafficChecked 1 gives 1,
  // both zero give 0.
  v.trafficRoute = route_->trafficMessageId != 0 || route_->trafficChecked != 0 ? 1 : 0;
  v.arrived = route_->arrived;
  v.matchSucceeded = route_->matched;
  return v;
}

const RoutePosition& RouteSnapshotView::GetPosition() { return route_->position; }

int RouteSnapshotView::GetRemainingDistance(const MapPoint& point) { return route_->GetRemainingDistance(point); }

int RouteSnapshotView::GetLegLength() { return route_->GetLegLength(); }

int RouteSnapshotView::GetRemainingTime() { return route_->GetRemainingTime(); }

std::int16_t RouteSnapshotView::FillGuidanceState(const PositionSample& sample) {
  return route_->GetBearingToTarget(sample);
}

int RouteSnapshotView::GetDistanceTo(const MapPoint& point) { return route_->GetDistanceTo(point); }

std::int16_t RouteSnapshotView::GetCurrentHeading() { return route_->GetCurrentHeading(); }

std::uint16_t RouteSnapshotView::GetCurrentWaypointValue() { return route_->GetCurrentCountryCode(); }

bool RouteSnapshotView::GetCurrentSegmentInfo(int* limit, int* unit) {
  return route_->GetCurrentSpeedLimit(limit, unit);
}

const std::vector<GuidanceTextItem>* RouteSnapshotView::GetCurrentNameRecord() {
  return route_->GetCurrentNameRecord();
}

bool RouteSnapshotView::IsNextRoadPending() { return route_->IsNextManoeuvreTargetPending(); }

const std::vector<GuidanceTextItem>* RouteSnapshotView::GetNextManoeuvreNameRecord() {
  return route_->GetNextManoeuvreNameRecord();
}

const std::vector<GuidanceNameItem>* RouteSnapshotView::GetCurrentSegmentData() {
  return route_->GetCurrentSegmentData();
}

const std::vector<GuidanceNameItem>* RouteSnapshotView::GetNextManoeuvreSegmentData() {
  return route_->GetNextManoeuvreSegmentData();
}

int RouteSnapshotView::GetNamedSegmentClass(int i) {
  const RouteSegment* segment = route_->GetSegmentAt(i);
  // The null test comes first, so an index without a segment does not reach the flags.
  if (segment == nullptr || !segment->flags.IsFlag8000()) return kNoClass;
  return segment->nameData.GetClass();
}

bool RouteSnapshotView::GetNextManoeuvreFlag() { return route_->GetNextManoeuvreFlag(); }

int RouteSnapshotView::GetNextManoeuvreDetails(int* gap, int* family, int* arms, int* exit) {
  return route_->GetNextManoeuvreDetails(gap, family, arms, exit);
}

bool RouteSnapshotView::IsFollowingSegmentFlag200() { return route_->IsFollowingSegmentFlag200(); }

int RouteSnapshotView::GetNextManoeuvreKind() { return route_->GetNextManoeuvreKind(); }

int RouteSnapshotView::GetFollowingManoeuvreKind() {
  // The route answers -1 before the segments ahead are analysed and 8 without a following
  // manoeuvre; the snapshot knows 7 as "none".
  const int kind = route_->GetFollowingManoeuvreKind();
  // Both -1 and 8 become 7, while 3 stays 3.
  return kind >= 0 && kind < kNoRoadClass ? kind : kNoRoadClass;
}

int RouteSnapshotView::GetCurrentSegmentKind() { return route_->GetCurrentSegmentKind(); }

int RouteSnapshotView::GetAfterNextManoeuvreKind() { return route_->GetAfterNextManoeuvreKind(); }

bool RouteSnapshotView::IsCurrentSegmentFlag20() { return route_->IsCurrentSegmentFlag20(); }

bool RouteSnapshotView::IsCurrentSegmentFlag400() { return route_->IsCurrentSegmentFlag400(); }

bool RouteSnapshotView::IsCurrentSegmentFlag1000() { return route_->IsCurrentSegmentFlag1000(); }

bool RouteSnapshotView::IsCurrentSegmentFlag80000() { return route_->IsCurrentSegmentFlag80000(); }

bool RouteSnapshotView::IsOnLastSegment() { return route_->IsOnLastSegment(); }

bool RouteSnapshotView::GetCurrentStreetName(char* buffer, int capacity) {
  // The route's answer is tested first, so the buffer is read just after a success; a present but
  // empty name counts as none.
  return route_->GetCurrentStreetName(buffer, capacity) && buffer[0] != 0;
}

bool RouteSnapshotView::GetNextStreetName(char* buffer, int capacity) {
  return route_->GetNextStreetName(buffer, capacity) && buffer[0] != 0;
}

bool RouteSnapshotView::GetNextExtraText(char* buffer, int capacity, std::int32_t* value) {
  return route_->GetNextExtraText(buffer, capacity, value);
}

bool RouteSnapshotView::GetManoeuvreSide(std::uint8_t* side, std::uint8_t* side2) {
  // Presets for values the route leaves untouched. Both outputs are written even when the result
  // is false, so the caller must go by the result.
  bool turnsBack = false;
  bool signChanges = true;
  const bool present = route_->GetManoeuvreSide(&turnsBack, &signChanges);
  *side = turnsBack ? 1 : 0;
  *side2 = signChanges ? 1 : 0;
  return present;
}

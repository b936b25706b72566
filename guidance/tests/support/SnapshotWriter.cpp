/*
 * Queues copies of whole sets of guidance values and has one worker thread write them, oldest
 * first, into a GuidanceInfo. Two locks share the work: mutex_ guards the queue and the busy_ and
 * stopping_ flags, while the snapshot's own lock guards its fields during Apply. The worker lets
 * go of mutex_ before it applies a write, so a listener running inside that write may Post
 * another. It must not call WaitIdle or Write there, since busy_ stays set until Apply returns and
 * the worker would wait for itself.
 */
#include "support/SnapshotWriter.h"

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceLegItem.h"
#include "guidance/RouteRequestStatus.h"

namespace {

// Stores value; when it differs, sets every flag given, as the engine's writers flag a change.
template <typename Field, typename Value, typename... Flags>
void Put(Field& field, const Value& value, Flags&... flags) {
  // Compared after the cast, in the field's own type, since that is what would be stored. Flags
  // are raised here but not cleared, so several calls may share one.
  const Field next = static_cast<Field>(value);
  if (field == next) return;
  field = next;
  ((flags = 1), ...);
}

const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The record is compared by address: a street list whose contents changed behind the same pointer
// counts as the same leg.
bool SameLeg(const GuidanceLegItem& item, const SnapshotValues::Leg& leg) {
  return item.distance == leg.distance && item.time == leg.time && item.passed == leg.passed &&
         item.reached == leg.reached && item.target.x == leg.target.x && item.target.y == leg.target.y &&
         item.record == leg.record;
}

}  // namespace

SnapshotWriter::SnapshotWriter(GuidanceInfo& info) : info_(info) {
  // The lock has to be in place before the worker starts, because Apply takes it. A lock the
  // snapshot already has is kept, and ownLock_ then stays null.
  if (info_.lock == nullptr) {
    ownLock_ = std::make_unique<RecursiveTestLock>();
    info_.lock = ownLock_.get();
  }
  worker_ = std::thread([this] { Run(); });
}

SnapshotWriter::~SnapshotWriter() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Only after the join is no Apply using the lock. The writer's own lock dies with it, so the
  // snapshot must not keep the pointer; another lock is left alone.
  if (ownLock_ != nullptr && info_.lock == ownLock_.get()) info_.lock = nullptr;
}

void SnapshotWriter::Post(const SnapshotValues& values) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back(values);
  }
  wake_.notify_all();
}

void SnapshotWriter::WaitIdle() {
  std::unique_lock<std::mutex> hold(mutex_);
  // An empty queue is not enough: the worker takes a write out before applying it, and busy_
  // covers that time.
  idle_.wait(hold, [this] { return queue_.empty() && !busy_; });
}

void SnapshotWriter::Write(const SnapshotValues& values) {
  Post(values);
  WaitIdle();
}

void SnapshotWriter::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to write
    SnapshotValues values = std::move(queue_.front());
    queue_.pop_front();
    // Set before the unlock, so that no waiter finds the queue empty while this write is still
    // under way.
    busy_ = true;
    hold.unlock();
    Apply(values);
    hold.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void SnapshotWriter::Apply(const SnapshotValues& v) {
  GuidanceInfo& info = info_;
  GuidanceChangeSet& c = info.changes;
  ScopedLock hold(info.lock);
  info.BeginUpdate();

  Put(info.guidanceRunning, v.guidanceRunning, c.guidanceRunningChanged);
  if (info.followState != v.followState) {
    info.followState = v.followState;
    c.followStateChanged = 1;
  }
  info.hasRoute = v.hasRoute;
  info.legFinished = v.legFinished;
  info.waypointReached = v.waypointReached;
  info.positionValid = v.positionValid;
  info.destinationReached = v.destinationReached;
  info.atArrivalPlace = v.atArrivalPlace;
  info.onLastSegment = v.onLastSegment;
  Put(info.approaching, v.approaching, c.approachChanged);
  Put(info.approachSignal, v.approachSignal, c.approachChanged);

  Put(info.manoeuvreDistance, v.manoeuvreDistance, c.manoeuvreDistanceChanged);
  info.manoeuvreDistanceValid = v.manoeuvreDistanceValid;
  Put(info.targetDistance, v.targetDistance, c.targetDistanceChanged);
  info.targetDistanceValid = v.targetDistanceValid;
  Put(info.remainingDistance, v.remainingDistance, c.remainingDistanceChanged);
  Put(info.remainingTime, v.remainingTime, c.remainingTimeChanged);

  info.position = v.position;
  info.matchedPosition = v.matchedPosition;
  info.legPosition = v.legPosition;
  info.legPositionValid = v.legPositionValid;

  Put(info.manoeuvreFamily, v.manoeuvreFamily, c.manoeuvreFamilyChanged);
  Put(info.manoeuvreExit, v.manoeuvreExit, c.manoeuvreExitChanged);
  Put(info.manoeuvreArms, v.manoeuvreArms, c.manoeuvreArmsChanged);
  Put(info.manoeuvreSide, v.manoeuvreSide, c.manoeuvreSideChanged);
  Put(info.routeDirection, v.routeDirection, c.routeDirectionChanged);
  Put(info.targetDirection, v.targetDirection, c.targetDirectionChanged);
  Put(info.announcementStage, v.announcementStage, c.announcementStageChanged);
  Put(info.announcementRange, v.announcementRange, c.announcementRangeChanged);
  Put(info.sideRoadPatternA, v.sideRoadPatternA, c.sideRoadPatternAChanged);
  Put(info.sideRoadPatternB, v.sideRoadPatternB, c.sideRoadPatternBChanged);

  info.roadClassCurrent = v.roadClassCurrent;
  info.roadClassNext = v.roadClassNext;
  info.roadClassAfter = v.roadClassAfter;
  info.speedLimit = v.speedLimit;
  Put(info.countryCode, v.countryCode, c.countryCodeChanged);
  info.SetCurrentStreetText(TextOrNull(v.currentStreetName));
  info.SetNextStreetText(TextOrNull(v.nextStreetName));
  info.SetNextDirectionText(TextOrNull(v.nextDirectionText));
  info.SetDisplayNames(&v.displayNames);
  info.SetTypedNames(&v.typedNames);
  info.SetDisplayNamesNext(&v.displayNamesNext);
  info.SetTypedNamesNext(&v.typedNamesNext);

  info.hasLanes = v.hasLanes;
  info.SetLaneItems(&v.lanes);
  info.laneExitBase = v.laneExitBase;

  // The route's identity, size and the vehicle's place on it: each also moves the route position
  // and the legs, as the follower's copy flags them.
  Put(info.followedRouteId, v.followedRouteId, c.followedRouteIdChanged);
  Put(info.segmentCount, v.segmentCount, c.routePositionChanged, c.legsChanged);
  Put(info.routeRevision, v.routeRevision, c.routePositionChanged, c.legsChanged);
  Put(info.currentSegmentIndex, v.currentSegmentIndex, c.currentSegmentIndexChanged, c.routePositionChanged,
      c.legsChanged);
  Put(info.manoeuvreIndex, v.manoeuvreIndex, c.manoeuvreIndexChanged, c.routePositionChanged, c.legsChanged);
  // The change set gets the value itself, not just 1. Zero touches neither field, so a newRoute
  // set by an earlier write stays set.
  if (v.newRouteTaken != 0) {
    info.newRoute = 1;
    c.newRouteTaken = v.newRouteTaken;
  }

  // Legs: a shorter list is rebuilt, as for a new route job; each item that changes marks itself.
  if (static_cast<int>(v.legs.size()) < info.GetLegItemCount()) info.DeleteLegItems();
  // A longer list keeps the items it has: going from 2 legs to 3 compares the first two and
  // creates the third, while going from 3 to 2 starts again from nothing.
  for (std::size_t i = 0; i < v.legs.size(); ++i) {
    const int index = static_cast<int>(i);
    GuidanceLegItem* item = info.GetLegItemAt(index);
    if (item == nullptr) {
      item = new GuidanceLegItem();
      info.SetLegItemAt(index, item);
      item->changed = 1;
    }
    // Skipping leaves the item's mark as it was. An item just created is already marked above,
    // even if its leg holds only defaults.
    if (SameLeg(*item, v.legs[i])) continue;
    const SnapshotValues::Leg& leg = v.legs[i];
    item->valid = 1;
    item->distance = leg.distance;
    item->time = leg.time;
    item->passed = leg.passed;
    item->reached = leg.reached;
    // A remaining distance of 0 still counts as a route; the default -1 does not.
    item->hasRoute = leg.distance >= 0 ? 1 : 0;
    item->target = leg.target;
    item->record = leg.record;
    item->changed = 1;
  }
  Put(info.legCount, static_cast<std::int32_t>(v.legs.size()), c.legsChanged);
  info.currentLeg = v.currentLeg;
  info.currentLegRecord = v.currentLegRecord;

  // The same store with value 0 is left out; a changed pointer, also one to null, or a non-zero
  // value goes through.
  if (v.trafficStore != info.trafficStore || v.trafficValue != 0) {
    info.SetTrafficStore(v.trafficStore, v.trafficValue);  // nests in this update
  }

  info.activeRequest = v.activeRequest;
  info.lastSuccessfulRequest = v.lastSuccessfulRequest;
  // Each status starts from a fresh object, so fields not set here take its constructor's values.
  // One that gets no slot is dropped.
  for (const SnapshotValues::Status& s : v.statuses) {
    RouteRequestStatus copy;
    copy.state = s.state;
    copy.code = s.code;
    copy.progress = s.progress;
    copy.resultCode = s.resultCode;
    RouteRequestStatus* slot = info.SelectRouteRequestStatus(s.slot, 1, s.destinationsChanged);
    if (slot != nullptr) slot->Assign(copy);
  }

  info.EndUpdate();
}

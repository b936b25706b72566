#include "guidance/snapshot/GuidanceInfoUpdater.h"

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/EngineStorage.h"
#include "engine/GpsFix.h"
#include "engine/Lockable.h"
#include "engine/ScopedLock.h"
#include "engine/TickSource.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceLegItem.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/GuidanceRule.h"
#include "guidance/snapshot/SnapshotFollower.h"
#include "guidance/snapshot/SnapshotRoute.h"
#include "routing/ManoeuvreSignal.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"

namespace {

constexpr int kUnknownDirection = 367;
constexpr int kNoRoadClass = 7;
constexpr int kDestinationFamily = 5;
// After the arrival the vehicle is still at the destination while it is within twice the arrival
// radius of the place where it arrived: that place lies within the radius of the destination (or
// of where the route ends on the road), so a vehicle within the radius of the destination is never
// further from it than that. A vehicle that stops a little further on has parked there, slower
// than walking pace; once it is further than a few hundred metres away it has driven off, and the
// destination is behind it even where it stops again.
constexpr int kArrivalAreaCm = static_cast<int>(2 * Route::kArrivalDistance * 100);
constexpr int kDrivenOffCm = 200 * 100;
constexpr int kStandingKmh = 6;

// Writes value into field; on a change also sets flag.
template <class T, class V>
void Put(T& field, V value, std::uint8_t& flag) {
  const T v = static_cast<T>(value);
  if (field != v) {
    field = v;
    flag = 1;
  }
}

// A route position value: its own flag, the route-position flag and the leg flag on change.
template <class V>
void PutPosition(GuidanceInfo& info, std::int32_t& field, V value, std::uint8_t* own) {
  const std::int32_t v = static_cast<std::int32_t>(value);
  if (field != v) {
    field = v;
    if (own != nullptr) *own = 1;
    info.changes.routePositionChanged = 1;
    info.changes.legsChanged = 1;
  }
}

// A leg item field: a change sets the item's changed byte.
template <class T, class V>
void PutItem(GuidanceLegItem* item, T GuidanceLegItem::*field, V value) {
  if (item == nullptr) return;
  const T v = static_cast<T>(value);
  if (item->*field != v) {
    item->*field = v;
    item->changed = 1;
  }
}

void PutItemTarget(GuidanceLegItem* item, const MapPoint& target) {
  if (item == nullptr) return;
  if (item->target != target) {
    item->target = target;
    item->changed = 1;
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const SnapshotRouteValues& v) {
  return os << "SnapshotRouteValues{id=" << v.routeId << " revision=" << v.revision << " mode=" << v.modeValue
            << " index=" << v.indexValue << " segments=" << v.segmentCount << " end=" << int(v.endFlag)
            << " active=" << int(v.activeRoute) << " traffic=" << int(v.trafficRoute)
            << " arrived=" << int(v.arrived) << " matched=" << int(v.matchSucceeded) << "}";
}

// The working state of one update.
struct GuidanceInfoUpdater::Pass {
  PositionSample sample;
  int state = 0;
  SnapshotJobProvider* provider = nullptr;
  SnapshotRouteJob* job = nullptr;
  SnapshotRoute* route = nullptr;  // lent by job for the current leg
  SnapshotRouteValues values;
  GuidanceLegItem* item = nullptr;  // the current leg's item
  bool lastLeg = true;
  MapPoint matchedPoint;            // the follower's matched position
  bool hasMatched = false;
  std::uint8_t matchedHeadingValid = 0;
  std::int16_t matchedHeading = 0;
  int d = 0;                        // remaining distance of the route
  // Routes of the other legs still lent, whose follower records are read once the job is let go.
  std::vector<std::pair<GuidanceLegItem*, SnapshotRoute*>> legRecords;
  bool legFinished = false;
  std::uint8_t near = 0;
  std::uint8_t reached = 0;
};

// Releases the route's shared hold for the duration of a follower call and takes it again.
class GuidanceInfoUpdater::RouteLockGap {
 public:
  explicit RouteLockGap(GuidanceInfoUpdater& updater) : updater_(updater), lock_(updater.heldRouteLock_) {
    if (lock_ != nullptr) {
      updater_.heldRouteLock_ = nullptr;
      lock_->UnlockShared();
    }
  }
  ~RouteLockGap() {
    if (lock_ != nullptr) {
      lock_->LockShared();
      updater_.heldRouteLock_ = lock_;
    }
  }
  RouteLockGap(const RouteLockGap&) = delete;
  RouteLockGap& operator=(const RouteLockGap&) = delete;

 private:
  GuidanceInfoUpdater& updater_;
  RwLock* lock_;
};

GuidanceInfoUpdater::GuidanceInfoUpdater() = default;

GuidanceInfoUpdater::~GuidanceInfoUpdater() { rules.clear(); }

void GuidanceInfoUpdater::AddRule(GuidanceRule* rule) {
  if (rule != nullptr) rules.emplace_back(rule);
}

void GuidanceInfoUpdater::SetStoppedMode(std::uint8_t value) {
  stoppedMode.store(value != 0 ? 1 : 0);
  if (store != nullptr) store->WriteValue(kStoppedModeKey, stoppedMode.load());
}

void GuidanceInfoUpdater::LoadSettings() {
  if (store != nullptr) {
    std::uint32_t value = 0;
    store->ReadValue(kStoppedModeKey, value, 0);
    stoppedMode.store(value != 0 ? 1 : 0);
    value = 0;
    store->ReadValue(kCountryCodeKey, value, 0);
    if (info != nullptr) {
      ScopedLock hold(info->lock);
      Put(info->countryCode, static_cast<std::uint16_t>(value), info->changes.countryCodeChanged);
    }
  }
  if (follower != nullptr) follower->SetGuidanceInfo(info);
}

void GuidanceInfoUpdater::SaveSettings() {
  if (store != nullptr && info != nullptr) {
    std::uint16_t code = 0;
    {
      ScopedLock hold(info->lock);
      code = info->countryCode;
    }
    store->WriteValue(kCountryCodeKey, code);
  }
  if (follower != nullptr) follower->SetGuidanceInfo(nullptr);
}

void GuidanceInfoUpdater::Sync() {
  ScopedLock hold(updateLock);
}

int GuidanceInfoUpdater::GetRemainingDistance(SnapshotRoute* route, const MapPoint& point) {
  if (route == nullptr) return 0;
  const int d = route->GetRemainingDistance(point);
  return d >= 100 ? d / 100 * 100 : d;
}

int GuidanceInfoUpdater::GetLegDistance(SnapshotRoute* route) {
  if (route == nullptr) return 0;
  return route->GetPosition().distanceToNextManoeuvre;
}

int GuidanceInfoUpdater::RoundMinutes(double minutes) { return static_cast<int>(std::lround(minutes)); }

void GuidanceInfoUpdater::SetPositionDisplay(GpsFix& record, const PositionSample& sample, std::uint8_t source1,
                                             std::uint8_t source2, std::uint32_t tick) {
  record.mercatorX = sample.mapPosition.x;
  record.mercatorY = sample.mapPosition.y;
  record.latitude = sample.position.latitude;
  record.longitude = sample.position.longitude;
  record.latitudeValid = source1;
  record.longitudeValid = source2;
  record.course = sample.heading;
  record.courseValid = sample.headingValid;
  record.speed = static_cast<float>(sample.speed);
  record.speedValid = sample.fixValid;
  record.simulated = sample.simulated;
  record.utc = sample.time;
  record.fixKind = 2;
  record.tick = tick;
}

void GuidanceInfoUpdater::SetMatchedPositionDisplay(const MapPoint& point, std::uint8_t headingValid,
                                                     std::int16_t heading) {
  GpsFix& m = info->matchedPosition;
  m.mercatorX = point.x;
  m.mercatorY = point.y;
  m.latitudeValid = 0;
  m.longitudeValid = 0;
  m.courseValid = headingValid;
  if (headingValid == 1) m.course = heading;
  m.fixKind = 2;
  info->positionValid = 1;
}

void GuidanceInfoUpdater::LockRoute(SnapshotRoute* route) {
  RwLock* lock = route != nullptr ? route->GetLock() : nullptr;
  if (lock != nullptr) {
    lock->LockShared();
    heldRouteLock_ = lock;
  }
}

void GuidanceInfoUpdater::UnlockRoute() {
  if (heldRouteLock_ != nullptr) {
    RwLock* lock = heldRouteLock_;
    heldRouteLock_ = nullptr;
    lock->UnlockShared();
  }
}

// ---- Resets ----

void GuidanceInfoUpdater::EmptyLists() {
  info->SetDisplayNames(nullptr);
  info->SetDisplayNamesNext(nullptr);
  info->SetTypedNames(nullptr);
  info->SetTypedNamesNext(nullptr);
}

void GuidanceInfoUpdater::SectionReset() {
  GuidanceChangeSet& c = info->changes;
  Put(info->sectionStart, -1, c.sectionStartChanged);
  Put(info->sectionEnd, -1, c.sectionEndChanged);
  Put(info->sectionDistance, -1, c.sectionDistanceChanged);
  Put(info->sectionToManoeuvre, -1, c.sectionToManoeuvreChanged);
  Put(info->sectionCountA, 0, c.sectionCountAChanged);
  Put(info->sectionCountB, 0, c.sectionCountBChanged);
  Put(info->sectionToFollowing, -1, c.sectionToFollowingChanged);
}

void GuidanceInfoUpdater::ManoeuvreReset() {
  GuidanceChangeSet& c = info->changes;
  Put(info->manoeuvreDistance, 0, c.manoeuvreDistanceChanged);
  Put(info->legDistance, 0, c.legDistanceChanged);
  info->manoeuvreDistanceValid = 0;
  Put(info->manoeuvreArms, 0, c.manoeuvreArmsChanged);
  Put(info->manoeuvreExit, 0, c.manoeuvreExitChanged);
  info->manoeuvreEnd = -1;
  Put(info->manoeuvreFamily, 0, c.manoeuvreFamilyChanged);
  info->manoeuvreFlag200 = 0;
  info->hasLanes = 0;
  info->ClearLanes();
}

void GuidanceInfoUpdater::IndexReset() {
  GuidanceChangeSet& c = info->changes;
  PutPosition(*info, info->manoeuvreIndex, -1, &c.manoeuvreIndexChanged);
  PutPosition(*info, info->routeValue188, -1, &c.routeValue188Changed);
  PutPosition(*info, info->currentSegmentIndex, -1, &c.currentSegmentIndexChanged);
  Put(info->followingIndex, -1, c.followingIndexChanged);
  info->currentFlag400 = 1;
  info->currentFlag20 = 1;
}

void GuidanceInfoUpdater::SideReset() {
  if (info->sideInfoPresent != 0 || info->sideValue != 0) {
    info->sideInfoPresent = 0;
    info->sideValue = 0;
    info->sideValue2 = 1;
  }
}

void GuidanceInfoUpdater::FollowingReset() {
  GuidanceChangeSet& c = info->changes;
  Put(info->followingCode, 0, c.followingCodeChanged);
  Put(info->followingGap, 0, c.followingGapChanged);
  Put(info->followingFamily, 0, c.followingFamilyChanged);
  Put(info->followingExit, 0, c.followingExitChanged);
  Put(info->followingArms, 0, c.followingArmsChanged);
  info->followingFlag200 = 0;
}

void GuidanceInfoUpdater::ResetGuidance() {
  GuidanceChangeSet& c = info->changes;
  info->speedLimitUnit = 0;
  info->speedLimit = 255;
  EmptyLists();
  Put(info->remainingDistance, -1, c.remainingDistanceChanged);
  Put(info->remainingTime, -1, c.remainingTimeChanged);
  // Without a route followed there is no route to be away from, and no destination ahead: the
  // distance the last off-route or arrival update measured is no longer true.
  Put(info->targetDistance, -1, c.targetDistanceChanged);
  info->targetDistanceValid = 0;
  info->routeFlag224 = 0;
  ManoeuvreReset();
  FollowingReset();
  Put(info->manoeuvreRoadClass, kNoRoadClass, c.manoeuvreRoadClassChanged);
  Put(info->followingRoadClass, kNoRoadClass, c.followingRoadClassChanged);
  Put(info->currentRoadClass, kNoRoadClass, c.currentRoadClassChanged);
  info->afterNextRoadClass = kNoRoadClass;
  IndexReset();
  Put(info->sideRoadsB, 0, c.sideRoadsBChanged);
  Put(info->sideRoadsA, 0, c.sideRoadsAChanged);
  Put(info->followingSideRoadsB, 0, c.followingSideRoadsBChanged);
  Put(info->followingSideRoadsA, 0, c.followingSideRoadsAChanged);
  Put(info->sideRoadDistanceA, 0, c.sideRoadDistanceAChanged);
  Put(info->sideRoadDistanceB, 0, c.sideRoadDistanceBChanged);
  Put(info->sideRoadPatternA, 0, c.sideRoadPatternAChanged);
  Put(info->sideRoadPatternB, 0, c.sideRoadPatternBChanged);
  info->SetNextStreetText(nullptr);
  info->SetNextDirectionText(nullptr);
  info->SetCurrentStreetText(nullptr);
  info->currentFlag1000 = 0;
  info->routeFlag8 = 0;
  info->onLastSegment = 0;
  SectionReset();
  SideReset();
}

// ---- The update ----

void GuidanceInfoUpdater::Update(const PositionSample& sample) {
  if (follower == nullptr || info == nullptr) return;
  const std::uint32_t tick = ticks != nullptr ? ticks->GetTickCount() : 0;
  const bool holding = suspended.load() != 0 || stoppedMode.load() != 0;

  LockHolder snapshotHold(info->lock);
  SetPositionDisplay(info->position, sample, 1, 1, tick);
  SetPositionDisplay(info->matchedPosition, sample, 0, 0, tick);
  info->positionValid = 1;

  if (follower->GetManagerState() == 0 || follower->IsFinished()) {
    if (holding) return;
    info->BeginUpdate();
    ResetGuidance();
    NoteDeparture(sample);
    Put(info->guidanceRunning, 0, info->changes.guidanceRunningChanged);
    info->hasRoute = 0;
    info->legsAvailable = 0;
    MapPoint point;
    std::uint8_t headingValid = 0;
    std::int16_t heading = 0;
    if (follower->GetMatchedPosition(&point, &headingValid, &heading)) {
      SetMatchedPositionDisplay(point, headingValid, heading);
    }
    info->routeValue40 = 0;
    info->activeRequest = nullptr;
    Put(info->followedRouteId, 0, info->changes.followedRouteIdChanged);
    snapshotHold.Release();
    info->EndUpdate();
    return;
  }

  Pass pass;
  pass.sample = sample;
  pass.state = follower->Update(sample);
  if (holding) return;

  pass.provider = follower->GetRouteJobInterface();
  if (pass.provider == nullptr) return;
  pass.hasMatched = follower->GetMatchedPosition(&pass.matchedPoint, &pass.matchedHeadingValid, &pass.matchedHeading);

  LockHolder updateHold(updateLock);
  pass.job = pass.provider->TakeCurrentJob();
  if (pass.job != nullptr) {
    pass.route = pass.job->LendCurrentRoute(this);
    LockRoute(pass.route);
    if (pass.route != nullptr) pass.values = pass.route->GetValues();
  }

  info->BeginUpdate();
  GuidanceChangeSet& c = info->changes;
  info->legFinished = 0;
  Put(info->guidanceRunning, pass.state == 1 || pass.state == 2 ? 1 : 0, c.guidanceRunningChanged);
  if (pass.state != info->followState) {
    info->followState = pass.state;
    c.followStateChanged = 1;
  }

  ReadLegs(pass);
  // The follower takes the job's lock under its own: the job goes back before the follower is
  // called, the routes lent from it stay lent until the end of the pass.
  if (pass.job != nullptr) pass.job->LetGo();
  ReadLegRecords(pass);

  std::int32_t followedId = 0;
  std::int32_t matchCount = 0;
  {
    RouteLockGap gap(*this);
    followedId = follower->GetFollowedRouteId();
    matchCount = follower->GetRouteMatchCount();
  }
  Put(info->followedRouteId, followedId, c.followedRouteIdChanged);
  Put(info->sectionCountdown, -1, c.sectionCountdownChanged);
  info->routeMatchCount = matchCount;

  if (pass.state != 2) {
    WriteRouteValues(pass);
    if (pass.state == 1) {
      WriteOnRoute(pass);
    } else {
      WriteRouteAhead(pass);
    }
    WriteWaypoints(pass);
  } else {
    WriteOffRoute(pass);
  }

  if (pass.hasMatched) SetMatchedPositionDisplay(pass.matchedPoint, pass.matchedHeadingValid, pass.matchedHeading);

  // The route goes back to the job that lent it, and only then the job to the provider.
  UnlockRoute();
  if (pass.job != nullptr) {
    if (pass.route != nullptr) pass.job->TakeBackRoute(pass.route, this);
    pass.provider->ReleaseJob(pass.job);
  }
  updateHold.Release();

  // The rules see the request taken here and no other: one that arrives while they run stands
  // for the next update, and the one taken is not seen again.
  if (tracker != nullptr) tracker->TakeRepeat();
  for (const auto& rule : rules) rule->Execute(info, pass.sample);
  if (tracker != nullptr) tracker->EndRepeat();

  snapshotHold.Release();
  info->EndUpdate();
}

void GuidanceInfoUpdater::ReadLegRecords(Pass& pass) {
  for (const auto& [item, legRoute] : pass.legRecords) {
    RouteSegmentNameList* record = nullptr;
    {
      // Giving the route back takes the job's lock, which comes before a route's.
      RouteLockGap gap(*this);
      follower->UpdateLegItem(legRoute);
      record = follower->GetLegItem(legRoute);
      pass.job->TakeBackRoute(legRoute, this);
    }
    PutItem(item, &GuidanceLegItem::record, record);
  }
  pass.legRecords.clear();
}

void GuidanceInfoUpdater::ReadLegs(Pass& pass) {
  GuidanceChangeSet& c = info->changes;
  if (pass.job == nullptr) {
    if (lastJobId != 0) {
      lastJobId = 0;
      c.legsChanged = 1;
      info->legsAvailable = 0;
      info->legPositionValid = 0;
      info->legCount = 0;
      info->currentLeg = -1;
      info->destinationReached = 0;
      info->atArrivalPlace = 0;
      info->DeleteLegItems();
    }
    return;
  }

  SnapshotRouteJob& job = *pass.job;
  info->legsAvailable = 1;
  const int count = job.GetLegCount();
  if (info->legCount != count) {
    info->legCount = count;
    c.legsChanged = 1;
  }
  const int current = job.GetCurrentLegIndex();
  info->currentLeg = current;
  pass.lastLeg = current + 1 >= count;

  const std::int32_t jobId = job.GetJobId();
  if (jobId != lastJobId) {
    lastJobId = jobId;
    c.legsChanged = 1;
    info->destinationReached = 0;
    info->atArrivalPlace = 0;
    info->DeleteLegItems();
    for (int i = 0; i < count; ++i) info->SetLegItemAt(i, new GuidanceLegItem());
  }

  std::vector<MapPoint> targets;
  job.GetLegTargets(&targets);
  for (int i = 0; i < count; ++i) {
    GuidanceLegItem* item = info->GetLegItemAt(i);
    if (item == nullptr) continue;
    if (i == current && pass.route != nullptr) continue;
    SnapshotRoute* legRoute = i == current ? nullptr : job.LendLegRoute(i, this);
    if (i < static_cast<int>(targets.size())) PutItemTarget(item, targets[static_cast<std::size_t>(i)]);
    PutItem(item, &GuidanceLegItem::valid, 1);
    if (legRoute != nullptr) {
      RwLock* lock = legRoute->GetLock();
      if (lock != nullptr) lock->LockShared();
      const SnapshotRouteValues v = legRoute->GetValues();
      // Only the current leg has a place of the car on it: a leg behind the car has nothing left,
      // a leg ahead of it its whole length and time. Measured from its own matched point, which
      // nothing ever set, a leg ahead counted from the map's origin.
      int time = 0;
      int distance = 0;
      if (i > current) {
        time = legRoute->GetRemainingTime();
        distance = legRoute->GetLegLength();
      }
      if (lock != nullptr) lock->UnlockShared();
      PutItem(item, &GuidanceLegItem::hasRoute, 1);
      PutItem(item, &GuidanceLegItem::reached, v.arrived);
      PutItem(item, &GuidanceLegItem::time, time);
      PutItem(item, &GuidanceLegItem::distance, distance);
      PutItem(item, &GuidanceLegItem::routeByte, v.trafficRoute);
      PutItem(item, &GuidanceLegItem::segmentCount, v.segmentCount);
      PutItem(item, &GuidanceLegItem::revision, v.revision);
      if (item->passed == 0) {
        pass.legRecords.emplace_back(item, legRoute);
      } else {
        PutItem(item, &GuidanceLegItem::record, static_cast<RouteSegmentNameList*>(nullptr));
        job.TakeBackRoute(legRoute, this);
      }
    } else {
      PutItem(item, &GuidanceLegItem::hasRoute, 0);
      PutItem(item, &GuidanceLegItem::reached, 0);
      PutItem(item, &GuidanceLegItem::time, 0);
      PutItem(item, &GuidanceLegItem::distance, -1);
      PutItem(item, &GuidanceLegItem::routeByte, 0);
      PutItem(item, &GuidanceLegItem::segmentCount, 0);
      PutItem(item, &GuidanceLegItem::revision, -1);
      PutItem(item, &GuidanceLegItem::record, static_cast<RouteSegmentNameList*>(nullptr));
    }
  }

  pass.item = info->GetLegItemAt(current);
  const MapPoint target = job.GetCurrentTarget();
  PutItemTarget(pass.item, target);
  info->legPosition = target;
  info->legPositionValid = 1;
  PutItem(pass.item, &GuidanceLegItem::valid, 1);
}

void GuidanceInfoUpdater::WriteRouteValues(Pass& pass) {
  GuidanceChangeSet& c = info->changes;
  int routeState = 0;
  {
    RouteLockGap gap(*this);
    routeState = follower->GetRouteState();
  }
  info->routeKind = MapRouteKind(routeState);

  SnapshotRoute* route = pass.route;
  if (route != nullptr) {
    const RoutePosition& p = route->GetPosition();
    info->roadClassCurrent = route->GetNamedSegmentClass(p.currentSegment);
    info->roadClassNext = route->GetNamedSegmentClass(p.nextManoeuvre);
    info->roadClassAfter = route->GetNamedSegmentClass(p.nextManoeuvre + 1);
  } else {
    info->roadClassCurrent = info->roadClassNext = info->roadClassAfter = 255;
  }

  if (route != nullptr) {
    const SnapshotRouteValues& v = pass.values;
    info->hasRoute = 1;
    PutItem(pass.item, &GuidanceLegItem::hasRoute, 1);
    info->routeValue40 = v.modeValue;
    const std::uint16_t country = route->GetCurrentWaypointValue();
    if (country != 0) Put(info->countryCode, country, c.countryCodeChanged);
    info->routeFlag9 = v.trafficRoute;
    PutItem(pass.item, &GuidanceLegItem::routeByte, v.trafficRoute);
    PutPosition(*info, info->routeRevision, v.revision, nullptr);
    PutItem(pass.item, &GuidanceLegItem::revision, v.revision);
    PutPosition(*info, info->segmentCount, v.segmentCount, nullptr);
    PutItem(pass.item, &GuidanceLegItem::segmentCount, v.segmentCount);
    info->currentFlag80000 = route->IsCurrentSegmentFlag80000() ? 1 : 0;
  } else {
    info->hasRoute = 0;
    info->routeValue40 = 0;
    info->routeFlag9 = 0;
    PutPosition(*info, info->routeRevision, -1, nullptr);
    PutPosition(*info, info->segmentCount, 0, nullptr);
    info->currentFlag80000 = 0;
  }
}

void GuidanceInfoUpdater::TakeLegRecord(Pass& pass) {
  RouteSegmentNameList* record = nullptr;
  std::uint8_t newRouteTaken = 0;
  {
    RouteLockGap gap(*this);
    follower->UpdateLegItem(pass.route);
    record = follower->GetLegItem(pass.route);
    newRouteTaken = follower->TakeNewRouteFlag();
  }
  info->currentLegRecord = record;
  PutItem(pass.item, &GuidanceLegItem::record, record);
  if (newRouteTaken != 0) info->changes.newRouteTaken = newRouteTaken;
}

void GuidanceInfoUpdater::WriteRouteAhead(Pass& pass) {
  // A route that the car has not joined yet (it stands at the start, or waits for a fix that
  // places it) takes its whole time, length and street list from where the route begins: the
  // screens would otherwise read "0:00 h", no distance and no streets.
  if (pass.route == nullptr || info->destinationReached != 0) return;
  GuidanceChangeSet& c = info->changes;
  // Nothing of the manoeuvres ahead is known before the car is placed on the route: what the last
  // update on a route wrote (the next manoeuvre and its road, the lanes) belongs to that route,
  // which may be one the driver has just replaced. The car stands where the route begins, on the
  // road of its first segment.
  ManoeuvreReset();
  FollowingReset();
  IndexReset();
  SectionReset();
  SideReset();
  // The way back to a route measured off it is kept while that route waits to be joined again (the
  // approach to it is told from it), never for another route.
  if (c.followedRouteIdChanged != 0) {
    Put(info->targetDistance, -1, c.targetDistanceChanged);
    info->targetDistanceValid = 0;
  }
  info->SetNextStreetText(nullptr);
  info->SetNextDirectionText(nullptr);
  info->SetNextExtraText(nullptr);
  info->nextExtraValue = 0;
  char street[GuidanceInfo::kTextSize];
  info->SetCurrentStreetText(pass.route->GetCurrentStreetName(street, sizeof street) ? street : nullptr);
  info->SetDisplayNames(pass.route->GetCurrentNameRecord());
  info->SetTypedNames(pass.route->GetCurrentSegmentData());
  info->SetDisplayNamesNext(nullptr);
  info->SetTypedNamesNext(nullptr);
  const int time = pass.route->GetRemainingTime();
  Put(info->remainingTime, time, c.remainingTimeChanged);
  PutItem(pass.item, &GuidanceLegItem::time, time);
  const int distance = GetRemainingDistance(pass.route, pass.route->GetPosition().matchedPoint);
  if (pass.route->GetPosition().remainingValid != 0) {
    Put(info->remainingDistance, distance, c.remainingDistanceChanged);
    PutItem(pass.item, &GuidanceLegItem::distance, distance);
  }
  // The streets of the route are listed before the car moves off.
  TakeLegRecord(pass);
}

void GuidanceInfoUpdater::WriteOnRoute(Pass& pass) {
  GuidanceChangeSet& c = info->changes;
  {
    RouteLockGap gap(*this);
    info->newRoute = follower->TakeNewRouteByte();
  }
  SnapshotRoute* route = pass.route;
  if (route == nullptr) return;

  TakeLegRecord(pass);

  int limit = 0;
  int unit = 0;
  // A segment whose limit the map never gave holds a marker, not a speed: the screens would show it.
  if (route->GetCurrentSegmentInfo(&limit, &unit) && limit != RouteSegment::kUnsetSpeedLimit) {
    info->speedLimitUnit = unit;
    info->speedLimit = static_cast<std::uint8_t>(limit);
  } else {
    info->speedLimitUnit = 0;
    info->speedLimit = 255;
  }

  pass.d = GetRemainingDistance(route, pass.matchedPoint);
  if (route->GetPosition().remainingValid != 0) {
    Put(info->remainingDistance, pass.d, c.remainingDistanceChanged);
    PutItem(pass.item, &GuidanceLegItem::distance, pass.d);
  } else {
    Put(info->remainingDistance, -1, c.remainingDistanceChanged);
  }

  Put(info->routeDirection, route->FillGuidanceState(pass.sample), c.routeDirectionChanged);
  const int time = route->GetRemainingTime();
  Put(info->remainingTime, time, c.remainingTimeChanged);
  PutItem(pass.item, &GuidanceLegItem::time, time);

  info->SetDisplayNames(route->GetCurrentNameRecord());
  info->SetDisplayNamesNext(route->GetNextManoeuvreNameRecord());
  info->nextRoadPending = route->IsNextRoadPending() ? 1 : 0;
  info->SetTypedNames(route->GetCurrentSegmentData());
  info->SetTypedNamesNext(route->GetNextManoeuvreSegmentData());

  const RoutePosition& p = route->GetPosition();
  info->routeFlag224 = pass.values.activeRoute;
  const int legDistance = GetLegDistance(route);
  Put(info->manoeuvreDistance, legDistance, c.manoeuvreDistanceChanged);
  Put(info->legDistance, legDistance, c.legDistanceChanged);
  info->manoeuvreDistanceValid = p.nextManoeuvreFound;

  const ManoeuvreSignal* signal = p.nextManoeuvreRecord;
  if (signal != nullptr && signal->IsSet()) {
    const ManoeuvreLanes& j = signal->junction;
    Put(info->manoeuvreArms, j.armMask, c.manoeuvreArmsChanged);
    Put(info->manoeuvreExit, static_cast<std::int8_t>(j.exitSector), c.manoeuvreExitChanged);
    Put(info->manoeuvreFamily, static_cast<std::int16_t>(static_cast<std::uint8_t>(j.junctionType)),
        c.manoeuvreFamilyChanged);
    // The junction ends where its pass-over links end: the road the manoeuvre leads onto may lie
    // much further on, behind unnamed links, and a junction picture held until there would stand
    // at "0 m" over every manoeuvre between.
    info->manoeuvreEnd = signal->firstSegment;
    if (j.HasLaneItems()) {
      info->hasLanes = 1;
      info->SetLaneItems(&j.GetLaneItems());
    } else {
      info->hasLanes = 0;
      info->ClearLanes();
    }
  } else {
    Put(info->manoeuvreExit, 0, c.manoeuvreExitChanged);
    Put(info->manoeuvreArms, 0, c.manoeuvreArmsChanged);
    info->manoeuvreEnd = -1;
    Put(info->manoeuvreFamily, p.nextManoeuvreFound != 0 ? kDestinationFamily : 0, c.manoeuvreFamilyChanged);
    info->hasLanes = 0;
    info->ClearLanes();
  }

  if (info->manoeuvreFamily == kDestinationFamily) {
    if (pass.d < info->manoeuvreDistance) Put(info->manoeuvreDistance, pass.d, c.manoeuvreDistanceChanged);
    if (pass.d < info->legDistance) Put(info->legDistance, pass.d, c.legDistanceChanged);
  }

  info->manoeuvreFlag200 = route->GetNextManoeuvreFlag() ? 1 : 0;
  int gap = 0;
  int family = 0;
  int arms = 0;
  int exit = 0;
  const int code = route->GetNextManoeuvreDetails(&gap, &family, &arms, &exit);
  Put(info->followingCode, code, c.followingCodeChanged);
  Put(info->followingGap, gap, c.followingGapChanged);
  Put(info->followingFamily, family, c.followingFamilyChanged);
  Put(info->followingExit, exit, c.followingExitChanged);
  Put(info->followingArms, arms, c.followingArmsChanged);
  info->followingFlag200 = route->IsFollowingSegmentFlag200() ? 1 : 0;

  Put(info->manoeuvreRoadClass, route->GetNextManoeuvreKind(), c.manoeuvreRoadClassChanged);
  Put(info->followingRoadClass, route->GetFollowingManoeuvreKind(), c.followingRoadClassChanged);
  Put(info->currentRoadClass, route->GetCurrentSegmentKind(), c.currentRoadClassChanged);
  info->afterNextRoadClass = static_cast<std::uint8_t>(route->GetAfterNextManoeuvreKind());

  PutPosition(*info, info->manoeuvreIndex, p.nextManoeuvre, &c.manoeuvreIndexChanged);
  PutPosition(*info, info->routeValue188, pass.values.indexValue, &c.routeValue188Changed);
  PutPosition(*info, info->currentSegmentIndex, p.currentSegment, &c.currentSegmentIndexChanged);
  Put(info->followingIndex, p.followingManoeuvre, c.followingIndexChanged);
  lastOnRouteId = pass.values.routeId;
  lastOnRouteSegment = p.currentSegment;
  info->currentFlag400 = route->IsCurrentSegmentFlag400() ? 1 : 0;
  info->currentFlag20 = route->IsCurrentSegmentFlag20() ? 1 : 0;

  Put(info->sideRoadsB, p.countB, c.sideRoadsBChanged);
  Put(info->sideRoadsA, p.countA, c.sideRoadsAChanged);
  Put(info->followingSideRoadsB, p.countBAfter, c.followingSideRoadsBChanged);
  Put(info->followingSideRoadsA, p.countAAfter, c.followingSideRoadsAChanged);
  Put(info->sideRoadPatternA, p.historyA, c.sideRoadPatternAChanged);
  Put(info->sideRoadPatternB, p.historyB, c.sideRoadPatternBChanged);
  Put(info->sideRoadDistanceA, p.distanceToA, c.sideRoadDistanceAChanged);
  Put(info->sideRoadDistanceB, p.distanceToB, c.sideRoadDistanceBChanged);

  char text[GuidanceInfo::kTextSize];
  info->SetCurrentStreetText(route->GetCurrentStreetName(text, sizeof text) ? text : nullptr);
  info->SetNextStreetText(route->GetNextStreetName(text, sizeof text) ? text : nullptr);
  bool hasDirection = false;
  {
    RouteLockGap lockGap(*this);
    hasDirection = follower->GetNextDirectionText(text, sizeof text);
  }
  info->SetNextDirectionText(hasDirection ? text : nullptr);
  std::int32_t extraValue = 0;
  if (route->GetNextExtraText(text, sizeof text, &extraValue)) {
    info->SetNextExtraText(text);
    info->nextExtraValue = extraValue;
  } else {
    info->SetNextExtraText(nullptr);
    info->nextExtraValue = 0;
  }
  info->currentFlag1000 = route->IsCurrentSegmentFlag1000() ? 1 : 0;

  if (pass.values.endFlag != 0) {
    info->routeFlag8 = pass.values.endFlag;
    info->onLastSegment = route->IsOnLastSegment() ? 1 : 0;
  } else {
    info->routeFlag8 = 0;
    info->onLastSegment = 0;
  }

  if (p.stretchValid != 0) {
    Put(info->sectionStart, p.stretchFirst, c.sectionStartChanged);
    Put(info->sectionEnd, p.stretchLast, c.sectionEndChanged);
    Put(info->sectionDistance, p.stretchDistance, c.sectionDistanceChanged);
    Put(info->sectionToManoeuvre, p.stretchLength, c.sectionToManoeuvreChanged);
    Put(info->sectionCountA, p.stretchCountA, c.sectionCountAChanged);
    Put(info->sectionCountB, p.stretchCountB, c.sectionCountBChanged);
    Put(info->sectionToFollowing, p.followingDistance, c.sectionToFollowingChanged);
  } else {
    SectionReset();
  }

  if (info->manoeuvreRoadClass == 0) {
    std::uint8_t side = 0;
    std::uint8_t side2 = 1;
    info->sideInfoPresent = route->GetManoeuvreSide(&side, &side2) ? 1 : 0;
    info->sideValue = side;
    info->sideValue2 = side2;
  } else {
    SideReset();
  }
}

void GuidanceInfoUpdater::NoteArrival(const MapPoint& where) {
  info->arrivalPlace = where;
  info->atArrivalPlace = 1;
  drivenOff = false;
}

void GuidanceInfoUpdater::NoteDeparture(const PositionSample& sample) {
  if (info->destinationReached == 0 || drivenOff) return;
  MapPoint from = sample.mapPosition;
  MapPoint place = info->arrivalPlace;
  const int distance = from.DistanceCm(place);
  drivenOff = distance > kDrivenOffCm;
  const bool standing = sample.speed < kStandingKmh;
  info->atArrivalPlace = !drivenOff && (distance < kArrivalAreaCm || standing) ? 1 : 0;
}

void GuidanceInfoUpdater::TellLegFinished(Pass& pass) {
  RouteLockGap gap(*this);
  follower->OnLegFinished(pass.lastLeg);
}

void GuidanceInfoUpdater::WriteWaypoints(Pass& pass) {
  GuidanceChangeSet& c = info->changes;
  {
    RouteLockGap gap(*this);
    pass.legFinished = follower->CheckWaypointReached(&pass.near, &pass.reached);
  }
  info->waypointReached = pass.reached;
  PutItem(pass.item, &GuidanceLegItem::reached, pass.reached);
  // A finished leg leaves the car at its stop, in the stop's zone whatever the arrival test said:
  // so the stop is announced also when it is reached before the route is followed (a stop-over
  // where the car stands when guidance starts).
  info->inWaypointZone = pass.near != 0 || pass.legFinished ? 1 : 0;

  SnapshotRoute* route = pass.route;
  if (pass.reached != 0) {
    Put(info->guidanceRunning, 0, c.guidanceRunningChanged);
    if (route != nullptr) {
      Put(info->targetDirection, route->FillGuidanceState(pass.sample), c.targetDirectionChanged);
      Put(info->targetDistance, route->GetDistanceTo(pass.sample.mapPosition), c.targetDistanceChanged);
      info->targetDistanceValid = pass.values.matchSucceeded;
    } else {
      Put(info->targetDistance, -1, c.targetDistanceChanged);
      info->targetDistanceValid = 0;
    }
    const int time = RoundMinutes(pass.d / kMetresPerMinuteNearTarget);
    Put(info->remainingTime, time, c.remainingTimeChanged);
    PutItem(pass.item, &GuidanceLegItem::time, time);
    EmptyLists();
  }

  if (pass.legFinished) {
    Put(info->manoeuvreDistance, 0, c.manoeuvreDistanceChanged);
    info->manoeuvreDistanceValid = 0;
    Put(info->legDistance, 0, c.legDistanceChanged);
    Put(info->manoeuvreFamily, kDestinationFamily, c.manoeuvreFamilyChanged);
    info->hasLanes = 0;
    info->ClearLanes();
    Put(info->remainingDistance, -1, c.remainingDistanceChanged);
    EmptyLists();
    info->legFinished = 1;
    PutItem(pass.item, &GuidanceLegItem::passed, 1);
    if (pass.lastLeg) {
      info->destinationReached = 1;
      info->hasRoute = 0;
      info->activeRequest = nullptr;
      NoteArrival(pass.sample.mapPosition);
    }
    TellLegFinished(pass);
  }
}

void GuidanceInfoUpdater::WriteOffRoute(Pass& pass) {
  GuidanceChangeSet& c = info->changes;
  SnapshotRoute* route = pass.route;
  info->speedLimitUnit = 0;
  info->speedLimit = 255;
  {
    RouteLockGap gap(*this);
    pass.legFinished = follower->CheckWaypointReached(&pass.near, &pass.reached);
  }
  if (pass.legFinished) {
    if (pass.lastLeg) {
      info->destinationReached = 1;
      info->hasRoute = 0;
      info->activeRequest = nullptr;
      NoteArrival(pass.sample.mapPosition);
    }
    EmptyLists();
  }
  info->inWaypointZone = pass.near;

  ManoeuvreReset();
  SectionReset();
  if (route != nullptr) {
    Put(info->currentRoadClass, route->GetCurrentSegmentKind(), c.currentRoadClassChanged);
    info->afterNextRoadClass = static_cast<std::uint8_t>(route->GetAfterNextManoeuvreKind());
  } else {
    Put(info->currentRoadClass, kNoRoadClass, c.currentRoadClassChanged);
    info->afterNextRoadClass = kNoRoadClass;
  }

  if (pass.near != 0) {
    int distance = 0;
    if (route != nullptr) {
      distance = route->GetDistanceTo(pass.sample.mapPosition);
      Put(info->targetDistance, distance, c.targetDistanceChanged);
      info->targetDistanceValid = 1;
      Put(info->remainingDistance, distance, c.remainingDistanceChanged);
      PutItem(pass.item, &GuidanceLegItem::distance, distance);
      Put(info->targetDirection, route->FillGuidanceState(pass.sample), c.targetDirectionChanged);
    } else {
      Put(info->targetDistance, -1, c.targetDistanceChanged);
      info->targetDistanceValid = 0;
      Put(info->remainingDistance, -1, c.remainingDistanceChanged);
    }
    EmptyLists();
    const int time = RoundMinutes(distance / kMetresPerMinuteNearTarget);
    Put(info->remainingTime, time, c.remainingTimeChanged);
    PutItem(pass.item, &GuidanceLegItem::time, time);
    info->waypointReached = pass.reached;
    PutItem(pass.item, &GuidanceLegItem::reached, pass.reached);
    if (pass.legFinished) {
      Put(info->manoeuvreDistance, 0, c.manoeuvreDistanceChanged);
      Put(info->legDistance, 0, c.legDistanceChanged);
      info->manoeuvreDistanceValid = 0;
      Put(info->manoeuvreFamily, kDestinationFamily, c.manoeuvreFamilyChanged);
      Put(info->remainingDistance, -1, c.remainingDistanceChanged);
      info->legFinished = 1;
      info->hasLanes = 0;
      info->ClearLanes();
      PutItem(pass.item, &GuidanceLegItem::passed, 1);
      TellLegFinished(pass);
    }
    return;
  }

  std::int32_t w = 0;
  std::int16_t direction = kUnknownDirection;
  {
    RouteLockGap gap(*this);
    w = follower->GetDistanceFromRoute();
    direction = follower->ComputeGuidanceValues();
  }
  Put(info->targetDirection, direction, c.targetDirectionChanged);
  Put(info->targetDistance, w, c.targetDistanceChanged);
  info->targetDistanceValid = 1;
  // Off the route the follower has no matched point to give (the routing manager keeps no sample
  // for it): the distance left is measured from the vehicle itself then, not from a point that
  // was never set.
  const MapPoint& from = pass.hasMatched ? pass.matchedPoint : pass.sample.mapPosition;
  const int remaining = GetRemainingDistance(route, from) + w;
  Put(info->remainingDistance, remaining, c.remainingDistanceChanged);
  PutItem(pass.item, &GuidanceLegItem::distance, remaining);
  int time = RoundMinutes(w * kMinutesPerMetreToRoute);
  if (route != nullptr) {
    time += route->GetRemainingTime();
    TakeLegRecord(pass);
  } else {
    if (info->currentLegRecord != nullptr) info->changes.newRouteTaken = 1;
    info->currentLegRecord = nullptr;
    PutItem(pass.item, &GuidanceLegItem::record, static_cast<RouteSegmentNameList*>(nullptr));
  }
  Put(info->remainingTime, time, c.remainingTimeChanged);
  PutItem(pass.item, &GuidanceLegItem::time, time);
  info->followingFlag200 = 0;
  IndexReset();
  info->currentFlag400 = 1;
  // Off the route the road named is the followed route's where the car left it. A route the job
  // lends that the follower does not follow (a new version being built during a recalculation, or
  // one the follower has not taken yet) has no place of the car on it: its "current" segment is
  // where it begins, which may be where the drive began, kilometres away. Nor is a segment further
  // along the route than the car ever came (the follower, looking for the route again, takes the
  // one nearest to the car: past a missed turn, the road not taken). The names stay as the
  // followed route last gave them.
  const bool notReached = route != nullptr && pass.values.routeId == lastOnRouteId &&
                          route->GetPosition().currentSegment > lastOnRouteSegment;
  if (route != nullptr && (pass.values.routeId != info->followedRouteId || notReached)) {
    Put(info->headingDeviation, 0, c.headingDeviationChanged);
    info->currentFlag1000 = 0;
  } else if (route != nullptr) {
    PutPosition(*info, info->currentSegmentIndex, route->GetPosition().currentSegment, &c.currentSegmentIndexChanged);
    info->SetDisplayNames(route->GetCurrentNameRecord());
    info->SetTypedNames(route->GetCurrentSegmentData());
    int deviation = route->GetCurrentHeading() - pass.sample.heading;
    if (deviation < 0) deviation += 360;
    Put(info->headingDeviation, deviation, c.headingDeviationChanged);
    info->currentFlag1000 = route->IsCurrentSegmentFlag1000() ? 1 : 0;
  } else {
    EmptyLists();
    Put(info->headingDeviation, 0, c.headingDeviationChanged);
    info->currentFlag1000 = 0;
  }
  // Off the route there is no manoeuvre ahead: the follower has set the route's next one back to
  // its first segment, whose road is where the route begins, not where the car is going. What the
  // last update on the route named after its manoeuvre is past too.
  info->SetDisplayNamesNext(nullptr);
  info->SetTypedNamesNext(nullptr);
  info->SetNextStreetText(nullptr);
  info->SetNextDirectionText(nullptr);
  info->SetNextExtraText(nullptr);
  info->nextExtraValue = 0;
  SideReset();
  {
    RouteLockGap gap(*this);
    info->newRoute = follower->TakeNewRouteByte();
  }
  info->routeFlag8 = 0;
  info->onLastSegment = 0;
}

/*
 * Follows the vehicle along the active route: it judges each position sample against the route,
 * moves the route's position on and asks the leg for a new route when the car has left it. Update
 * takes the job first if a route may be fetched, then runs UpdateLocked under the follower's lock.
 * Events such as a reset or a finished leg mostly set flags that the next sample acts on. Calls
 * that must not run under the lock are gathered in a Pending or in giveBack_ and carried out
 * afterwards. The route's own lock is taken inside the follower's.
 */
#include "routing/follow/RouteFollower.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/ComponentRegistry.h"
#include "engine/EngineComponent.h"
#include "engine/GeoMath.h"
#include "engine/LockFactory.h"
#include "engine/MapQueryProvider.h"
#include "engine/PositionDispatcher.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/GuidanceTables.h"
#include "routing/Route.h"
#include "routing/RouteJobApi.h"
#include "routing/RouteSourceClient.h"
#include "routing/follow/SharedRouteLock.h"
#include "routing/follow/TrafficDetailOnRoute.h"
#include "routing/follow/TrafficRouteWatcherApi.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

// Ground metres between two map points, rounded.
int GroundMetres(const MapPoint& a, const MapPoint& b) {
  MapPoint p = a;
  MapPoint q = b;
  return RoundDoubleToInt(p.DistanceCm(q) / 100.0);
}

}  // namespace

RouteFollower::RouteFollower() = default;

RouteFollower::~RouteFollower() = default;

// ---- Wiring ----

void RouteFollower::Init(LockFactory* factory) {
  if (factory != nullptr) {
    lock.reset(factory->CreateLock());
    spareLock.reset(factory->CreateLock());
  }
  if (registry != nullptr) {
    routeComponent = registry->Find(kRouteLayerId);
    if (routeComponent != nullptr) {
      routeComponent->Activate();
      registry->activeIds.Add(kRouteLayerId);
    }
  }
}

void RouteFollower::Shutdown() {
  MapQueryProvider* component = nullptr;
  {
    ScopedLock hold(lock.get());
    if (routeComponent != nullptr) {
      if (auto* client = dynamic_cast<RouteSourceClient*>(routeComponent)) client->ReleaseClient(nullptr);
      if (registry != nullptr) {
        const int at = registry->activeIds.Find(kRouteLayerId);
        if (at >= 0) registry->activeIds.RemoveAt(at);
      }
      component = routeComponent;
      routeComponent = nullptr;
    }
  }
  // The route layer leaves the guidance snapshot's listeners: that lock comes before the follower's.
  if (component != nullptr) component->Deactivate();
  DropGuidanceLists();
  Pending pending;
  {
    ScopedLock hold(lock.get());
    ReleaseRoute();
    pending.clearAllMarks = true;
  }
  GiveBackRoutes();
  RunPending(pending);
  // GiveBackRoutes still needs the follower's lock, so the locks are destroyed last.
  spareLock.reset();
  lock.reset();
}

void RouteFollower::AttachRoutingManager(EngineComponent* manager) {
  Pending pending;
  EngineComponent* previous = nullptr;
  {
    ScopedLock hold(lock.get());
    if (manager == routingManager) return;
    previous = routingManager;
    if (routeJob != nullptr) routeJob->RemoveAccessListener(this);
    // Must come before routeJob is replaced: ReleaseRouteLater notes the current routeJob as the
    // place to return the route to, and the new manager's access would be the wrong one.
    ReleaseRoute();
    clearTrafficTags = 1;
    routingManager = manager;
    routeJob = manager != nullptr ? manager->GetJobAccess() : nullptr;
    if (routeJob != nullptr) routeJob->AddAccessListener(this);
    if (auto* client = dynamic_cast<RouteSourceClient*>(routeComponent)) client->ReleaseClient(routeJob);
  }
  // The managers switch their map layers with the follower's lock left.
  if (previous != nullptr) previous->Deactivate();
  if (manager != nullptr) manager->Activate();
  GiveBackRoutes();
  RunPending(pending);
}

// Returns only after a section already running under the lock has left it.
void RouteFollower::Sync() { ScopedLock hold(lock.get()); }

void RouteFollower::SetGuidanceActive(bool on) {
  {
    ScopedLock hold(lock.get());
    guidanceActive = on ? 1 : 0;
  }
  if (!on) DropGuidanceLists();
}

// ---- Per sample ----

std::int32_t RouteFollower::Update(const PositionSample& sample) {
  bool drop = false;
  bool fetch = false;
  RouteJobAccess* access = nullptr;
  {
    ScopedLock hold(lock.get());
    drop = clearGuidance != 0;
    // Only a snapshot. If fetchRoute is raised after this block, UpdateLocked runs with a null
    // job, FetchActiveRoute answers false, the flag stays set and the next sample takes the job.
    fetch = fetchRoute != 0 || awaitingRoute != 0;
    access = routeJob;
  }
  if (drop) DropGuidanceLists();
  // The job's lock comes before the follower's: a job whose route may be taken is held from before
  // the follower's lock until after it. While it is held it stays current, so its routes are not
  // removed between taking one and following it.
  RouteJobApi* job = nullptr;
  if (fetch && access != nullptr && !access->GetCurrentJob(&job)) job = nullptr;
  Pending pending;
  std::int32_t state;
  {
    ScopedLock hold(lock.get());
    state = UpdateLocked(sample, job, pending);
  }
  // Released through the access that handed it out, even if AttachRoutingManager has replaced
  // routeJob in the meantime.
  if (job != nullptr) access->ReleaseJob(&job);
  GiveBackRoutes();
  RunPending(pending);
  return state;
}

// Called with the follower's lock held. Giving a route back needs its job, whose lock comes before
// the follower's, so the route is only noted here with its job number for GiveBackRoutes. Without
// a routeJob nothing is noted.
void RouteFollower::ReleaseRouteLater(Route* route) {
  if (route == nullptr || routeJob == nullptr) return;
  giveBack_.push_back({routeJob, route->jobNumber, route});
}

void RouteFollower::ForgetRouteToGiveBack(Route* route) {
  giveBack_.erase(std::remove_if(giveBack_.begin(), giveBack_.end(),
                                 [route](const RouteToGiveBack& r) { return r.route == route; }),
                  giveBack_.end());
}

void RouteFollower::GiveBackRoutes() {
  std::vector<RouteToGiveBack> routes;
  {
    ScopedLock hold(lock.get());
    // The swap empties the list under the lock, so two threads arriving together do not give the
    // same route back twice, and the jobs are then taken with the lock left.
    routes.swap(giveBack_);
  }
  for (const RouteToGiveBack& r : routes) {
    RouteJobApi* job = nullptr;
    // An entry whose job can no longer be found is dropped without a release.
    if (r.access->GetJob(r.jobNumber, &job) && job != nullptr) {
      job->ReleaseRoute(r.route, &events_);
      r.access->ReleaseJob(&job);
    }
  }
}

int RouteFollower::LegOfRoute(Route* route) {
  RouteJobAccess* access = nullptr;
  {
    ScopedLock hold(lock.get());
    access = routeJob;
  }
  return FindLegIndex(access, route);
}

// Called with the follower's lock held; job is null when no route can be taken in this call.
// Returns followState as it stands on leaving, which a reroute request made along the way may have
// changed.
std::int32_t RouteFollower::UpdateLocked(const PositionSample& sample, RouteJobApi* job, Pending& pending) {
  // Each advance onto a further segment runs the whole update again with the same sample, until
  // the vehicle is placed on the segment it is actually on.
  for (;;) {
    // Handled before the test for stopped, so the marks are also cleared after the last leg or the
    // end of a route has stopped the follower.
    if (clearTrafficTags != 0) {
      pending.clearAllMarks = true;
      clearTrafficTags = 0;
    }
    if (stopped != 0) {
      onRoute = 0;
      return followState;
    }
    // Unlike the stopped case, the sample is still stored, because CheckWaypointReached measures
    // from lastSample while onRoute is 0.
    if (arrivedHold != 0) {
      lastSample = sample;
      onRoute = 0;
      return followState;
    }
    lastSample = sample;

    if (fetchRoute != 0 || awaitingRoute != 0) {
      // The flag is cleared only when a different route was taken; after a failure the next sample
      // tries again.
      if (FetchActiveRoute(job, pending)) fetchRoute = 0;
      if (activeRoute == nullptr) return followState;
      ExclusiveRouteLock routeLock(activeRoute);
      activeRoute->MatchPosition(sample, &matchedPoint, &distanceFromRoute);
      // Replaces the point MatchPosition gave, of which only the distance is kept. The route's
      // lock ends with this block, as EvaluateRouteMatch takes it for itself.
      matchedPoint = activeRoute->ProjectOnCurrentSegment(sample.mapPosition);
    }
    if (awaitingRoute != 0 || activeRoute == nullptr) return followState;

    const bool accepted = EvaluateRouteMatch(pending);
    // A reroute request may have made the leg let go of its route.
    if (activeRoute == nullptr) return followState;
    Route* route = activeRoute;
    ExclusiveRouteLock routeLock(route);
    RouteListener* leg = route->GetListener();

    if (accepted) {
      followState = kStateOnRoute;
      route->UpdateProgress(matchedPoint, lastSample);
      // With neither a manoeuvre nor the destination ahead, the leg is told to continue. The
      // route's lock is left for the leg's calls and taken again for the distance test below.
      if (route->position.nextManoeuvreRecord == nullptr && route->position.destinationAhead == 0 && leg != nullptr) {
        routeLock.Release();
        leg->OnPositionAdvanced(route);
        leg->ContinueAhead(route);
        routeLock.Take();
      }
      const int advance = GuidanceTables::FollowDistance(route->GetNextManoeuvreKind(), route->IsCurrentSegmentFlag1000());
      // AdvanceAlongRoute is tried only close to the segment's end. With a follow distance of 30
      // and an allowance of 5, 34 left on the segment tries it and 35 does not.
      if (route->position.remainingOnSegment < advance + route->gapAllowance && route->AdvanceAlongRoute(lastSample)) {
        // Compared after the advance: a manoeuvre whose index is now below the current segment
        // lies behind the car.
        const bool passed = route->position.nextManoeuvre < route->position.currentSegment;
        pending.passedTraffic = true;
        // Later rounds overwrite this, so RunPending sees the furthest segment reached by this
        // sample.
        pending.passedSegment = route->position.currentSegment;
        routeLock.Release();
        if (leg != nullptr) {
          if (passed) {
            leg->OnManoeuvrePassed(route);
          } else {
            leg->OnPositionAdvanced(route);
          }
        }
        // The next round evaluates the match anew, so onRouteStreak and acceptedCount rise once
        // per round, not once per sample.
        continue;
      }
      requiredStreak = 0;
      return followState;
    }

    // Each rejected sample raises the number of good matches needed to get back on the route, up
    // to 5.
    requiredStreak = std::min(requiredStreak + 1, 5);
    // MatchPosition is tried only when the count stands at 1, 6, 11 and so on; in between, the
    // position is just projected on the current segment.
    if (offRouteCount % 5 == 1) {
      int distance = 0;
      if (!route->MatchPosition(lastSample, &matchedPoint, &distance)) {
        matchedPoint = route->ProjectOnCurrentSegment(sample.mapPosition);
      }
      routeListChanged = 1;
    } else {
      matchedPoint = route->ProjectOnCurrentSegment(sample.mapPosition);
    }
    distanceFromRoute = GroundMetres(sample.mapPosition, matchedPoint);
    RoutePosition& position = route->position;
    // While the car is off the route, readers must not find the manoeuvre that was ahead before.
    position.nextManoeuvre = 0;
    position.followingManoeuvre = 0;
    position.nextManoeuvreRecord = nullptr;
    position.distanceToNextManoeuvre = 0;
    position.nextManoeuvreFound = 0;
    position.remainingValid = 0;
    // An accepted sample leaves requiredStreak at 0, so the first rejection after it arrives here
    // with 1. The same sample is then judged a second time, now as previously off the route, and a
    // reroute is considered only if it fails again. The route's lock is left first, since both
    // calls below work on the route themselves.
    if (requiredStreak == 1) {
      onRouteStreak = 0;
      routeLock.Release();
      if (!EvaluateRouteMatch(pending) && ShouldRequestReroute()) RequestReroute(pending);
    }
    return followState;
  }
}

// Judges lastSample against the active route by distance and heading, and updates the counters
// that smooth the answer over several samples. Called with the follower's lock held and the
// route's lock left. It may request a reroute, after which activeRoute can be null, so callers
// must test it again.
bool RouteFollower::EvaluateRouteMatch(Pending& pending) {
  if (stopped != 0) {
    onRoute = 0;
    // True keeps the caller from asking for a reroute.
    return true;
  }
  distanceOk = 0;
  headingOk = 0;
  headingTolerated = 0;
  bool result = false;
  if (activeRoute != nullptr) {
    ExclusiveRouteLock routeLock(activeRoute);
    const bool previouslyOff = onRoute == 0;
    const int tolerance = GuidanceTables::GetMatchThreshold(previouslyOff, activeRoute->IsCurrentSegmentFlag1000());
    headingOk = lastSample.headingValid != 0 && activeRoute->CheckHeading(lastSample.heading, tolerance) ? 1 : 0;
    // Driven on past the end of the current segment, away from the route after it, the car has
    // left the route where it turns (a missed turn), though still within the off-route distance.
    distanceOk = activeRoute->CheckDistance(lastSample, &matchedPoint, previouslyOff) &&
                         !activeRoute->IsDrivenPastSegmentEnd(lastSample.mapPosition)
                     ? 1
                     : 0;
    result = distanceOk != 0 && headingOk != 0;
    if (distanceOk != 0 && headingOk == 0) {
      // The count before this failure decides: 0 and 1 are tolerated, 2 is not. A tolerated
      // heading does not reset the count.
      const std::int16_t failsBefore = headingFailCount;
      ++headingFailCount;
      // A vehicle well settled on the route keeps it through one or two bad headings (a swerve, a
      // noisy course at low speed).
      if (onRouteStreak > 5 && failsBefore < 2) {
        headingTolerated = 1;
        result = true;
      }
    }
    onRouteStreak = result ? onRouteStreak + 1 : 0;
    // Getting back on takes several good samples, but each one also lowers the requirement by 2,
    // while the rejection in UpdateLocked adds 1 again. From 5, the first good sample leaves 4 and
    // the second 3; the third brings the streak to 3 and is accepted. offRouteCount likewise drops
    // by 2 here and rises by 1 below.
    if (previouslyOff && onRouteStreak < requiredStreak) {
      if (result) {
        offRouteCount = static_cast<std::int16_t>(offRouteCount - 2);
        requiredStreak -= 2;
      }
      result = false;
    }
    // Also reset when the streak is still too short, since only the quality of this sample counts.
    if (distanceOk != 0 && headingOk != 0) headingFailCount = 0;
  }
  if (result) {
    offRouteCount = 0;
  } else {
    routeListComplete = 0;
    ++offRouteCount;
  }
  const bool bothGood = distanceOk != 0 && headingOk != 0;
  // A sample good in both respects refills graceCount, to 2 when accepted and to 4 when only the
  // streak held it back. Any other sample uses one up, including one accepted with a tolerated
  // heading.
  if (bothGood) {
    if (result) {
      graceCount = 2;
      onRoute = 1;
      ++acceptedCount;
      return true;
    }
    graceCount = 4;
  } else {
    --graceCount;
  }
  // After a fully good match graceCount is 2. A bad sample takes it to 1, and the second judgement
  // in UpdateLocked to 0. By then offRouteCount is 2, so no request is made here and UpdateLocked
  // decides on it. Later in a longer spell off the route, the request comes from here when the
  // count is 6, 11 and so on.
  if (graceCount < 1 && !result && !bothGood) {
    if (offRouteCount % 5 == 1 && ShouldRequestReroute()) RequestReroute(pending);
    onRouteStreak = 0;
    requiredStreak = 0;
    graceCount = 4;
  }
  onRoute = result ? 1 : 0;
  if (result) ++acceptedCount;
  return result;
}

// Holds a request back while an accepted one is still unanswered. It also does so while the car is
// near where the current route was taken with a similar course, as nothing has changed since then.
// Moving kRerouteMoveMetres along either axis, or a heading differing by 90 or more, lets it
// through.
bool RouteFollower::ShouldRequestReroute() {
  if (rerouteBlocked != 0) return false;
  const int dx = lastSample.mapPosition.x - routeStartSample.mapPosition.x;
  const int dy = lastSample.mapPosition.y - routeStartSample.mapPosition.y;
  if (std::abs(dx) >= kRerouteMoveMetres || std::abs(dy) >= kRerouteMoveMetres) return true;
  const bool sameCourse = std::abs(lastSample.heading - routeStartSample.heading) < 90 &&
                          lastSample.headingValid == routeStartSample.headingValid && activeRoute != nullptr;
  return !sameCourse;
}

// Each request moves followState one step down: from on route to off route, where the follower
// waits for the new route, and from there to not following. Called with the follower's lock held
// but not the route's.
void RouteFollower::RequestReroute(Pending& pending) {
  if (activeRoute == nullptr) return;
  RouteListener* leg = activeRoute->GetListener();
  if (leg == nullptr) return;
  const int answer = leg->RequestRecalculation(activeRoute, this);
  if (followState == kStateOnRoute) {
    followState = kStateOffRoute;
    awaitingRoute = 1;
    AssumeOnRoute();
  } else if (followState == kStateOffRoute) {
    followState = kStateNotFollowing;
    awaitingRoute = 0;
  }
  if (answer == RouteListener::kAccepted) {
    // Stays set until OnRerouteResult or RestartFollowing clears it, and blocks further requests
    // until then.
    rerouteBlocked = 1;
    pending.wake = true;
  } else if (answer != RouteListener::kAlreadyRecalculating) {
    // A refusal ends the waiting that the first branch above may just have begun.
    followState = kStateNotFollowing;
    awaitingRoute = 0;
  }
}

void RouteFollower::OnRerouteResult(int result) {
  Pending pending;
  {
    ScopedLock hold(lock.get());
    // A result that no accepted request is waiting for is ignored.
    if (rerouteBlocked == 0) return;
    rerouteBlocked = 0;
    if (result == 1) {
      // awaitingRoute is left as it is, so the woken worker's next update looks for the new route.
      // Result 0 ends the wait instead, and the old route is judged again.
      rerouteAccepted = 1;
      pending.wake = true;
    } else if (result == 0) {
      awaitingRoute = 0;
    }
  }
  RunPending(pending);
}

// Returns true only if a route other than the active one, and not yet arrived, was taken. The hold
// gained by TakeCurrentRoute then stays with activeRoute until ReleaseRoute. Called with the
// follower's lock held.
bool RouteFollower::FetchActiveRoute(RouteJobApi* job, Pending& pending) {
  if (routeJob == nullptr) return false;
  Route* route = nullptr;
  if (job != nullptr && !job->TakeCurrentRoute(&route, &events_, 1)) route = nullptr;
  if (route != nullptr && route == activeRoute) {
    // Already followed: give back the extra hold (the job is held).
    job->ReleaseRoute(route, &events_);
    return false;
  }
  if (route != nullptr) {
    bool finished = false;
    {
      SharedRouteLock routeLock(route);
      finished = route->arrived != 0;
    }
    if (finished) {
      // The route of the leg just finished, handed out again until the job has moved on to the
      // next leg: followed again, its end would be reached and the leg finished once more (a
      // stop-over beside the car was reported three times).
      job->ReleaseRoute(route, &events_);
      return false;
    }
  }
  if (route == nullptr) {
    // The old route stays active but is no longer matched: UpdateLocked returns early while
    // awaitingRoute is set.
    if (activeRoute != nullptr && awaitingRoute == 0) {
      awaitingRoute = 1;
      AssumeOnRoute();
    }
    return false;
  }
  if (awaitingRoute != 0) {
    awaitingRoute = 0;
    AssumeOnRoute();
    // AssumeOnRoute sets the count to 0, which would let two bad headings pass on a route not yet
    // proven. With 3, none is tolerated until a fully good sample resets it.
    headingFailCount = 3;
  }
  if (rerouteAccepted != 0) {
    rerouteAccepted = 0;
    rerouteTaken = 1;
  }
  // Must run before activeRoute is overwritten, or the hold on the old route would be lost.
  ReleaseRoute();
  pending.clearAllMarks = true;
  // The reference from which ShouldRequestReroute measures movement and change of course.
  routeStartSample = lastSample;
  activeRoute = route;
  {
    ExclusiveRouteLock routeLock(route);
    routeListComplete = 0;
    // A replacement with the same routeRef keeps the count of accepted samples.
    if (route->routeRef != routeRefSeen) {
      routeRefSeen = route->routeRef;
      acceptedCount = 0;
    }
    NoteUncheckedTraffic(pending);
  }
  pending.evaluateAll = true;
  return true;
}

// Passes on a complete route's traffic message once; trafficChecked stops a repeat. The caller
// must hold the route's exclusive lock, as the route is written. A messageId of 0 is passed on
// too, and makes CheckTrafficForMessage clear the notice.
void RouteFollower::NoteUncheckedTraffic(Pending& pending) {
  if (activeRoute->complete == 0 || activeRoute->trafficChecked != 0) return;
  pending.checkMessage = true;
  pending.messageId = activeRoute->trafficMessageId;
  activeRoute->trafficMessageId = 0;
  activeRoute->trafficChecked = 1;
  pending.evaluateAll = true;
}

// Called with the follower's lock held. With giveBack false the pointer is only forgotten, for a
// route whose hold is already gone.
void RouteFollower::ReleaseRoute(bool giveBack) {
  Route* route = activeRoute;
  if (route == nullptr) return;
  activeRoute = nullptr;
  if (giveBack) ReleaseRouteLater(route);
}

// Starts as off the route with no credit: the first good sample leaves requiredStreak at 2, and
// the second reaches that and is accepted. Also lifts the hold set on arrival.
void RouteFollower::ResetMatchState() {
  offRouteCount = 5;
  headingTolerated = 0;
  headingFailCount = 3;
  onRouteStreak = 0;
  requiredStreak = 3;
  onRoute = 0;
  arrivedHold = 0;
}

// Starts as well settled: a streak of 6 is above the 5 needed to tolerate a bad heading, and the
// negative requirement cannot hold a match back.
void RouteFollower::AssumeOnRoute() {
  onRoute = 1;
  offRouteCount = 0;
  headingFailCount = 0;
  onRouteStreak = 6;
  requiredStreak = -1;
}

// ---- Queries ----

std::int32_t RouteFollower::GetRouteState() {
  ScopedLock hold(lock.get());
  if (activeRoute == nullptr) return 0;
  SharedRouteLock routeLock(activeRoute);
  return activeRoute->routeState;
}

int RouteFollower::GetManagerState() {
  ScopedLock hold(lock.get());
  return routingManager != nullptr ? routingManager->GetState() : 0;
}

bool RouteFollower::CheckWaypointReached(bool* near, bool* reached) {
  ScopedLock hold(lock.get());
  if (near != nullptr) *near = false;
  if (reached != nullptr) *reached = false;
  // A stopped follower answers true, but with near and reached both false.
  if (stopped != 0) return true;
  if (activeRoute == nullptr) return false;
  bool nearEnd = false;
  bool result;
  {
    SharedRouteLock routeLock(activeRoute);
    // Measures from the matched point while on the route, and from the raw position otherwise.
    result = activeRoute->IsDestinationReached(onRoute != 0 ? matchedPoint : lastSample.mapPosition, &nearEnd);
  }
  if (near != nullptr) *near = nearEnd;
  if (nearEnd) {
    if (reached != nullptr) *reached = true;
    followState = kStateNotFollowing;
    // Suspends matching until ResetMatchState, while arrived keeps FetchActiveRoute from taking
    // this same route again. The shared lock ended above, because the same lock is now needed
    // exclusively.
    arrivedHold = 1;
    RwLock* routeLock = activeRoute->GetLock();
    if (routeLock != nullptr) routeLock->LockExclusive();
    activeRoute->arrived = 1;
    if (routeLock != nullptr) routeLock->UnlockExclusive();
  }
  return result;
}

// The angle from the car's course to a point some way ahead on the route. Gives 0 when stopped or
// without a valid heading, and kNoHeading without a route or a valid current segment.
std::int16_t RouteFollower::GetBearingToRouteAhead() {
  ScopedLock hold(lock.get());
  if (stopped != 0 || lastSample.headingValid == 0) return 0;
  if (activeRoute == nullptr) return kNoHeading;
  SharedRouteLock routeLock(activeRoute);
  Route* route = activeRoute;
  const int current = route->position.currentSegment;
  const int count = route->GetSegmentCount();
  if (current < 0 || current >= count) return kNoHeading;
  const RouteSegment* segment = route->GetSegmentAt(current);
  // Starts with what is left of the current segment; offset then tells GetPointAhead how many
  // segments on to begin.
  int covered = segment->GetRemainingLength(matchedPoint, route->position.shapeIndex);
  if (covered == RouteSegment::kNoDistance) covered = 0;
  int offset = 1;
  if (segment->flags.IsFlag200()) {
    // Inside a junction: measure from the road after it.
    if (current + 2 < count) {
      covered = route->GetSegmentAt(current + 2)->GetLength();
      offset = 2;
    } else {
      covered = segment->GetLength();
    }
  }
  int range = GuidanceTables::GetRangeLimit(segment->flags.IsFlag1000());
  // The further the car is from the route, the further ahead it aims: a limit of 100 with the car
  // 80 away gives 160.
  range = std::max(range, 2 * distanceFromRoute);
  MapPoint ahead;
  int metres = 0;
  for (int steps = 1;; ++steps) {
    if (!route->GetPointAhead(offset, steps, &ahead, &metres)) break;
    if (covered + metres >= range) break;
  }
  const std::int16_t direction =
      IntPointHeading(lastSample.mapPosition.x, lastSample.mapPosition.y, ahead.x, ahead.y);
  // The heading is passed negated to make the result relative to the car's course, not to the map.
  return NormalizeDegrees(direction, static_cast<std::int16_t>(-lastSample.heading));
}

bool RouteFollower::GetNextDirectionText(char* buffer, int capacity) {
  ScopedLock hold(lock.get());
  if (activeRoute == nullptr || buffer == nullptr || capacity <= 0) return false;
  SharedRouteLock routeLock(activeRoute);
  return activeRoute->GetNextDirectionText(buffer, capacity);
}

// Reading clears the flag, so one caller sees each change.
std::uint8_t RouteFollower::TakeNewRouteFlag() {
  ScopedLock hold(lock.get());
  const std::uint8_t flag = routeListChanged;
  routeListChanged = 0;
  return flag;
}

bool RouteFollower::OnLegFinished(bool last) {
  Pending pending;
  {
    ScopedLock hold(lock.get());
    rerouteAccepted = 0;
    if (last) {
      stopped = 1;
      followState = kStateNotFollowing;
      clearGuidance = 1;
    } else {
      followState = kStateOffRoute;
      ++legCounter;
    }
    clearTrafficTags = 1;
    if (activeRoute != nullptr) {
      // Finished within the arrival distance but off its last segment, the route was not marked
      // arrived: it is done all the same, and must not be followed again.
      ExclusiveRouteLock routeLock(activeRoute);
      activeRoute->arrived = 1;
    }
    if (activeRoute != nullptr && activeRoute->GetListener() != nullptr) {
      // Called after the route's lock is left but still under the follower's.
      activeRoute->GetListener()->OnLegFinished(activeRoute);
    }
    onRoute = 0;
    // After the last leg the route stays active and stopped keeps UpdateLocked from matching it.
    // Between legs it is let go, and the next sample fetches the following leg's route.
    if (!last) {
      arrivedHold = 0;
      routeStartSample.mapPosition = MapPoint();
      routeStartSample.position = GeoCoord();
      ResetMatchState();
      fetchRoute = 1;
      ReleaseRoute();
      routeRect = IntRect();
    }
  }
  GiveBackRoutes();
  RunPending(pending);
  return last;
}

bool RouteFollower::GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading) {
  if (point == nullptr || headingValid == nullptr || heading == nullptr) return false;
  EngineComponent* manager = nullptr;
  {
    ScopedLock hold(lock.get());
    if (followState == kStateOnRoute && activeRoute != nullptr) {
      SharedRouteLock routeLock(activeRoute);
      *point = matchedPoint;
      *headingValid = activeRoute->position.headingValid;
      *heading = activeRoute->position.heading;
      return true;
    }
    // Off the route the manager's own sample is used, and the manager is asked only after the lock
    // is left.
    manager = routingManager;
  }
  PositionSample sample;
  if (manager == nullptr || !manager->GetPositionSample(sample)) return false;
  *point = sample.mapPosition;
  *headingValid = sample.headingValid;
  *heading = sample.heading;
  return true;
}

bool RouteFollower::GetTargetPoint(MapPoint* point) {
  if (point == nullptr) return false;
  RouteJobAccess* access = nullptr;
  {
    ScopedLock hold(lock.get());
    if (activeRoute != nullptr) {
      SharedRouteLock routeLock(activeRoute);
      *point = activeRoute->targetPoint;
      return true;
    }
    // The job's lock comes before the follower's, so the job is taken only after leaving this
    // block.
    access = routeJob;
  }
  if (access == nullptr) return false;
  RouteJobApi* job = nullptr;
  if (!access->GetCurrentJob(&job) || job == nullptr) return false;
  *point = job->GetCurrentLegEnd();
  access->ReleaseJob(&job);
  return true;
}

bool RouteFollower::CheckTrafficOnRoute(TrafficMessage* message, int mode) {
  if (message == nullptr || message->detail == nullptr) return false;
  ScopedLock hold(lock.get());
  if (activeRoute == nullptr) return false;
  SharedRouteLock routeLock(activeRoute);
  TrafficDetailOnRoute detail(*message->detail);
  return activeRoute->CheckTrafficOnRoute(&detail, mode);
}

bool RouteFollower::CollectPathAhead(IdList* blocks) {
  if (blocks == nullptr) return false;
  ScopedLock hold(lock.get());
  if (activeRoute == nullptr) return false;
  SharedRouteLock routeLock(activeRoute);
  const int count = activeRoute->GetSegmentCount();
  bool any = false;
  std::uint32_t previous = 0;
  // A negative current segment means starting from the first one.
  for (int i = std::max(0, activeRoute->position.currentSegment); i < count; ++i) {
    // Drops the low 8 bits of the link id and clears bits 19 and 20 of the rest: 0x00012345 gives
    // 0x123.
    const std::uint32_t block = (activeRoute->GetSegmentAt(i)->linkId >> 8) & 0xE7FFFFu;
    // Only neighbouring repeats are left out, so blocks A A B A give A B A. The any flag lets a
    // first block of 0 through, which would otherwise equal the starting value of previous.
    if (any && block == previous) continue;
    blocks->Add(block);
    previous = block;
    any = true;
  }
  return true;
}

bool RouteFollower::CollectSegmentAhead(int limit, IdList* links, MapPoint* start, MapPoint* end, int* metres) {
  ScopedLock hold(lock.get());
  if (activeRoute == nullptr) return false;
  SharedRouteLock routeLock(activeRoute);
  std::vector<RouteSegment*> segments;
  if (!activeRoute->CollectPathAhead(limit, &segments, start, nullptr, end, metres)) return false;
  if (links != nullptr) {
    bool any = false;
    std::uint32_t previous = 0;
    for (const RouteSegment* segment : segments) {
      if (any && segment->linkId == previous) continue;
      links->Add(static_cast<std::int32_t>(segment->linkId));
      previous = segment->linkId;
      any = true;
    }
  }
  return true;
}

// ---- Route events ----

void RouteFollower::OnRouteDeleted(Route* route) {
  ScopedLock hold(lock.get());
  if (route != nullptr && route == activeRoute) {
    ResetMatchState();
    fetchRoute = 1;
    // Its leg dropped it: there is no hold left to give back.
    ReleaseRoute(false);
    awaitingRoute = 0;
    followState = kStateNotFollowing;
    clearTrafficTags = 1;
  }
  // A route let go of but not yet given back is gone with its hold as well.
  if (route != nullptr) ForgetRouteToGiveBack(route);
  routeRect = IntRect();
}

void RouteFollower::OnRouteReset() {
  ScopedLock hold(lock.get());
  ResetMatchState();
  // The active route is kept and stays in use until the fetch brings a different one.
  fetchRoute = 1;
  routeRect = IntRect();
  if (followState == kStateOnRoute) followState = kStateOffRoute;
}

void RouteFollower::OnRouteUpdated(Route* route) {
  Pending pending;
  {
    // Guidance lock, follower's lock, route's lock: the same order as in CheckTrafficForMessage.
    // RunPending comes after all three are left, because it may take them again.
    ScopedLock guidanceHold(guidanceInfo != nullptr ? guidanceInfo->lock : nullptr);
    ScopedLock hold(lock.get());
    if (route != nullptr && route == activeRoute) {
      routeListComplete = 0;
      ExclusiveRouteLock routeLock(route);
      NoteUncheckedTraffic(pending);
    }
  }
  RunPending(pending);
}

void RouteFollower::OnRouteAvailable(std::int32_t, int flag) {
  if (flag != 0) RestartFollowing(kStateNotFollowing, 0);
}

void RouteFollower::OnRouteEnded(std::int32_t, int flag) {
  // Stops following until OnRouteAvailable restarts it with stop 0.
  if (flag != 0) RestartFollowing(kStateNone, 1);
}

void RouteFollower::RestartFollowing(std::int32_t state, std::uint8_t stop) {
  Pending pending;
  {
    ScopedLock hold(lock.get());
    stopped = stop;
    followState = state;
    arrivedHold = 0;
    awaitingRoute = 0;
    rerouteBlocked = 0;
    rerouteAccepted = 0;
    legCounter = 0;
    routeStartSample.mapPosition = MapPoint();
    routeStartSample.position = GeoCoord();
    ResetMatchState();
    fetchRoute = 1;
    // Only queues the route; GiveBackRoutes below returns it once the lock is left.
    ReleaseRoute();
    clearTrafficTags = 1;
    clearGuidance = 1;
    routeRect = IntRect();
    pending.wake = true;
  }
  GiveBackRoutes();
  RunPending(pending);
}

// ---- Traffic and deferred calls ----

void RouteFollower::CheckTrafficForMessage(std::int32_t id, int mode) {
  if (guidanceInfo == nullptr) return;
  bool notify = false;
  {
    ScopedLock guidanceHold(guidanceInfo->lock);
    ScopedLock hold(lock.get());
    // Id 0 clears the notice. Otherwise it becomes 1 when the message lies on the active route and
    // 2 when it does not, which includes an unknown message and having no route.
    if (id == 0) {
      guidanceInfo->trafficNotice = 0;
    } else {
      TrafficMessageStore* store = guidanceInfo->trafficStore;
      TrafficMessage* message = store != nullptr ? store->FindMessage(id) : nullptr;
      bool onRouteNow = false;
      if (message != nullptr && message->detail != nullptr && activeRoute != nullptr) {
        SharedRouteLock routeLock(activeRoute);
        TrafficDetailOnRoute detail(*message->detail);
        onRouteNow = activeRoute->CheckTrafficOnRoute(&detail, mode);
      }
      guidanceInfo->trafficNotice = onRouteNow ? 1 : 2;
      notify = onRouteNow;
    }
  }
  if (notify && trafficWatcher != nullptr) trafficWatcher->Notify(0);
}

// Call with no follower, guidance or route lock held. Marks are cleared before EvaluateAll runs,
// so that what it sets afterwards is not wiped.
void RouteFollower::RunPending(Pending& pending) {
  if (trafficWatcher != nullptr) {
    if (pending.clearAllMarks) trafficWatcher->ClearAllMarks();
    for (std::int32_t id : pending.clearMarks) trafficWatcher->ClearMarks(id);
  }
  if (pending.passedTraffic && guidanceInfo != nullptr && trafficWatcher != nullptr) {
    std::int32_t passedId = 0;
    {
      ScopedLock guidanceHold(guidanceInfo->lock);
      TrafficMessageStore* store = guidanceInfo->trafficStore;
      TrafficMessage* next = store != nullptr ? store->nextOnRoute : nullptr;
      // A negative nearestElement is passed over. Element 4 with passedSegment 5 is behind the
      // car, element 5 is not yet.
      if (next != nullptr && next->detail != nullptr && next->detail->nearestElement >= 0 &&
          next->detail->nearestElement < pending.passedSegment) {
        passedId = next->id;
      }
    }
    // Only the id is carried out of the locked block, so the watcher is called without the
    // guidance lock.
    if (passedId != 0) trafficWatcher->ClearMarks(passedId);
  }
  if (pending.checkMessage) CheckTrafficForMessage(pending.messageId, 1);
  if (pending.evaluateAll && trafficWatcher != nullptr) trafficWatcher->EvaluateAll();
  if (pending.wake && dispatcher != nullptr) dispatcher->SignalWorker();
  // Emptied so that running the same Pending again does nothing.
  pending = Pending();
}

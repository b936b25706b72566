/*
 * Adapts the routing side's follower to the interface through which the snapshot updater drives
 * it. Most calls pass straight through; the few direct field reads each hold the follower's lock
 * for that one read. Route arguments are unwrapped from their lent views first, and jobs are
 * reached through a single provider kept here.
 */
#include "guidance/snapshot/RouteFollowerView.h"

#include "engine/Lockable.h"
#include "engine/ScopedLock.h"
#include "guidance/snapshot/RouteSnapshotView.h"
#include "routing/Route.h"
#include "routing/follow/RouteFollower.h"

// The provider has no access yet, so it yields no job until GetRouteJobInterface gives it one.
RouteFollowerView::RouteFollowerView(RouteFollower* follower) : follower_(follower), provider_(nullptr) {}

// The cast gives null for a null route as well as for another implementation, so callers need one
// check.
Route* RouteFollowerView::RouteOf(SnapshotRoute* route) {
  auto* view = dynamic_cast<RouteSnapshotView*>(route);
  return view != nullptr ? view->GetRoute() : nullptr;
}

int RouteFollowerView::GetManagerState() { return follower_->GetManagerState(); }

bool RouteFollowerView::IsFinished() {
  ScopedLock hold(follower_->lock.get());
  return follower_->stopped != 0;
}

int RouteFollowerView::Update(const PositionSample& sample) { return follower_->Update(sample); }

// The same provider is pointed at the current access on each call and stays owned by this view.
// Jobs lent earlier keep the access they were created with.
SnapshotJobProvider* RouteFollowerView::GetRouteJobInterface() {
  RouteJobAccess* access = follower_->GetRouteJobInterface();
  if (access == nullptr) return nullptr;
  provider_.SetAccess(access);
  return &provider_;
}

void RouteFollowerView::UpdateLegItem(SnapshotRoute* route) {
  Route* r = RouteOf(route);
  if (r != nullptr) follower_->UpdateLegItem(r);
}

RouteSegmentNameList* RouteFollowerView::GetLegItem(SnapshotRoute* route) {
  Route* r = RouteOf(route);
  return r != nullptr ? follower_->GetLegItem(r) : nullptr;
}

// The follower writes bools while the caller wants bytes, hence the locals. Either pointer may be
// null, and the result is the follower's own return value, not derived from the two flags.
bool RouteFollowerView::CheckWaypointReached(std::uint8_t* near, std::uint8_t* reached) {
  bool nearEnd = false;
  bool arrived = false;
  const bool finished = follower_->CheckWaypointReached(&nearEnd, &arrived);
  if (near != nullptr) *near = nearEnd ? 1 : 0;
  if (reached != nullptr) *reached = arrived ? 1 : 0;
  return finished;
}

void RouteFollowerView::OnLegFinished(bool last) { follower_->OnLegFinished(last); }

std::uint8_t RouteFollowerView::TakeNewRouteFlag() { return follower_->TakeNewRouteFlag(); }

// Reading and clearing under one lock keeps a value set in between from being lost; a second call
// gives 0 until the follower sets it again.
std::uint8_t RouteFollowerView::TakeNewRouteByte() {
  ScopedLock hold(follower_->lock.get());
  const std::uint8_t taken = follower_->rerouteTaken;
  follower_->rerouteTaken = 0;
  return taken;
}

bool RouteFollowerView::GetNextDirectionText(char* buffer, int capacity) {
  return follower_->GetNextDirectionText(buffer, capacity);
}

std::int16_t RouteFollowerView::ComputeGuidanceValues() { return follower_->GetBearingToRouteAhead(); }

bool RouteFollowerView::GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading) {
  return follower_->GetMatchedPosition(point, headingValid, heading);
}

int RouteFollowerView::GetRouteState() { return follower_->GetRouteState(); }

// The stored id counts only while a route is active, so 0 stands for no route.
std::int32_t RouteFollowerView::GetFollowedRouteId() {
  ScopedLock hold(follower_->lock.get());
  return follower_->activeRoute != nullptr ? follower_->routeRefSeen : 0;
}

std::int32_t RouteFollowerView::GetRouteMatchCount() {
  ScopedLock hold(follower_->lock.get());
  return follower_->acceptedCount;
}

std::int32_t RouteFollowerView::GetDistanceFromRoute() {
  ScopedLock hold(follower_->lock.get());
  return follower_->distanceFromRoute;
}

void RouteFollowerView::SetGuidanceInfo(GuidanceInfo* info) { follower_->SetGuidanceInfo(info); }

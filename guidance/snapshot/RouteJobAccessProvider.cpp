/*
 * Lends the current route job and its routes to the snapshot updater and sees that they return. A
 * job is wrapped in a JobView, which owns a view for every route lent from it. The job itself can
 * be let go early while its routes stay lent; they then find their way back by job number.
 */
#include "guidance/snapshot/RouteJobAccessProvider.h"

#include <algorithm>

#include "guidance/snapshot/RouteSnapshotView.h"
#include "routing/RouteJobAccess.h"
#include "routing/RouteJobApi.h"

RouteJobAccessProvider::~RouteJobAccessProvider() = default;

SnapshotRouteJob* RouteJobAccessProvider::TakeCurrentJob() {
  if (access_ == nullptr) return nullptr;
  RouteJobApi* job = nullptr;
  if (!access_->GetCurrentJob(&job) || job == nullptr) return nullptr;
  return new JobView(access_, job, &holder_);
}

// The job must come from this provider, as the cast is unchecked. LetGo does nothing the second
// time, so the updater may have called it already.
void RouteJobAccessProvider::ReleaseJob(SnapshotRouteJob* job) {
  if (job == nullptr) return;
  auto* view = static_cast<JobView*>(job);
  view->LetGo();
  delete view;  // gives back any route still lent
}

// The number is copied because job_ must not be touched after LetGo, when late routes still need
// it.
RouteJobAccessProvider::JobView::JobView(RouteJobAccess* access, RouteJobApi* job, Holder* holder)
    : access_(access), job_(job), jobNumber_(job->jobNumber), holder_(holder) {}

RouteJobAccessProvider::JobView::~JobView() {
  for (const auto& view : lent_) GiveBack(view->GetRoute());
}

void RouteJobAccessProvider::JobView::LetGo() {
  if (!held_) return;
  held_ = false;
  RouteJobApi* api = job_;
  if (access_ != nullptr) access_->ReleaseJob(&api);
}

// Uses the same holder the route was taken with. If job 7 was let go and GetJob no longer finds 7,
// nothing is released; if it does, the job is held just for this call.
void RouteJobAccessProvider::JobView::GiveBack(Route* route) {
  if (held_) {
    job_->ReleaseRoute(route, holder_);
    return;
  }
  if (access_ == nullptr) return;
  RouteJobApi* api = nullptr;
  if (!access_->GetJob(jobNumber_, &api) || api == nullptr) return;
  api->ReleaseRoute(route, holder_);
  access_->ReleaseJob(&api);
}

// Like the other calls that go through job_, valid only before LetGo.
std::int32_t RouteJobAccessProvider::JobView::GetJobId() { return job_->jobNumber; }

MapPoint RouteJobAccessProvider::JobView::GetCurrentTarget() { return job_->GetCurrentLegEnd(); }

int RouteJobAccessProvider::JobView::GetLegCount() { return job_->GetLegCount(); }

int RouteJobAccessProvider::JobView::GetCurrentLegIndex() { return job_->GetCurrentLegIndex(); }

void RouteJobAccessProvider::JobView::GetLegTargets(std::vector<MapPoint>* targets) {
  if (targets != nullptr) job_->GetLegEnds(*targets);
}

// Views are allocated singly, so pointers already lent survive growth of the vector.
SnapshotRoute* RouteJobAccessProvider::JobView::Lend(Route* route, bool active) {
  lent_.push_back(std::make_unique<RouteSnapshotView>(route, active));
  return lent_.back().get();
}

SnapshotRoute* RouteJobAccessProvider::JobView::LendCurrentRoute(SnapshotRouteUser* user) {
  // Set before the route is taken, so a removal notice arriving at once already finds whom to wait
  // for.
  holder_->user = user;
  Route* route = nullptr;
  if (!job_->TakeCurrentRoute(&route, holder_, 1) || route == nullptr) return nullptr;
  return Lend(route, true);
}

SnapshotRoute* RouteJobAccessProvider::JobView::LendLegRoute(int leg, SnapshotRouteUser* user) {
  holder_->user = user;
  Route* route = nullptr;
  if (!job_->TakeLegRoute(leg, &route, holder_) || route == nullptr) return nullptr;
  // With current leg 2, the route of leg 2 is marked active and that of leg 0 is not.
  return Lend(route, leg == job_->GetCurrentLegIndex());
}

// Unknown or already returned views are ignored. The route goes back before the erase, which
// destroys the view and ends the caller's pointer.
void RouteJobAccessProvider::JobView::TakeBackRoute(SnapshotRoute* route, SnapshotRouteUser*) {
  const auto found = std::find_if(lent_.begin(), lent_.end(), [&](const auto& v) { return v.get() == route; });
  if (found == lent_.end()) return;
  GiveBack((*found)->GetRoute());
  lent_.erase(found);
}

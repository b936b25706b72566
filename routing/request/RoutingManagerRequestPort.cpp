/*
 * Translates the request manager's calls into calls on the routing manager and sends the job's
 * reports back the other way. The port registers itself as the job's listener and keeps the real
 * requester in an atomic pointer, which StartRouteJob sets and the report methods read. Without a
 * routing manager the commands do nothing, and those that start or recalculate a job answer false;
 * GetMapFileState depends on the map files' record alone.
 */
#include "routing/request/RoutingManagerRequestPort.h"

#include "engine/map/MapFileEntry.h"
#include "routing/RouteJobApi.h"
#include "routing/job/JobLockCalls.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"

bool RoutingManagerRequestPort::StartRouteJob(const RoutePoint* start, std::vector<RoutePoint*>& points,
                                              const RouteOptions& options, std::int32_t kind,
                                              RouteRequestManager* listener) {
  if (manager_ == nullptr || points.empty()) return false;
  // Stored before the job starts, since reports arrive on the job's threads and may come before
  // StartRouteJob returns. A null listener starts the job without the port listening.
  requester_.store(listener);
  // Copies only the pointers, to get the const element type; the caller's vector keeps its points.
  const std::vector<const RoutePoint*> view(points.begin(), points.end());
  return manager_->StartRouteJob(start, view, options, kind, listener != nullptr ? this : nullptr);
}

// The argument goes unused because the job knows the port as its listener, not the request
// manager.
void RoutingManagerRequestPort::StopCurrentJob(RouteRequestManager*) {
  if (manager_ != nullptr) manager_->StopCurrentJob(this);
}

void RoutingManagerRequestPort::CancelCurrentJob() {
  if (manager_ != nullptr) manager_->CancelRouteJob();
}

void RoutingManagerRequestPort::EnableGuidance(std::int32_t jobNumber) {
  if (manager_ != nullptr) manager_->EnableGuidance(jobNumber);
}

void RoutingManagerRequestPort::RemoveJobListener(std::int32_t jobNumber, RouteRequestManager*) {
  if (manager_ == nullptr) return;
  RouteJobApi* job = nullptr;
  if (!manager_->GetJob(jobNumber, &job)) return;
  // The listener list is reached through RouteJob, so a job of another type is left as it is; the
  // reference from GetJob is given back either way.
  if (auto* routeJob = dynamic_cast<RouteJob*>(job)) routeJob->RemoveListener(this);
  manager_->ReleaseJob(&job);
}

bool RoutingManagerRequestPort::RecalculateCurrentJob() {
  if (manager_ == nullptr) return false;
  RouteJobApi* job = nullptr;
  if (!manager_->GetCurrentJob(&job)) return false;
  // The port stopped listening when the last leg was driven to its end: the recalculated route's
  // end must reach the requester again, which reports a calculation until then.
  if (auto* routeJob = dynamic_cast<RouteJob*>(job)) routeJob->AddListener(this);
  job->RequestRecalculation(1);
  manager_->ReleaseJob(&job);
  return true;
}

void RoutingManagerRequestPort::ReworkCurrentLeg(std::int32_t value) {
  if (manager_ != nullptr) manager_->RequestRework(value);
}

void RoutingManagerRequestPort::UpdateOptions(const RouteOptions& options) {
  if (manager_ != nullptr) manager_->SetJobOptions(options);
}

RequestRoutingManager::MapFileState RoutingManagerRequestPort::GetMapFileState() {
  // Without a record, the maps count as not opened, as does any state other than usable or wrong
  // version.
  if (mapFiles_ == nullptr) return kMapsNotOpened;
  switch (mapFiles_->state) {
    case MapFilesInfo::kUsable: return kMapsOpen;
    case MapFilesInfo::kWrongVersion: return kMapsUnsupportedVersion;
    default: return kMapsNotOpened;
  }
}

// The request manager takes the guidance snapshot's lock first: a report that arrives while this
// thread holds the routing manager's job lock is made once it left that lock.
void RoutingManagerRequestPort::OnProgress(RouteJob* job, std::uint32_t overallPercent, std::uint32_t,
                                           const MapPoint&) {
  RouteRequestManager* requester = requester_.load();
  if (requester == nullptr || job == nullptr) return;
  // The number is read now and captured by value: the call may be made later, so it must not
  // depend on the job pointer.
  const std::int32_t number = job->jobNumber;
  const auto percent = static_cast<std::int32_t>(overallPercent);
  JobLockCalls::MakeOrKeep([requester, number, percent] { requester->OnRouteProgress(number, percent); });
}

void RoutingManagerRequestPort::OnJobFinished(RouteJob* job, int result) {
  RouteRequestManager* requester = requester_.load();
  if (requester == nullptr || job == nullptr) return;
  const std::int32_t number = job->jobNumber;
  JobLockCalls::MakeOrKeep([requester, number, result] { requester->OnRouteJobFinished(number, result); });
}

void RoutingManagerRequestPort::OnLegFinished(RouteJob* job, int legIndex, bool isLast) {
  RouteRequestManager* requester = requester_.load();
  if (requester == nullptr || job == nullptr) return;
  const std::int32_t number = job->jobNumber;
  JobLockCalls::MakeOrKeep(
      [requester, number, legIndex, isLast] { requester->OnLegFinished(number, legIndex, isLast); });
}

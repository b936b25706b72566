#include "routing/request/RoutingManagerRequestPort.h"

#include "engine/map/MapFileEntry.h"
#include "routing/RouteJobApi.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"

bool RoutingManagerRequestPort::StartRouteJob(const RoutePoint* start, std::vector<RoutePoint*>& points,
                                              const RouteOptions& options, std::int32_t kind,
                                              RouteRequestManager* listener) {
  if (manager_ == nullptr || points.empty()) return false;
  requester_.store(listener);
  const std::vector<const RoutePoint*> view(points.begin(), points.end());
  return manager_->StartRouteJob(start, view, options, kind, listener != nullptr ? this : nullptr);
}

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
  if (auto* routeJob = dynamic_cast<RouteJob*>(job)) routeJob->RemoveListener(this);
  manager_->ReleaseJob(&job);
}

bool RoutingManagerRequestPort::RecalculateCurrentJob() {
  if (manager_ == nullptr) return false;
  RouteJobApi* job = nullptr;
  if (!manager_->GetCurrentJob(&job)) return false;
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
  if (mapFiles_ == nullptr) return kMapsNotOpened;
  switch (mapFiles_->state) {
    case MapFilesInfo::kUsable: return kMapsOpen;
    case MapFilesInfo::kWrongVersion: return kMapsUnsupportedVersion;
    default: return kMapsNotOpened;
  }
}

void RoutingManagerRequestPort::OnProgress(RouteJob* job, std::uint32_t overallPercent, std::uint32_t,
                                           const MapPoint&) {
  RouteRequestManager* requester = requester_.load();
  if (requester != nullptr && job != nullptr) {
    requester->OnRouteProgress(job->jobNumber, static_cast<std::int32_t>(overallPercent));
  }
}

void RoutingManagerRequestPort::OnJobFinished(RouteJob* job, int result) {
  RouteRequestManager* requester = requester_.load();
  if (requester != nullptr && job != nullptr) requester->OnRouteJobFinished(job->jobNumber, result);
}

void RoutingManagerRequestPort::OnLegFinished(RouteJob* job, int legIndex, bool isLast) {
  RouteRequestManager* requester = requester_.load();
  if (requester != nullptr && job != nullptr) requester->OnLegFinished(job->jobNumber, legIndex, isLast);
}

// The route request manager's view of the engine's routing manager: starts, stops and reworks the
// current route job, and carries the job's reports (progress, end of the calculation, legs driven
// to their end) back to the request manager with the job's number.
//
// Locks: the port holds none. The request manager calls it with the snapshot's lock released; the
// job's reports arrive on the job's threads, and the request manager takes the snapshot's lock
// itself - a report made while the thread holds the routing manager's job lock is passed on when
// the thread leaves that lock, since the snapshot's lock comes first.
#pragma once

#include <atomic>
#include <cstdint>

#include "routing/job/RouteJobListener.h"
#include "routing/request/RouteRequestPorts.h"

class MapFilesInfo;
class RouteJob;
class RoutingManager;

class RoutingManagerRequestPort : public RequestRoutingManager, public RouteJobListener {
 public:
  RoutingManagerRequestPort(RoutingManager* manager, const MapFilesInfo* mapFiles)
      : manager_(manager), mapFiles_(mapFiles) {}

  // RequestRoutingManager. The points stay the caller's: the job copies what it needs.
  bool StartRouteJob(const RoutePoint* start, std::vector<RoutePoint*>& points, const RouteOptions& options,
                     std::int32_t kind, RouteRequestManager* listener) override;
  void StopCurrentJob(RouteRequestManager* listener) override;
  void CancelCurrentJob() override;
  void EnableGuidance(std::int32_t jobNumber) override;
  void RemoveJobListener(std::int32_t jobNumber, RouteRequestManager* listener) override;
  bool RecalculateCurrentJob() override;
  void ReworkCurrentLeg(std::int32_t value) override;
  void UpdateOptions(const RouteOptions& options) override;
  MapFileState GetMapFileState() override;

  // RouteJobListener: the reports the request manager acts on.
  void OnProgress(RouteJob* job, std::uint32_t overallPercent, std::uint32_t legPercent,
                  const MapPoint& legEnd) override;
  void OnLegCalculated(RouteJob*, const MapPoint&, int) override {}
  void OnJobFinished(RouteJob* job, int result) override;
  void OnLegEvent(RouteJob*, const MapPoint&, bool, std::int32_t) override {}
  void OnLegEventPair(RouteJob*, const MapPoint&, bool, std::int32_t, std::int32_t) override {}
  void OnRouteAvailable(RouteJob*) override {}
  void OnLegFinished(RouteJob* job, int legIndex, bool isLast) override;

 private:
  RoutingManager* manager_;
  const MapFilesInfo* mapFiles_;
  // The request manager whose job this port listens to; set when it starts a job.
  std::atomic<RouteRequestManager*> requester_{nullptr};
};

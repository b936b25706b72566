// Owns the one current route job: creates, starts, feeds and cancels it, finds the road link under
// the vehicle with its own map-data server, and lends the job out under a reader/writer lock.
//
// The legs are made by a RouteJobLegFactory given at construction. Access listeners are told with
// no lock of the manager held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "engine/PositionSample.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/MapRequestResults.h"
#include "routing/RouteJobAccess.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RouteJobListener.h"

class BlockCache;
class GuidanceController;
class LockFactory;
class Lockable;
class MapFilesInfo;
class RouteOptions;
class RoutePoint;
class RwLock;
class WorkerFactory;

class RoutingManager : public PositionSampleListener,
                       public NavJobCallback,
                       public RouteJobListener,
                       public RouteJobAccess,
                       public RouteJobOwner {
 public:
  explicit RoutingManager(RouteJobLegFactory* legs);
  ~RoutingManager() override;
  RoutingManager(const RoutingManager&) = delete;
  RoutingManager& operator=(const RoutingManager&) = delete;

  void SetMapFiles(const MapFilesInfo* files) { files_ = files; }
  void SetBlockCache(BlockCache* cache) { cache_ = cache; }
  void SetLockFactory(LockFactory* locks) { locks_ = locks; }
  void SetGuidanceController(GuidanceController* controller) { controller_ = controller; }
  // Locks and the own map-data server; false when a service is missing.
  bool Init(WorkerFactory* workers);
  void Shutdown();

  // Cancels the current job and creates the next one; it starts at the first position that yields
  // a road link. listener (may be null) is registered with the job.
  bool StartRouteJob(const RoutePoint* start, const std::vector<const RoutePoint*>& points,
                     const RouteOptions& options, std::int32_t kind, RouteJobListener* listener);
  void StopCurrentJob(RouteJobListener* listener);
  void CancelRouteJob();
  void RequestRework(std::int32_t value);
  bool SetJobOptions(const RouteOptions& options);
  std::int32_t NextRequestNumber();
  // False before the first position; else the last position's map point.
  bool GetLastPositions(std::vector<MapPoint>& points);
  bool IsJobActive() const { return jobActive_; }
  bool IsStartPending() const { return startPending_; }

  // RouteJobOwner: the link under the vehicle; false before the first position or while the
  // map-data server looks for it.
  bool GetCurrentLink(std::int32_t* link) override;

  // PositionSampleListener
  void OnPositionSample(const PositionSample* sample) override;
  // NavJobCallback
  void OnDataReady(std::uintptr_t requestId, std::uintptr_t userValue, std::uintptr_t secondValue) override;

  // RouteJobAccess
  bool GetCurrentJob(RouteJobApi** job) override;
  bool GetJob(std::int32_t jobNumber, RouteJobApi** job) override;
  void ReleaseJob(RouteJobApi** job) override;
  bool AddAccessListener(RouteJobAccessListener* listener) override;
  void RemoveAccessListener(RouteJobAccessListener* listener) override;
  bool RestartRoute() override;

  // RouteJobListener: only the end of the job's calculation matters here.
  void OnProgress(RouteJob*, std::uint32_t, std::uint32_t, const MapPoint&) override {}
  void OnLegCalculated(RouteJob*, const MapPoint&, int) override {}
  void OnJobFinished(RouteJob* job, int result) override;
  void OnLegEvent(RouteJob*, const MapPoint&, bool, std::int32_t) override {}
  void OnLegEventPair(RouteJob*, const MapPoint&, bool, std::int32_t, std::int32_t) override {}
  void OnRouteAvailable(RouteJob*) override {}
  void OnLegFinished(RouteJob*, int, bool) override {}

 private:
  std::vector<RouteJobAccessListener*> CopyAccessListeners();
  void NotifyEnded(std::int32_t jobNumber);
  void NotifyAvailable(std::int32_t jobNumber);

  RouteJobLegFactory* legs_;
  const MapFilesInfo* files_ = nullptr;
  BlockCache* cache_ = nullptr;
  LockFactory* locks_ = nullptr;
  GuidanceController* controller_ = nullptr;
  WorkerFactory* workers_ = nullptr;
  bool hasPosition_ = false;
  std::int32_t requestNumber_ = 0;
  bool linkRequestPending_ = false;
  int linkRequestStatus_ = 0;
  int linkRequestId_ = 0;
  bool linkResultReady_ = false;
  NearestRoadResultArray* linkResult_ = nullptr;
  std::int32_t reworkValue_ = 0;
  bool reworkPending_ = false;
  bool startPending_ = false;
  bool jobActive_ = false;
  std::int32_t nextJobNumber_ = 1;
  PositionSample lastPosition_;
  MapDataServer server_;
  std::unique_ptr<RouteJob> job_;
  std::unique_ptr<RwLock> jobLock_;
  std::unique_ptr<Lockable> listenerLock_;
  // Guards the link request's fields (the server's callback comes from its worker).
  std::unique_ptr<Lockable> linkLock_;
  std::vector<RouteJobAccessListener*> accessListeners_;
  bool serverConnected_ = false;
};

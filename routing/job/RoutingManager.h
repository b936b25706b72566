// Owns the machinery of route calculation and the one current route job: Init builds the route
// calculator, the calculation service and the guidance controller and switches on the route map
// layers; the manager creates, starts, feeds and cancels the job, finds the road link under the
// vehicle with its own map-data server, and lends the job out under a reader/writer lock.
//
// The legs are real route legs (RouteLeg over the calculation service) unless a RouteJobLegFactory
// is given at construction. Access listeners are told with no lock of the manager held.
//
// Wiring order at engine creation: the setters of the services (lock factory, registry, storages,
// block cache, map files, memory pool, guidance state), then SetRouteFollower and Init(workers);
// Shutdown undoes Init in reverse.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/EngineComponent.h"
#include "engine/IdList.h"
#include "engine/NavJob.h"
#include "engine/PositionSample.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/MapRequestResults.h"
#include "routing/RouteJobAccess.h"
#include "routing/calc/RouteTrafficAccess.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RouteJobListener.h"

class BlockCache;
class ComponentRegistry;
class EngineStorage;
class GuidanceController;
class GuidanceInfo;
class LegMapAccess;
class LegOwner;
class LockFactory;
class Lockable;
class MapFilesInfo;
class MapQueryProvider;
class MemoryPoolAdapter;
class RouteCalculationService;
class RouteCalculator;
class RouteLeg;
class RouteLegFactory;
class RouteOptions;
class RoutePoint;
class RwLock;
class TrafficMessageStoreBase;
class WorkerFactory;
class WorkerHandle;

class RoutingManager : public EngineComponent,
                       public PositionSampleListener,
                       public NavJobCallback,
                       public RouteJobListener,
                       public RouteJobAccess,
                       public RouteJobOwner {
 public:
  // The route map layers the manager switches on: the route layer and the two route overviews.
  static constexpr std::uint32_t kProviderIds[3] = {3, 4, 5};

  // Real route legs, made at Init.
  RoutingManager();
  // Legs made by the given factory (not owned).
  explicit RoutingManager(RouteJobLegFactory* legs);
  ~RoutingManager() override;
  RoutingManager(const RoutingManager&) = delete;
  RoutingManager& operator=(const RoutingManager&) = delete;

  // ---- Services, set before Init.
  void SetLockFactory(LockFactory* locks) { locks_ = locks; }
  void SetComponentRegistry(ComponentRegistry* registry) { registry_ = registry; }
  // The routing manager's storage (kind 6) and the route calculation's (kind 4).
  void SetStorage(EngineStorage* storage) { storage_ = storage; }
  void SetCalculationStorage(EngineStorage* storage) { calculationStorage_ = storage; }
  void SetBlockCache(BlockCache* cache) { cache_ = cache; }
  void SetMapFiles(const MapFilesInfo* files) { files_ = files; }
  // The allocator of the route calculator's routing blocks and routes.
  void SetMemoryPool(MemoryPoolAdapter* pool) { pool_ = pool; }
  void SetGuidanceInfo(GuidanceInfo* info) { guidanceInfo_ = info; }
  // The traffic message store the route calculator reads (not owned; also after Init: the engine
  // makes its traffic part after its routing part). Null: calculations without traffic.
  void SetTrafficStore(TrafficMessageStoreBase* store) { traffic_.SetStore(store); }
  RouteTrafficAccess* GetTrafficAccess() { return &traffic_; }
  // Locks, the guidance controller, the own map-data server, the route calculator and its service,
  // then the route map layers of the registry (absent ones are skipped). False when a service is
  // missing or a part cannot start; Shutdown then undoes what was made.
  bool Init(WorkerFactory* workers);

  RouteCalculator* GetCalculator() const { return calculator_.get(); }
  RouteCalculationService* GetCalculationService() const { return service_.get(); }
  GuidanceController* GetGuidanceController() const { return controller_.get(); }
  // The route map layer of one of kProviderIds, as Init found it; null when absent.
  MapQueryProvider* GetProvider(int index) const;

  // ---- EngineComponent
  int GetState() override { return 1; }
  void Shutdown() override;
  // The manager keeps no position sample for others.
  bool GetPositionSample(PositionSample& /*sample*/) override { return false; }
  void Activate() override;
  void Deactivate() override;
  // Stops the current job.
  void Stop() override;
  int GetKind() override { return kRoutingManager; }
  RouteJobAccess* GetJobAccess() override { return this; }
  bool IsActive() override { return active_; }
  RouteFollower* GetRouteFollower() override { return follower_; }
  void SetRouteFollower(RouteFollower* follower) override {
    if (follower != nullptr) follower_ = follower;
  }

  // Cancels the current job and creates the next one; it starts at the first position that yields
  // a road link. listener (may be null) is registered with the job.
  bool StartRouteJob(const RoutePoint* start, const std::vector<const RoutePoint*>& points,
                     const RouteOptions& options, std::int32_t kind, RouteJobListener* listener);
  void StopCurrentJob(RouteJobListener* listener);
  void CancelRouteJob();
  void RequestRework(std::int32_t value);
  bool SetJobOptions(const RouteOptions& options);
  // Switches guidance on for the job of that number when it was started without guidance.
  void EnableGuidance(std::int32_t jobNumber);
  std::int32_t NextRequestNumber();
  // False before the first position; else the last position's map point.
  bool GetLastPositions(std::vector<MapPoint>& points);
  // Link information: the block ids of the links along the active route from the vehicle on, in
  // order without consecutive repeats (through the route follower; false without a route), and
  // the block id of a link.
  bool CollectRouteBlockIds(IdList* ids);
  static constexpr std::uint32_t GetLinkBlockId(std::uint32_t link) { return (link >> 8) & 0xE7FFFFu; }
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

 protected:
  // The map access of one route leg: a map-data server of its own (bound to the block cache and the
  // map files, with its own worker and locks), made on the leg's first use and destroyed with the
  // leg. Null when a service is missing or the server cannot start.
  virtual LegMapAccess* CreateLegMapAccess();
  virtual void DestroyLegMapAccess(LegMapAccess* access);

 private:
  class LegHost;

  std::vector<RouteJobAccessListener*> CopyAccessListeners();
  void NotifyEnded(std::int32_t jobNumber);
  void NotifyAvailable(std::int32_t jobNumber);

  RouteJobLegFactory* legs_;
  bool active_ = false;
  RouteFollower* follower_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  BlockCache* cache_ = nullptr;
  LockFactory* locks_ = nullptr;
  ComponentRegistry* registry_ = nullptr;
  EngineStorage* storage_ = nullptr;
  EngineStorage* calculationStorage_ = nullptr;
  MemoryPoolAdapter* pool_ = nullptr;
  GuidanceInfo* guidanceInfo_ = nullptr;
  WorkerFactory* workers_ = nullptr;
  RouteTrafficAccess traffic_;
  // Made by Init, in this order; Shutdown takes them down in reverse.
  std::unique_ptr<GuidanceController> controller_;
  std::unique_ptr<RouteCalculator> calculator_;
  std::unique_ptr<WorkerHandle> calculatorWorker_;
  std::unique_ptr<RouteCalculationService> service_;
  std::unique_ptr<WorkerHandle> serviceWorker_;
  MapQueryProvider* providers_[3] = {nullptr, nullptr, nullptr};
  // The real legs (when no factory was given) and what they need of the manager.
  std::unique_ptr<LegHost> legHost_;
  std::unique_ptr<RouteLegFactory> realLegs_;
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
  // Cancelled jobs, retired (see RouteJob::Retire), oldest first, that the calculation service may
  // still be calling (see CancelRouteJob).
  std::vector<std::unique_ptr<RouteJob>> retired_;
  std::unique_ptr<RwLock> jobLock_;
  std::unique_ptr<Lockable> listenerLock_;
  // Guards the link request's fields (the server's callback comes from its worker).
  std::unique_ptr<Lockable> linkLock_;
  std::vector<RouteJobAccessListener*> accessListeners_;
  bool serverConnected_ = false;
};

// The route calculator: turns one calculation request into a route. It owns the router
// components (profile and link costs, expander, block registry, loader and stepper, search seeds,
// traffic components, route assembly), creates one search variant per calculation by its type,
// and drives the calculation through its phases on a worker of its own, one small step per call,
// waiting for map blocks without blocking:
//   1 blocks around the targets, 2 start link and blocks around the start, 3 traffic caps,
//   4 search seeds, 5 search, 6 traffic speeds, 7 route assembly, 8 result; 0 idle.
// Progress (20, 30, 30..70, 70, 70..90, 90, 100) and the result go to the listeners the request
// brought; both are delivered on the worker after every lock of the calculator is left. A job
// that ends in an error always reports its status.
//
// Locks: the calculator's lock guards the phases; the scheduler has a lock of its own, which also
// guards the list of reports waiting for delivery. Order: calculator, then scheduler. The traffic
// store's lock is taken only while a calculation is set up, with neither of them held.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/RequestQueueBase.h"
#include "engine/RequestWorker.h"
#include "routing/RouteCalcRequester.h"
#include "routing/RouteCalcStatusSink.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/LinkCostParameters.h"
#include "routing/blocks/RouterStepper.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/SearchSeedSetup.h"
#include "routing/calc/RouteCalcJob.h"
#include "routing/calc/RouteCalcPhaseDriver.h"
#include "routing/calc/TrafficLinkMapper.h"
#include "routing/calc/TrafficSpeedLimiter.h"
#include "routing/search/LinkCostEvaluator.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/RouteProfile.h"

class LockFactory;
class MemoryPoolAdapter;
class RouteTrafficAccess;
class WorkerHandle;

class RouteCalculator : public RequestQueueBase,
                        public RequestWorker,
                        public RouteCalcStatusSink,
                        public WorkerWakeTarget {
 public:
  static constexpr int kMaxStartLinkPolls = 10000;
  static constexpr std::size_t kDumpNameSize = 32;

  RouteCalculator();
  ~RouteCalculator() override;
  RouteCalculator(const RouteCalculator&) = delete;
  RouteCalculator& operator=(const RouteCalculator&) = delete;

  // Set by the owner before Init.
  void SetAllocator(MemoryPoolAdapter* allocator);
  void SetBlockCache(BlockCache* cache);
  void SetMapFilesInfo(const MapFilesInfo* info) { registry_.SetMapFilesInfo(info); }
  void SetWorker(WorkerHandle* worker) { worker_ = worker; }
  void SetLockFactory(LockFactory* factory) { lockFactory_ = factory; }
  void SetProfileCode(const LinkCostProfile& code) { profileCode_ = code; }
  // The routing manager's way to the traffic messages (not owned).
  void SetTrafficAccess(RouteTrafficAccess* traffic) { mapper_.SetTraffic(traffic); }

  bool Init();
  void Shutdown();

  // False while a job is current or waits behind an abort, or when the request has no waypoint
  // links.
  bool StartCalculation(int calcType, const RoutePointsHolder& start, const MapPoint& destination, const WaypointLinks& links,
                        RouteCalcPointSource* pointSource, RouteCalcResultListener* resultListener,
                        RouteCalcProgressListener* progressListener, const RouteOptions& options);
  // Also false after a status of 5 or more and without a current, uncancelled route job.
  bool StartRecalculation(int calcType, const RoutePointsHolder& start, const MapPoint& destination, const WaypointLinks& links,
                          RouteCalcPointSource* pointSource, RouteCalcResultListener* resultListener,
                          RouteCalcProgressListener* progressListener, const RouteOptions& options);
  // The current job is moved aside to be aborted by the worker (which is woken for it); while an
  // abort is in progress, the job waiting behind it is dropped.
  void AbortCurrent();
  // Records a status: below 6 only when none is recorded, 6 or more over one below 5. Answers the
  // previous status.
  int RecordStatus(int status);
  void ReportStatus(int status) override { RecordStatus(status); }
  void WakeWorker() override;
  // Destroys a route that a calculation produced.
  void ReleaseRoute(RouteTraceRegistry** route) { driver_.ReleaseRoute(route); }
  // Read by the legs on the position thread while a calculation is set up on the service's worker.
  std::int32_t GetLastNaviMode() const { return lastNaviMode_.load(std::memory_order_relaxed); }

  // The worker's step: one step of the current job, then the reports are delivered.
  bool Step() override;
  bool Handle(QueuedRequest* request) override;
  bool RunPhases(RouteCalcJob* job);

  // Scheduler listeners.
  void OnActivated(QueuedRequest* request) override;
  void OnCompleted(QueuedRequest* request) override;
  void OnAborted(QueuedRequest* request) override;
  void OnDropped(QueuedRequest* request) override;

  // ---- Inspection
  int GetStatus() const { return status_; }
  const char* GetDumpFileName() const { return dumpFileName_; }
  std::uint32_t GetDumpCounter() const { return dumpCounter_; }
  RouteCalcJob* GetCurrentRouteJob() const { return currentRouteJob_; }
  RoutingBlockRegistry& GetRegistry() { return registry_; }
  RoutingBlockLoader& GetLoader() { return loader_; }
  RouteProfile& GetProfile() { return profile_; }
  TrafficLinkMapper& GetMapper() { return mapper_; }
  RouteCalcPhaseDriver& GetDriver() { return driver_; }
  Lockable* GetLock() const { return lock_; }
  // Settled links of the last search.
  std::uint32_t GetLastExpansionCount() const { return lastExpansions_; }

  // The progress of the search phase for a search counter m over n registered blocks.
  static int SearchProgress(std::uint32_t m, int blocks, bool motorVehicle);

 private:
  struct Report {
    RouteCalcProgressListener* progress = nullptr;
    RouteCalcResultListener* result = nullptr;
    int value = 0;
    RouteTraceRegistry* route = nullptr;
  };

  bool SetupSearch(int kind, int calcType, const RoutePointsHolder& start, const MapPoint& destination, const WaypointLinks& links,
                   RouteCalcPointSource* pointSource, RouteCalcResultListener* resultListener,
                   RouteCalcProgressListener* progressListener, const RouteOptions& options);
  void FormatDumpName();
  void SetPhase(RouteCalcJob* job, std::int32_t phase);
  bool CheckStatus(RouteCalcJob* job);
  void SetupSeeds(RouteCalcJob* job);
  void OnJobAborted(RouteCalcJob* job);
  void OnJobDropped(RouteCalcJob* job);
  void Progress(RouteCalcJob* job, int percent);
  void QueueResult(RouteCalcResultListener* listener, int status, RouteTraceRegistry* route);
  void DeliverReports();

  char dumpFileName_[kDumpNameSize] = {};
  int polls_ = 0;
  MemoryPoolAdapter* allocator_ = nullptr;
  RoutingBlockLoader loader_;
  RoutingBlockRegistry registry_;
  RouteProfile profile_;
  LinkCostEvaluator evaluator_;
  LinkExpander expander_;
  RouterStepper stepper_;
  TrafficLinkMapper mapper_;
  TrafficSpeedLimiter limiter_;
  SearchSeedSetup seeds_;
  RouteCalcPhaseDriver driver_;
  Lockable* lock_ = nullptr;
  Lockable* schedulerLock_ = nullptr;
  Lockable* stepperLock_ = nullptr;
  Lockable* assemblerLock_ = nullptr;
  RouteCalcJob* currentRouteJob_ = nullptr;
  std::uint32_t dumpCounter_ = 0;
  WorkerHandle* worker_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  LinkCostProfile profileCode_{0, 4};
  int status_ = 0;
  std::atomic<std::int32_t> lastNaviMode_{0};
  std::uint32_t lastExpansions_ = 0;
  std::vector<std::uint32_t> targetLinks_;
  std::vector<Report> reports_;  // under the scheduler's lock
  // Set with the scheduler's lock held when a report is queued: the worker looks at it after each
  // step and takes the lock only when there is something to deliver.
  std::atomic<bool> reportsQueued_{false};
};

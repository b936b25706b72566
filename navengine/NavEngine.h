// The navigation engine: the owner of every engine component and the only implementation of
// NavEngineApi. NavEngineFactory builds and wires it (CreateNavEngine); Destroy tears it down in
// the reverse order and deletes it. Most operations hand the call to one component, which takes
// its own lock; the engine takes none of its own.
//
// Engine-wide lock order (a thread that holds a lock only takes locks further down this list):
//   0. a map render engine's render lock, then its queue lock, then its wait lock (the worker holds
//      the render lock for a whole step while the layers take the snapshot, job, route and
//      map-data locks below; render listeners are called with it held). A map view state's own
//      locks come after it: its listener takes them under the render lock, so the state calls the
//      render engine (submit, clear, cancel) with none of them held.
//   1. engineLock (the host's; the position dispatcher holds it while it runs the position
//      listeners; the position handler takes it too)
//   1a. the radio (TMC) traffic source's lock: a delivery holds it while it files its records (its
//      book's lock) and submits its batch (the TMC location resolver's scheduler lock). The
//      scheduler may make owed listener calls on the submitting thread: a finished batch of either
//      message source is then merged here (that source's book lock, released, then lock 2).
//      The online traffic source's lock and the stored source's stand here too: an online reply's
//      batch runs once the reply's locks (engineLock and lock 2) were left, Start, Stop and the
//      stored reply's load take them with no lock of 1 or 2 held.
//   1a. the traffic map item worker's lock (its search reads the traffic store under the snapshot's
//      lock below; its listener is told after it left its own)
//   2. the guidance snapshot's lock (the host's guidanceLock; also the traffic store's lock). The
//      route request manager takes it first in every operation and callback, and never takes
//      engineLock while holding it; it releases it before it calls the routing manager, the
//      resolver or the online service.
//      The traffic route watchers take it (it is the store's) and under it the route follower's and
//      the route's locks (RouteFollower::CheckTrafficOnRoute); the follower calls the watcher with
//      none of its own locks held, and the watchers' follow-up runs from the user-interface queue.
//      The segment traffic source's item-set lock is taken with at most this lock held (a source
//      removed during another source's batch clears its items under it) and takes no other lock:
//      the set releases it before its batch takes the store's lock.
//      A message book's lock comes after it (records filed while an online reply is parsed under
//      engineLock and the store's lock). A message book's lock is never held while the store's lock
//      is requested: a merge or clear leaves the book's lock before it applies its batch under the
//      store's lock.
//      The online traffic source's connection lock is a leaf: taken under any lock above (the
//      reply's checks hold engineLock and the store's lock), it takes no other lock and no
//      listener is called while it is held. The online source's Start, Stop and ResetConnection
//      hold no lock of 1 or 2: they may wait for the connection service's worker to park, and
//      that worker takes them.
//   3. the guidance updater's update lock
//   4. the routing manager's job lock (shared to use the job, exclusive to replace it). The job's
//      legs tell the route follower of their routes while the job is held, so the follower never
//      takes the job under its own lock (routes it lets go of are given back after it left it),
//      and the guidance updater lets go of the job before it calls the follower. The request
//      manager's reports of a job that come while a thread holds the job lock are made when it
//      leaves it (JobLockCalls).
//      The route layer's draw lock comes after the job lock: the layer takes a leg's route, draws it
//      and gives it back under it, and a leg's reset tells that holder (which waits for the draw
//      lock) before it deletes the route, with at most the engine, snapshot and job locks held.
//   5. the route follower's lock
//   6. the guidance controller's locks, then a route leg's lock; the route calculator's lock, then
//      the calculation service's (the calculator asks the service for the start under its own
//      lock, so the service cancels a calculation with its lock left)
//      The route calculator never requests the traffic store's lock (2): the messages around a
//      calculation's start are copied under it, through the routing manager, by the thread that
//      queues the calculation (the calculation service's worker, holding no other lock).
//   7. a route's reader/writer lock (shared for reading) - the leg releases its own lock before it
//      calls its listeners, its routes' holders or the controller, so leg -> route is the only
//      nesting, and the controller is called after the route lock is released
//   8. an address input's base lock (its listeners are told under it, after the resolver's step,
//      and may start the resolver's or the input's work), then the route point resolver's step
//      lock, then its queue lock; an address input's lock (its job is stepped under the step lock
//      and steps its levels, which read the map data below). The input's steps never take its base
//      lock.
//      A POI map item worker's worker lock comes before the resolver's step lock (its step starts
//      the resolver's link searches; the resolver reports one after leaving its locks, and the
//      report takes the worker lock); the worker's request lock is taken alone or under the worker
//      lock, its index cursor's lock under the worker lock or alone on the block cache's delivery,
//      both before the map data. Its listener is told with no lock of the worker held.
//      A road map item worker's locks stand in the same places: its worker lock before the
//      resolver's step lock and before its job lock, its request lock alone or under the worker
//      lock; the job lock (its block index search, object index lookup and block set loader, on its
//      worker or on the block cache's delivery) before the map data. The jobs' completions only
//      wake its step; the resolver's report takes the worker lock after the resolver left its own.
//      Either worker's handle lock is taken last and alone around a wake of its worker (from any
//      thread, under any of these locks), and by its shutdown before the handle goes.
//      The TMC location resolver's matcher lock: its worker holds it for a matcher step, which reads
//      the map data below; the block cache's completions take it with none of the map-data locks
//      held. The resolver's scheduler lock is never held while another lock is taken: the client's
//      progress calls and the abort of a fatal status come after the step left the matcher lock,
//      and the scheduler's listener calls (an abort cancels the matcher) are made with its lock left.
//   9. the map data: map-data server request lock, block cache main lock, memory budget lock,
//      block cache release lock, map file set lock.
//  10. the host's catalogues: the icon registry's lock, then the POI type catalogue's lock (the
//      renderer holds both while it places POI icons; the map layers and the POI map item worker
//      hold the catalogue while they read types). Leaves: taken under any lock above, they take
//      no other lock.
//  11. the host's queue of calls for the user-interface thread: its lock, left before the run is
//      asked for, then the program's main-thread invoker's queue lock. Engine threads post under
//      any lock above; the queued calls run with both left.
// No component calls out (listeners, waiter wakes, holder notifications) while it holds its own
// lock; the calls are collected and made after the lock is released. The traffic hub is the one
// exception by design: its listeners are called with the store's lock (2) held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PositionDispatcher.h"
#include "engine/map/MapFileSet.h"
#include "navengine/MapChoiceJob.h"
#include "navengine/NavEngineApi.h"
#include "navengine/ObjectIdMap.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/RouteRequestNoticeRule.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"
#include "guidance/snapshot/RouteFollowerView.h"
#include "render/MapRenderHost.h"
#include "routing/follow/RouteFollower.h"
#include "search/SearchServiceHolder.h"

class BlockCache;
class ComponentRegistry;
class EngineComponent;
class GuidanceTrafficFeed;
class LockFactory;
class Lockable;
class MapFileReader;
class MemoryBudgetCache;
class OnlineServiceRequestPort;
class OnlineTrafficSource;
class PointResolverRequestPort;
class PositionHandler;
class RoutePointResolver;
class RouteRequestManager;
class RoutingManager;
class RoutingManagerRequestPort;
class SegmentResolver;
class SpeedWarningRule;
class TmcLocationResolver;
class TrafficInfoHub;
class TrafficMessageExpiry;
class TrafficOnRouteCheck;
class TrafficRouteWatcher;
class TrafficSource;
class TrafficSourceManager;
class WorkerFactory;
class WorkerHandle;

class NavEngine : public NavEngineApi {
 public:
  NavEngine(Lockable* engineLock, LockFactory* lockFactory, WorkerFactory* workerFactory);
  NavEngine(const NavEngine&) = delete;
  NavEngine& operator=(const NavEngine&) = delete;

  // ---- NavEngineApi
  GuidanceInfo* Initialize() override;
  int BindTrafficSources(bool tmc) override;
  NavEngine* GetSelf() override { return this; }
  int Destroy() override;
  PositionDispatcher* GetPositionDispatcher() override { return &dispatcher_; }
  GuidanceInfo* GetGuidanceInfo() override { return &guidanceInfo_; }
  void* GetNothing() override { return nullptr; }
  MapRenderApi* CreateMapRenderer(int type, void* param) override;
  int DestroyMapRenderer(MapRenderApi* renderer) override;
  void CollectRouteJobs(bool flag, ObjectIdMap* out) override;
  void WaitForRouteFollower() override { follower_.Sync(); }
  void RepeatLastAnnouncement() override { tracker_.RequestRepeat(); }
  RouteJobBase* GetRouteJob(std::int32_t id) override {
    return id == MapChoiceJob::kId ? &mapChoice_ : routeJobs_.Lookup(id);
  }
  void SuspendGuidanceUpdates() override { updater_.SetSuspended(1); }
  void ResumeGuidanceUpdates() override { updater_.SetSuspended(0); }
  void EnterStoppedMode() override { updater_.SetStoppedMode(1); }
  void LeaveStoppedMode() override { updater_.SetStoppedMode(0); }
  void SetGuidanceActive(bool on) override;
  bool IsStoppedMode() override { return updater_.GetStoppedMode() != 0; }
  ComponentRegistry* GetComponentRegistry() override { return registry_.get(); }
  int GetTrafficSourceIds(IntArray* out) override;
  SearchServiceHolder* GetSearchService() override { return &search_; }
  TrafficMessageExpiry* GetTrafficMessageExpiry() override { return expiry_.get(); }
  MapItemEditor* GetProvider8Interface() override;
  TmcInput* GetTmcInput() override { return tmcInput_; }
  void Reserved() override {}
  void SetSpeedWarningTolerance(std::int32_t value) override;
  void SetSpeedWarningToleranceUnit(std::int32_t value) override;
  int EnableSpeedWarning(bool on) override;
  void* GetNothing2() override { return nullptr; }

  // Runs the tear-down; Destroy then deletes the engine. Returns 1.
  int TearDown();

  // Used by the factory.
  void SetSearchLayers(PoiTypeCatalog* poiLayers, TtiEventCatalog* ttiLayers);

  // ---- What the engine is made of, for its factory and for tests.
  GuidanceInfoUpdater& GetUpdater() { return updater_; }
  RouteFollower& GetFollower() { return follower_; }
  AnnouncementTracker& GetTracker() { return tracker_; }
  MapFileSet& GetMapFileSet() { return mapFileSet_; }
  BlockCache* GetBlockCache() const { return blockCache_.get(); }
  MemoryBudgetCache* GetMemoryBudget() const { return memoryBudget_.get(); }
  RoutePointResolver* GetRoutePointResolver() const { return resolver_.get(); }
  RoutingManager* GetRoutingManager() const;
  PositionHandler* GetPositionHandler() const;
  RouteRequestManager* GetRouteRequestManager() const { return requestManager_; }
  const std::vector<EngineComponent*>& GetComponents() const { return components_; }
  const std::vector<TrafficSource*>& GetTrafficSources() const { return trafficSources_; }
  TmcLocationResolver* GetTmcLocationResolver() const { return tmcResolver_.get(); }
  SpeedWarningRule* GetSpeedWarningRule() const { return speedWarning_; }
  void SetSpeedWarningRule(SpeedWarningRule* rule) { speedWarning_ = rule; }
  OnlineTrafficSource* GetOnlineSource() const;
  TrafficInfoHub* GetTrafficHub() const { return hub_.get(); }
  TrafficRouteWatcher* GetTrafficRouteWatcher() const { return routeWatcher_.get(); }
  TrafficOnRouteCheck* GetTrafficOnRouteCheck() const { return onRouteCheck_.get(); }
  TrafficSourceManager* GetTrafficSourceManager() const { return sourceManager_.get(); }
  WorkerHandle* GetDispatcherWorker() const { return dispatcherWorker_.get(); }

 private:
  friend class NavEngineFactory;

  // Only Destroy deletes the engine.
  ~NavEngine() override;

  // Members in the order of the engine's design; the embedded ones are built here, the others by
  // the factory.
  PositionDispatcher dispatcher_;
  GuidanceInfoUpdater updater_;
  RouteFollower follower_;
  Lockable* engineLock_;
  GuidanceInfo guidanceInfo_;
  RouteRequestNoticeRule requestNotices_;
  AnnouncementTracker tracker_;
  std::unique_ptr<MemoryBudgetCache> memoryBudget_;
  ObjectIdMap routeJobs_;
  std::vector<EngineComponent*> components_;  // owned: routing manager, then position handler
  std::unique_ptr<RoutePointResolver> resolver_;
  MapRenderHost renderHost_;
  MapFileSet mapFileSet_;
  MapChoiceJob mapChoice_{&mapFileSet_};
  std::unique_ptr<BlockCache> blockCache_;  // made with its reader and locks
  std::unique_ptr<ComponentRegistry> registry_;
  LockFactory* lockFactory_;
  std::unique_ptr<TrafficSourceManager> sourceManager_;
  std::unique_ptr<TmcLocationResolver> tmcResolver_;
  std::vector<TrafficSource*> trafficSources_;  // owned: online, TMC, segment
  SearchServiceHolder search_;
  std::unique_ptr<TrafficMessageExpiry> expiry_;
  std::unique_ptr<TrafficRouteWatcher> routeWatcher_;
  std::unique_ptr<TrafficInfoHub> hub_;
  std::unique_ptr<TrafficOnRouteCheck> onRouteCheck_;
  SpeedWarningRule* speedWarning_ = nullptr;  // the updater's
  WorkerFactory* workerFactory_;
  TmcInput* tmcInput_ = nullptr;

  // Parts of this build: the updater's view of the follower, the dispatcher's worker, the locks
  // and reader made for the map stack and the updater, the request manager and its ports, the
  // traffic bridge to the snapshot and the routing manager's link resolver for the segment source.
  RouteFollowerView followerView_{&follower_};
  std::unique_ptr<WorkerHandle> dispatcherWorker_;
  std::unique_ptr<Lockable> budgetLock_;
  std::unique_ptr<Lockable> mapFileSetLock_;
  std::unique_ptr<Lockable> cacheMainLock_;
  std::unique_ptr<Lockable> cacheReleaseLock_;
  std::unique_ptr<MapFileReader> mapReader_;
  std::unique_ptr<Lockable> updaterLock_;
  RouteRequestManager* requestManager_ = nullptr;  // owned through the route-job map
  std::unique_ptr<RoutingManagerRequestPort> routingPort_;
  std::unique_ptr<PointResolverRequestPort> resolverPort_;
  std::unique_ptr<OnlineServiceRequestPort> onlinePort_;
  std::unique_ptr<GuidanceTrafficFeed> trafficFeed_;
  std::unique_ptr<SegmentResolver> routeLinks_;
  bool tornDown_ = false;
};

/*
 * Runs the engine's own part of the work: it hands out services, looks up components by type or
 * id, and takes everything down at the end. Most methods forward to a member or search one of the
 * owned lists, and they answer null or 0 when the part is absent. Data shared with other threads
 * through guidanceInfo_ is changed under that snapshot's lock. TearDown carries the real burden:
 * users of an object are stopped or detached before the object goes, and an object goes before the
 * locks it was made with.
 */
#include "navengine/NavEngine.h"

#include "engine/ComponentRegistry.h"
#include "engine/EngineComponent.h"
#include "engine/LockFactory.h"
#include "engine/MapQueryProvider.h"
#include "engine/ScopedLock.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MemoryBudgetCache.h"
#include "navengine/GuidanceTrafficFeed.h"
#include "navengine/PositionHandler.h"
#include "navengine/TrafficMessageExpiry.h"
#include "navengine/TrafficOnRouteCheck.h"
#include "navengine/TrafficRouteWatcher.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/OnlineServiceRequestPort.h"
#include "routing/request/PointResolverRequestPort.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RoutingManagerRequestPort.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/SearchInputFactory.h"
#include "traffic/sources/MessageSource.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"

NavEngine::NavEngine(Lockable* engineLock, LockFactory* lockFactory, WorkerFactory* workerFactory)
    : engineLock_(engineLock), lockFactory_(lockFactory), workerFactory_(workerFactory) {}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares.
NavEngine::~NavEngine() = default;

void NavEngine::SetSearchLayers(PoiTypeCatalog* poiLayers, TtiEventCatalog* ttiLayers) {
  search_.SetPoiLayers(poiLayers);
  search_.SetTtiLayers(ttiLayers);
}

GuidanceInfo* NavEngine::Initialize() {
  // The block cache pointer is read at this moment, so the cache must already exist for the search
  // service to receive it here.
  search_.Bind(&follower_, &mapFileSet_, blockCache_.get(), lockFactory_, workerFactory_, &guidanceInfo_, this);
  return &guidanceInfo_;
}

// With tmc set, only the radio input is looked up; otherwise the online service is given to the
// route jobs that want it. The result is 1 even when no matching source exists.
int NavEngine::BindTrafficSources(bool tmc) {
  TrafficSource* tmcSource = nullptr;
  TrafficSource* onlineSource = nullptr;
  for (TrafficSource* source : trafficSources_) {
    if (source->sourceId == TmcTrafficSource::kSourceId) tmcSource = source;
    if (source->sourceId == OnlineTrafficSource::kSourceId) onlineSource = source;
  }
  if (tmc) {
    // A dynamic_cast of null yields null, so a missing source and one of another type both clear
    // tmcInput_.
    auto* tmcTraffic = dynamic_cast<TmcTrafficSource*>(tmcSource);
    tmcInput_ = tmcTraffic != nullptr ? tmcTraffic->GetTmcInput() : nullptr;
    return 1;
  }
  OnlineRouteService* service = onlineSource != nullptr ? onlinePort_.get() : nullptr;
  // The request managers read their service under the snapshot's lock.
  ScopedLock hold(guidanceInfo_.lock);
  const ObjectIdMap::Map& jobs = routeJobs_.GetMap();
  MapPosition position = jobs.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    jobs.GetNextAssoc(position, id, job);
    // A job that already has a service keeps it, so a repeated call only reaches jobs still
    // without one.
    if (job != nullptr && job->WantsOnlineService() && job->onlineService == nullptr) job->onlineService = service;
  }
  return 1;
}

int NavEngine::Destroy() {
  // The result is saved first because no member may be touched after the delete. It is 0 if
  // TearDown had already run.
  const int result = TearDown();
  delete this;
  return result;
}

MapRenderApi* NavEngine::CreateMapRenderer(int type, void* param) { return renderHost_.CreateEngine(type, param); }

int NavEngine::DestroyMapRenderer(MapRenderApi* renderer) { return renderHost_.DestroyEngine(renderer); }

void NavEngine::CollectRouteJobs(bool flag, ObjectIdMap* out) {
  if (out == nullptr) return;
  const ObjectIdMap::Map& jobs = routeJobs_.GetMap();
  MapPosition position = jobs.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    jobs.GetNextAssoc(position, id, job);
    // The caller gets bare pointers; the jobs stay the engine's and are deleted in TearDown.
    if (job != nullptr && job->IsCollected(flag)) out->Add(job);
  }
}

void NavEngine::SetGuidanceActive(bool on) {
  if (!on) {
    // The lock covers only the snapshot's record and is left before the follower is called, which
    // takes locks of its own.
    ScopedLock hold(guidanceInfo_.lock);
    if (guidanceInfo_.currentLegRecord != nullptr) guidanceInfo_.currentLegRecord = nullptr;
  }
  follower_.SetGuidanceActive(on);
}

int NavEngine::GetTrafficSourceIds(IntArray* out) {
  const int count = static_cast<int>(trafficSources_.size());
  // A null array asks for the count alone.
  if (out == nullptr) return count;
  out->SetSize(count);
  for (int i = 0; i < count; ++i) (*out)[i] = trafficSources_[static_cast<std::size_t>(i)]->sourceId;
  return count;
}

MapItemEditor* NavEngine::GetProvider8Interface() {
  if (!registry_) return nullptr;
  // Null comes back when the provider is not registered as well as when the entry under that id
  // has another type.
  auto* provider = dynamic_cast<MapQueryProvider8*>(registry_->Find(MapQueryProvider8::kId));
  return provider != nullptr ? provider->GetEditor() : nullptr;
}

void NavEngine::SetSpeedWarningTolerance(std::int32_t value) {
  if (speedWarning_ != nullptr) speedWarning_->SetTolerance(value);
}

void NavEngine::SetSpeedWarningToleranceUnit(std::int32_t value) {
  if (speedWarning_ != nullptr) speedWarning_->SetToleranceUnit(value);
}

int NavEngine::EnableSpeedWarning(bool on) { return speedWarning_ != nullptr ? speedWarning_->SetEnabled(on) : 0; }

RoutingManager* NavEngine::GetRoutingManager() const {
  for (EngineComponent* component : components_) {
    if (auto* manager = dynamic_cast<RoutingManager*>(component)) return manager;
  }
  return nullptr;
}

PositionHandler* NavEngine::GetPositionHandler() const {
  for (EngineComponent* component : components_) {
    if (auto* handler = dynamic_cast<PositionHandler*>(component)) return handler;
  }
  return nullptr;
}

OnlineTrafficSource* NavEngine::GetOnlineSource() const {
  for (TrafficSource* source : trafficSources_) {
    if (auto* online = dynamic_cast<OnlineTrafficSource*>(source)) return online;
  }
  return nullptr;
}

int NavEngine::TearDown() {
  if (tornDown_) return 0;
  // Set before any work, so a call that arrives during the tear-down returns 0 at once instead of
  // starting it again.
  tornDown_ = true;

  // 0. Render engines still alive go first: their workers ask the providers and the map stack,
  // which go below.
  renderHost_.DestroyAll();

  // 1. No position reaches a listener from here on.
  if (dispatcherWorker_) dispatcherWorker_->Stop();
  // The dispatcher is a member and outlives its worker, so it drops the pointer before the worker
  // is deleted.
  dispatcher_.SetWorker(nullptr);
  dispatcherWorker_.reset();

  // 1a. The search service's map item workers stop before the resolver that completes their
  // items and the map stack they read.
  search_.ShutdownWorkers();

  // 2. The resolver stops its worker and lets go of its map data.
  if (resolver_) {
    resolver_->Shutdown();
    resolver_.reset();
  }
  // The factory is one shared instance: its lock factory is cleared only if it is still this
  // engine's, leaving one set by someone else in place.
  if (SearchInputFactory::Instance().GetLockFactory() == lockFactory_) {
    SearchInputFactory::Instance().SetLockFactory(nullptr);
  }

  // 3. The message sources stop their batches and forget the resolver first: a radio delivery or
  // an online reply that arrives from here on finds no resolver and locates nothing.
  for (TrafficSource* source : trafficSources_) {
    // The sources are only silenced here and stay in the list; step 11 deletes them, after the
    // jobs.
    if (auto* messages = dynamic_cast<MessageSource*>(source)) {
      messages->Stop();
      messages->DetachResolver();
    }
  }
  if (tmcResolver_) {
    tmcResolver_->Stop();
    tmcResolver_.reset();
  }

  // 4.
  guidanceInfo_.RemoveListener(&requestNotices_);
  follower_.Shutdown();
  updater_.SaveSettings();
  // The updater, also a member, forgets the lock before the lock is deleted.
  updater_.SetUpdateLock(nullptr);
  updaterLock_.reset();

  // 5. Routing manager, then position handler.
  for (EngineComponent* component : components_) {
    component->Shutdown();
    delete component;
  }
  // Until this line the vector holds pointers to deleted components, which GetRoutingManager and
  // GetPositionHandler would follow.
  components_.clear();

  // 6.-8. The map stack, from the cache down to the files and the memory budget.
  blockCache_.reset();
  cacheReleaseLock_.reset();
  cacheMainLock_.reset();
  mapReader_.reset();
  mapFileSet_.Close();
  // The file set is embedded and lives on, so it is reset to null pointers before its lock goes.
  mapFileSet_.Init(nullptr, nullptr, nullptr);
  mapFileSetLock_.reset();
  if (memoryBudget_) memoryBudget_->Clear();
  memoryBudget_.reset();
  budgetLock_.reset();

  // 9.
  {
    ScopedLock hold(guidanceInfo_.lock);
    guidanceInfo_.activeRequest = nullptr;
    guidanceInfo_.lastSuccessfulRequest = nullptr;
  }

  // 10. The route jobs belong to the engine.
  {
    const ObjectIdMap::Map& jobs = routeJobs_.GetMap();
    // The pointers are copied out so that the map can be emptied before any job is deleted; a
    // lookup made by a job's destructor then finds no half-deleted job.
    std::vector<RouteJobBase*> owned;
    MapPosition position = jobs.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      RouteJobBase* job = nullptr;
      jobs.GetNextAssoc(position, id, job);
      owned.push_back(job);
    }
    routeJobs_.RemoveAll();
    for (RouteJobBase* job : owned) delete job;
    // The request manager was one of the jobs just deleted, so this pointer would dangle.
    requestManager_ = nullptr;
  }

  // 11.
  for (TrafficSource* source : trafficSources_) {
    if (sourceManager_) sourceManager_->RemoveSource(source);
    delete source;
  }
  trafficSources_.clear();
  // This pointer came from the TMC source that was just deleted.
  tmcInput_ = nullptr;
  // Jobs may hold this port as their onlineService, so it goes after step 10 has deleted them.
  onlinePort_.reset();

  // 12. The providers go with the registry; the engine owns them.
  if (registry_) {
    for (std::uint32_t id : {6u, 8u}) {
      const int at = registry_->activeIds.Find(static_cast<std::int32_t>(id));
      if (at >= 0) registry_->activeIds.RemoveAt(at);
    }
    for (std::uint32_t id : {6u, 8u}) {
      if (MapQueryProvider* provider = registry_->Find(id)) provider->Deactivate();
    }
    while (registry_->GetCount() > 0) {
      MapQueryProvider* provider = registry_->GetAt(0);
      // A null entry could not be removed, so the count would never fall and the loop would not
      // end.
      if (provider == nullptr) break;
      registry_->Remove(provider->GetId());
      delete provider;
    }
    registry_.reset();
  }

  // 13.
  if (routeWatcher_) {
    routeWatcher_->Detach(&guidanceInfo_);
    routeWatcher_.reset();
  }
  if (onRouteCheck_) {
    // The store drops its pointer to the check before the check is deleted.
    if (hub_) hub_->store.onRouteCheck = nullptr;
    onRouteCheck_->Detach(&guidanceInfo_);
    onRouteCheck_.reset();
  }
  expiry_.reset();

  // 14.
  if (sourceManager_) {
    sourceManager_->RemoveAllSources();
    sourceManager_.reset();
  }
  if (hub_) hub_->store.SetLockable(nullptr);

  // 15. The snapshot no longer points at the store that goes with the hub.
  if (hub_) {
    // The feed is detached while both it and the hub are alive; the hub goes first, the feed after
    // it.
    hub_->Detach(trafficFeed_.get());
    {
      ScopedLock hold(guidanceInfo_.lock);
      // The snapshot's pointer is cleared only if it still names this hub's store, so another
      // store set there is kept.
      if (guidanceInfo_.trafficStore == &hub_->store) guidanceInfo_.trafficStore = nullptr;
    }
    hub_.reset();
  }
  trafficFeed_.reset();
  routeLinks_.reset();
  routingPort_.reset();
  resolverPort_.reset();
  return 1;
}

/*
 * Builds a ready engine in one pass over numbered steps: it checks the host's block, creates the
 * components and hands them pointers to each other. The order matters because later steps use what
 * earlier ones made: the open map file set feeds the reader, the reader feeds the block cache, and
 * the cache goes to the position handler, routing and the resolvers. Positions reach the
 * components through the dispatcher, first its filters, then its listeners. The host's guidance
 * lock is shared by the snapshot, the traffic store and the online source.
 */
#include "navengine/NavEngineFactory.h"

#include "engine/ComponentRegistry.h"
#include "engine/LockFactory.h"
#include "engine/NavEngineParams.h"
#include "engine/PositionFilter.h"
#include "engine/StorageProvider.h"
#include "engine/WorkerFactory.h"
#include "engine/layers/MapQueryProvider1.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/MapQueryProvider3.h"
#include "engine/layers/MapQueryProvider5.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MemoryBudgetCache.h"
#include "navengine/GuidanceTrafficFeed.h"
#include "navengine/MapQueryProvider6.h"
#include "navengine/MapQueryProvider7.h"
#include "navengine/NavEngine.h"
#include "navengine/PositionHandler.h"
#include "navengine/RoutingSegmentResolver.h"
#include "navengine/TrafficMessageExpiry.h"
#include "navengine/TrafficOnRouteCheck.h"
#include "navengine/TrafficRouteWatcher.h"
#include "guidance/notices/AnnouncementComposerRule.h"
#include "guidance/notices/AnnouncementDistanceRule.h"
#include "guidance/notices/ApproachFlagRule.h"
#include "guidance/notices/ApproachNoticeRule.h"
#include "guidance/notices/ArrowShapeRule.h"
#include "guidance/notices/FollowUpNoticeRule.h"
#include "guidance/notices/JunctionHoldRule.h"
#include "guidance/notices/JunctionNoticeRule.h"
#include "guidance/notices/RoundaboutHoldRule.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "guidance/notices/TrafficNoticeRule.h"
#include "guidance/notices/WaypointZoneNoticeRule.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/OnlineServiceRequestPort.h"
#include "routing/request/PointResolverRequestPort.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RoutingManagerRequestPort.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/SearchInputFactory.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

// The budget of decoded map blocks.
constexpr std::uint32_t kMapBlockBudget = 4000000;
// The kind of the engine's one route request manager (its id is 7).
constexpr std::int32_t kRequestManagerKind = 4;
// Fix filters: the fix quality filter's speed (km/h) and noise distance (m), the standstill
// filter's pause (s), the jump filter's window (ms) and fastest plausible travel (m/s).
constexpr std::uint8_t kQualitySpeed = 8;
constexpr std::uint8_t kQualityDistance = 30;
constexpr int kStandstillSeconds = 6;
constexpr std::uint32_t kJumpWindow = 3000;
// 100 m/s is 360 km/h; over the full window of 3000 ms that amounts to 300 m of travel.
constexpr std::uint32_t kJumpSpeed = 100;
// The position worker's priority level.
constexpr int kDispatcherPriority = 3;

// The provider's own id picks the slot, so the order of the calls does not matter, but two
// providers reporting the same id would compete for one slot.
void Register(ComponentRegistry& registry, MapQueryProvider* provider) { registry.SetAt(provider->GetId(), provider); }

}  // namespace

// A null from Create passes through, so the host has to test the result before it calls
// Initialize.
NavEngineApi* CreateNavEngine(NavEngineParams* params) { return NavEngineFactory::Create(params); }

// The test comes before the first allocation, so a null result leaves nothing to free. The host's
// services are handed on as pointers: the engine lock and the trace storage, for example, must
// stay valid as long as the position handler, which locks on each position and writes its trace in
// its destructor.
NavEngine* NavEngineFactory::Create(NavEngineParams* params) {
  // 1.
  if (params == nullptr || !params->Validate()) return nullptr;
  LockFactory* locks = params->lockFactory;
  WorkerFactory* workers = params->workerFactory;
  StorageProvider* storage = params->storage;

  // 2.
  auto* engine = new NavEngine(params->engineLock, locks, workers);
  engine->dispatcher_.SetTicks(params->ticks);
  engine->SetSearchLayers(params->poiLayers, params->ttiLayers);

  // 3. The map query providers; the traffic layer (6) and the map item layer (8) are on at once.
  engine->registry_ = std::make_unique<ComponentRegistry>(locks);
  // The registry lives on the heap under the engine, so the address given to the follower, render
  // host, position handler and routing manager stays the same after this function returns.
  ComponentRegistry& registry = *engine->registry_;
  // Both objects are of one class and are told apart by the id they report. The position handler
  // later looks one up as its overview layer and binds the block cache to it.
  Register(registry, new MapQueryProvider2(1));
  Register(registry, new MapQueryProvider2(0));
  Register(registry, new MapQueryProvider3());
  Register(registry, new MapQueryProvider1());
  Register(registry, new MapQueryProvider7(&engine->guidanceInfo_, locks));
  Register(registry, new MapQueryProvider5(params->poiLayers));
  auto* trafficLayer = new MapQueryProvider6(locks, params->ttiLayers);
  trafficLayer->SetGuidanceInfo(&engine->guidanceInfo_);
  Register(registry, trafficLayer);
  auto* itemLayer = new MapQueryProvider8(locks, params->poiLayers);
  Register(registry, itemLayer);
  // Switching a layer on takes two things, its id in activeIds and its own Activate call. Layers 6
  // and 8 get both here; for layers 1 and 2 ConnectProviders makes only the Activate call, and
  // their ids join the list in PositionHandler::Activate.
  registry.activeIds.Add(MapQueryProvider6::kId);
  trafficLayer->Activate();
  registry.activeIds.Add(MapQueryProvider8::kId);
  itemLayer->Activate();

  // 4.
  engine->guidanceInfo_.AddListener(&engine->requestNotices_);
  // The follower is wired in pieces as its partners come into being: the map file list in step 7,
  // the routing manager in step 20, the traffic watcher in step 21 and the dispatcher in step 24.
  engine->follower_.SetRegistry(&registry);
  engine->follower_.Init(locks);

  // 5.
  EngineStorage* routeService = storage->GetStorage(kStorageRouteService);
  // Null is acceptable for this one: the position handler then neither reads nor writes a trace.
  EngineStorage* positionTrace = storage->GetStorage(kStoragePositionTrace);
  EngineStorage* dumps = storage->GetStorage(kStorageDumps);
  EngineStorage* guidanceSettings = storage->GetStorage(kStorageGuidance);
  EngineStorage* traffic = storage->GetStorage(kStorageTraffic);

  // 6.
  engine->budgetLock_.reset(locks->CreateLock());
  // The engine owns the lock and the cache gets only the raw pointer, so the lock has to be made
  // first and outlive the cache.
  engine->memoryBudget_ = std::make_unique<MemoryBudgetCache>(params->memoryPool, engine->budgetLock_.get());
  engine->memoryBudget_->SetBudget(kMapBlockBudget);

  // 7.
  MapFileList* mapFileList = storage->GetMapFileList(0, &engine->mapFileSet_);
  engine->mapFileSetLock_.reset(locks->CreateLock());
  engine->mapFileSet_.Init(mapFileList, engine->mapFileSetLock_.get(), guidanceSettings);
  // Init supplies the list, lock and settings storage before Open. The info pointer taken in step
  // 8 is passed to routing, its request port and both resolvers, so opening must come before all
  // of them.
  engine->mapFileSet_.Open();
  engine->follower_.SetMapFileList(mapFileList);

  // 8.
  engine->mapReader_ = std::make_unique<MapFileReader>(&engine->mapFileSet_);
  engine->cacheMainLock_.reset(locks->CreateLock());
  engine->cacheReleaseLock_.reset(locks->CreateLock());
  engine->blockCache_ = std::make_unique<BlockCache>(engine->mapReader_.get(), engine->memoryBudget_.get(),
                                                     engine->cacheMainLock_.get(), engine->cacheReleaseLock_.get());
  engine->blockCache_->Init();
  BlockCache* cache = engine->blockCache_.get();
  const MapFilesInfo* mapFiles = engine->mapFileSet_.GetInfo();

  // 9.
  engine->renderHost_.SetServices(workers, locks, params->memoryPool, params->uiCalls, params->icons,
                                  params->roadIcons, params->poiLayers, params->ttiLayers, &registry);

  // 10. The position handler switches the overview and overlay layers (2 and 1) on.
  auto* handler = new PositionHandler();
  handler->SetEngineLock(params->engineLock);
  handler->SetTraceStorage(positionTrace);
  handler->SetRouteFollower(&engine->follower_);
  handler->SetBlockCache(cache);
  handler->SetMapFileSet(&engine->mapFileSet_);
  handler->SetRegistry(&registry);
  // Must follow the setters above: it reads the registry, file set and block cache at once.
  // Without the registry it returns before looking up any layer, and a cache set later would not
  // reach the overview layer.
  handler->ConnectProviders(locks);
  handler->SetDumpStorage(dumps);

  // 11.
  GuidanceInfoUpdater& updater = engine->updater_;
  updater.SetSettingsStore(guidanceSettings);
  engine->updaterLock_.reset(locks->CreateLock());
  updater.SetUpdateLock(engine->updaterLock_.get());
  updater.SetFollower(&engine->followerView_);
  updater.SetGuidanceInfo(&engine->guidanceInfo_);
  updater.SetTracker(&engine->tracker_);
  updater.SetTickSource(params->ticks);

  // 12. The position worker is made here and started last.
  PositionDispatcher& dispatcher = engine->dispatcher_;
  dispatcher.SetLock(params->engineLock);
  engine->dispatcherWorker_.reset(workers->CreateWorker(&dispatcher));
  // The worker runs the dispatcher and the dispatcher knows its worker. If the host made none,
  // null is passed here and step 26 skips the start.
  dispatcher.SetWorker(engine->dispatcherWorker_.get());
  dispatcher.AddHandler(new ZeroPositionFilter());
  dispatcher.AddHandler(new FixQualityFilter(kQualitySpeed, kQualityDistance));
  dispatcher.AddHandler(new StandstillFilter(kStandstillSeconds));
  dispatcher.AddHandler(new PositionJumpFilter(kJumpWindow, kJumpSpeed));

  // 13.
  engine->guidanceInfo_.lock = params->guidanceLock;

  // 14. The snapshot rules in the order they run.
  AnnouncementTracker* tracker = &engine->tracker_;
  updater.AddRule(new ArrowShapeRule());
  updater.AddRule(new RoundaboutHoldRule());
  updater.AddRule(new JunctionHoldRule());
  // This rule, the composer and the approach notice share the tracker that the updater also holds,
  // so what one records there is visible to the others.
  updater.AddRule(new JunctionNoticeRule(tracker));
  updater.AddRule(new AnnouncementComposerRule(tracker));
  updater.AddRule(new AnnouncementDistanceRule());
  updater.AddRule(new FollowUpNoticeRule());
  updater.AddRule(new ApproachFlagRule());
  updater.AddRule(new ApproachNoticeRule(tracker));
  updater.AddRule(new WaypointZoneNoticeRule());
  auto* speedWarning = new SpeedWarningRule();
  updater.AddRule(speedWarning);
  // The updater treats this rule like the rest; the extra typed pointer lets the engine reach it
  // for the speed warning calls.
  engine->speedWarning_ = speedWarning;
  updater.AddRule(new TrafficNoticeRule());

  // 15.
  auto* routingManager = new RoutingManager();
  // The manager is wired over several steps. Init waits until step 20, when the follower is set;
  // the traffic store comes only after that, because the hub holding it is made in step 21.
  routingManager->SetLockFactory(locks);
  routingManager->SetComponentRegistry(&registry);
  routingManager->SetStorage(dumps);
  routingManager->SetBlockCache(cache);
  routingManager->SetMapFiles(mapFiles);

  // 16.
  engine->resolver_ = std::make_unique<RoutePointResolver>();
  RoutePointResolver* resolver = engine->resolver_.get();
  // Joining here makes the resolver the first listener, although its map files and cache follow in
  // step 19. That works because the position worker is not running yet.
  dispatcher.AddListener(resolver);
  // The POI map item worker completes its items' addresses through the resolver's link search.
  engine->search_.SetResolver(resolver);

  // 17.
  routingManager->SetCalculationStorage(storage->GetStorage(kStorageRouting));
  routingManager->SetMemoryPool(params->memoryPool);
  routingManager->SetGuidanceInfo(&engine->guidanceInfo_);

  // 18. The one route request manager, kept in the route-job map (id 7).
  engine->routingPort_ = std::make_unique<RoutingManagerRequestPort>(routingManager, mapFiles);
  engine->resolverPort_ = std::make_unique<PointResolverRequestPort>(resolver);
  auto* requestManager = new RouteRequestManager();
  requestManager->SetKind(kRequestManagerKind);
  requestManager->Wire(&engine->guidanceInfo_, engine->routingPort_.get(), engine->resolverPort_.get(), routeService,
                       locks, params->engineLock);
  // Add files the manager under the id it reports at this moment; changing the id later would not
  // move the entry. The map does not own the job.
  engine->routeJobs_.Add(requestManager);
  engine->requestManager_ = requestManager;
  requestManager->searchInputs = &SearchInputFactory::Instance();
  SearchInputFactory::Instance().SetLockFactory(locks);
  requestManager->OnRoutingStatus();

  // 19. The resolver registers with the search input while it exists.
  resolver->SetMapFiles(mapFiles);
  resolver->SetBlockCache(cache);
  resolver->SetResolverSlot(&SearchInputFactory::Instance());
  resolver->SetSearchJobFactory(&DestinationSearchJobs::Instance());
  // Init comes after the map files, cache, slot and search jobs are set, so the resolver has them
  // before it is given workers.
  resolver->Init(workers, locks);

  // 20.
  routingManager->SetRouteFollower(&engine->follower_);
  routingManager->Init(workers);
  engine->components_.push_back(routingManager);
  dispatcher.AddListener(routingManager);
  // Closes the circle: the manager was given the follower before its Init, and the follower now
  // gets the initialised manager.
  engine->follower_.AttachRoutingManager(routingManager);

  // 21. Traffic: the hub hands its store to the snapshot, whose lock guards the store.
  engine->hub_ = std::make_unique<TrafficInfoHub>();
  TrafficInfoHub* hub = engine->hub_.get();
  engine->trafficFeed_ = std::make_unique<GuidanceTrafficFeed>(&engine->guidanceInfo_);
  hub->Attach(engine->trafficFeed_.get());
  engine->sourceManager_ = std::make_unique<TrafficSourceManager>(hub, traffic);
  // This is the same lock object as the snapshot's. With a different one, a reader of the snapshot
  // and a writer of traffic messages could touch the store at the same time.
  hub->store.SetLockable(params->guidanceLock);
  engine->guidanceInfo_.SetTrafficStore(&hub->store, 0);
  engine->expiry_ = std::make_unique<TrafficMessageExpiry>(engine->sourceManager_.get(), &engine->guidanceInfo_);
  // Follower and watcher refer to each other; the follower gets its side at the end of the step,
  // once the watcher is attached to the snapshot.
  engine->routeWatcher_ = std::make_unique<TrafficRouteWatcher>(hub, &engine->follower_, params->uiCalls);
  engine->routeWatcher_->Attach(&engine->guidanceInfo_);
  engine->onRouteCheck_ = std::make_unique<TrafficOnRouteCheck>(params->uiCalls);
  engine->onRouteCheck_->Attach(&engine->guidanceInfo_);
  hub->store.onRouteCheck = engine->onRouteCheck_.get();
  engine->follower_.SetTrafficWatcher(engine->routeWatcher_.get());
  // Route calculations read the store through the routing manager.
  routingManager->SetTrafficStore(&hub->store);

  // 22.
  engine->tmcResolver_ = std::make_unique<TmcLocationResolver>(mapFiles, locks, cache);
  // The resolver is its own worker's task. It received map files, locks and cache in its
  // constructor, so it has them before Start, and it is running before the sources that use it
  // exist.
  engine->tmcResolver_->SetWorker(workers->CreateWorker(engine->tmcResolver_.get()));
  engine->tmcResolver_->Start();

  // 23. The traffic sources: online, TMC, segment.
  TrafficSourceManager* manager = engine->sourceManager_.get();
  OnlineTrafficSourceSetup online;
  online.sourceId = OnlineTrafficSource::kSourceId;
  online.compatibleMask = OnlineTrafficSource::kCompatibleMask;
  online.manager = manager;
  online.resolver = engine->tmcResolver_.get();
  online.eventTypes = params->ttiLayers;
  online.serverHost = OnlineTrafficSource::kDefaultServerHost;
  online.serverPath = OnlineTrafficSource::kServerPath;
  online.serverPort = OnlineTrafficSource::kServerPort;
  online.lockFactory = locks;
  online.storage = traffic;
  online.xmlParser = params->xmlParser;
  online.decompressor = params->decompressor;
  online.mode = 1;
  // The setup block is a local variable, so the source has to copy what it needs and must not keep
  // a reference to it.
  auto* onlineSource = new OnlineTrafficSource(online);
  onlineSource->SetEngineLock(params->engineLock);
  onlineSource->SetStoreLock(params->guidanceLock);
  onlineSource->SetOnlineService(params->onlineService);
  onlineSource->SetFreeMemory(params->freeMemory);
  onlineSource->SetLanguage(params->language);
  manager->AddSource(onlineSource);
  // The order of this list is the order in which source ids are reported to the host; inserting a
  // source in between shifts the later positions.
  engine->trafficSources_.push_back(onlineSource);
  // Step 18 wired the request manager with the routing and resolver ports only; this third port
  // could not exist before the online source.
  engine->onlinePort_ = std::make_unique<OnlineServiceRequestPort>(onlineSource->GetRequestInterface());

  auto* tmcSource = new TmcTrafficSource(TmcTrafficSource::kSourceId, TmcTrafficSource::kCompatibleMask, manager,
                                         engine->tmcResolver_.get(), params->ttiLayers, locks, traffic);
  manager->AddSource(tmcSource);
  engine->trafficSources_.push_back(tmcSource);

  auto* segmentSource =
      new SegmentTrafficSource(SegmentTrafficSource::kSourceId, SegmentTrafficSource::kCompatibleMask, manager, locks);
  engine->routeLinks_ = std::make_unique<RoutingSegmentResolver>(&engine->follower_);
  // The position handler doubles as a resolver here, so it must outlive the segment source, as
  // must the route link resolver.
  segmentSource->AddResolver(handler);
  segmentSource->AddResolver(engine->routeLinks_.get());
  manager->AddSource(segmentSource);
  engine->trafficSources_.push_back(segmentSource);

  // 24.
  engine->follower_.SetDispatcher(&dispatcher);
  engine->components_.push_back(handler);
  // Runs after the settings store is set and the rules are added, and before the updater can
  // receive a position.
  updater.LoadSettings();

  // 25. Listeners run in the order resolver, routing manager, position handler, guidance updater.
  dispatcher.AddListener(handler);
  // Being last, the updater sees a position after the routing manager and position handler have
  // dealt with it.
  dispatcher.AddListener(&updater);
  handler->SetDispatcher(&dispatcher);

  // 26. (A host that could not make the worker leaves the engine without position updates.)
  if (engine->dispatcherWorker_) {
    engine->dispatcherWorker_->SetPriority(kDispatcherPriority);
    // From here on another thread may call the filters and listeners, so whatever they touch must
    // be wired above this line.
    engine->dispatcherWorker_->Start();
  }

  // 27.
  return engine;
}

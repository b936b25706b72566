// The engine made by CreateNavEngine on the program's host services: what creation builds and
// wires, the operations of the engine interface, and a tear-down that gives back everything once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <typeinfo>
#include <vector>

#include "app/PositionRecord.h"
#include "engine/ComponentRegistry.h"
#include "engine/MapQueryProvider.h"
#include "engine/PositionFilter.h"
#include "engine/ScopedLock.h"
#include "engine/layers/MapQueryProvider8.h"
#include "navengine/NavEngine.h"
#include "navengine/NavEngineFactory.h"
#include "navengine/ObjectIdMap.h"
#include "navengine/PositionHandler.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "routing/DestinationRecord.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/SearchInputFactory.h"
#include "support/EngineOnHost.h"
#include "support/RequestStatus.h"
#include "support/MapServerFixture.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/SegmentResolver.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

// Builds a whole engine through EngineOnHost and judges it from outside, by its interface and
// public members. Most tests use a fixture with the town map, its own engine and the host's
// position feed aimed at the engine's dispatcher. Work done on engine threads is awaited by
// polling, and data those threads write is read under the lock that goes with it. The tests
// outside the fixture hold their own host, because they need a refused creation, an explicit
// Destroy or a host without maps. This one removes one service at a time and expects null.
TEST(NavEngineCreationTest, AMissingRequiredServiceMakesNoEngineAndNothingElse) {
  struct Case {
    const char* service;
    void (*clear)(NavEngineParams&);
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case. Each
  // clears a single service, which ties a refusal to that service.
  const Case cases[] = {
      {"storage", [](NavEngineParams& p) { p.storage = nullptr; }},
      {"engineLock", [](NavEngineParams& p) { p.engineLock = nullptr; }},
      {"guidanceLock", [](NavEngineParams& p) { p.guidanceLock = nullptr; }},
      {"memoryPool", [](NavEngineParams& p) { p.memoryPool = nullptr; }},
      {"lockFactory", [](NavEngineParams& p) { p.lockFactory = nullptr; }},
      {"workerFactory", [](NavEngineParams& p) { p.workerFactory = nullptr; }},
      {"ticks", [](NavEngineParams& p) { p.ticks = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    // A new host for each case, so that a cleared service does not carry over and both counters
    // start afresh.
    EngineOnHost h;
    // The parameters must be valid before the clearing, or a null engine could be due to some
    // other gap.
    ASSERT_TRUE(h.params.Validate());
    c.clear(h.params);
    EXPECT_EQ(h.Create(), nullptr);
    // With nothing made, a refused creation leaves its caller nothing to give back.
    EXPECT_EQ(h.locks->Made(), 0);
    EXPECT_EQ(h.workers->Made(), 0);
  }
  EXPECT_EQ(CreateNavEngine(nullptr), nullptr);
}

class NavEngineTest : public ::testing::Test {
 protected:
  // The town map goes to the host before Create runs, so creation already finds usable map files.
  NavEngineTest() : h(TownMap::Build()) {
    engine = h.Create();
    // A fatal assertion returns a value from the function it stands in and does not compile in a
    // constructor, hence EXPECT here.
    EXPECT_NE(engine, nullptr);
    h.host->GetPositionFeed().SetTarget(engine->GetPositionDispatcher());
  }
  // This body runs before the member h is destroyed, so the feed no longer points at the
  // dispatcher while the host goes down.
  ~NavEngineTest() override { h.host->GetPositionFeed().SetTarget(nullptr); }

  EngineOnHost h;
  NavEngine* engine = nullptr;
};

TEST_F(NavEngineTest, CreationRegistersTheEightMapLayersAndSwitchesOnTheTrafficAndItemLayersFirst) {
  ComponentRegistry* registry = engine->GetComponentRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->GetCount(), 8);
  // Ids start at 1, and the id a layer is registered under must be the one it reports itself.
  for (std::uint32_t id = 1; id <= 8; ++id) {
    SCOPED_TRACE(id);
    MapQueryProvider* provider = registry->Find(id);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetId(), id);
  }
  // 6 and 8 are switched on by creation itself; the route follower and the routing manager list
  // their layers (7, then 3 to 5) after them.
  ASSERT_GE(registry->activeIds.GetSize(), 2);
  EXPECT_EQ(registry->activeIds[0], 6);
  EXPECT_EQ(registry->activeIds[1], 8);
  // Idle is what a layer shows once it is switched on; a layer that has been switched off shows
  // kStateOff.
  EXPECT_EQ(registry->Find(6)->GetState(), MapQueryProvider::kStateIdle);
  EXPECT_EQ(registry->Find(8)->GetState(), MapQueryProvider::kStateIdle);

  // The cast shows that id 8 holds the concrete layer and gives access to its editor, which is
  // what the engine hands out instead of the layer.
  auto* items = dynamic_cast<MapQueryProvider8*>(registry->Find(8));
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(engine->GetProvider8Interface(), items->GetEditor());
}

TEST_F(NavEngineTest, CreationWiresTheComponentsTheInterfaceHandsOut) {
  EXPECT_EQ(engine->GetSelf(), engine);
  EXPECT_EQ(engine->GetNothing(), nullptr);
  EXPECT_EQ(engine->GetNothing2(), nullptr);
  // Initialize answers with the guidance info itself, so both calls lead to one object.
  EXPECT_EQ(engine->Initialize(), engine->GetGuidanceInfo());
  // The info borrows the host's guidance lock, so whoever locks through info->lock excludes the
  // holders of the host's lock too.
  EXPECT_EQ(engine->GetGuidanceInfo()->lock, &h.host->GetGuidanceLock());

  // The one request manager is route job 7.
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  ASSERT_NE(requests, nullptr);
  EXPECT_EQ(requests->GetId(), 7);
  EXPECT_EQ(requests->GetKind(), 4);
  EXPECT_EQ(engine->GetRouteJob(7), requests);
  // A number that no job carries answers null.
  EXPECT_EQ(engine->GetRouteJob(3), nullptr);
  // Job 0 takes the on-board map choice; it is no route request, so the collected jobs (below)
  // hold the request manager alone.
  ASSERT_NE(engine->GetRouteJob(0), nullptr);
  EXPECT_EQ(engine->GetRouteJob(0)->GetId(), 0);
  EXPECT_EQ(dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(0)), nullptr);
  // The process-wide search input factory comes from the request manager with the engine's locks.
  SearchInputFactory::Instance().SetLockFactory(nullptr);
  EXPECT_EQ(requests->GetSearchInputFactory(), &SearchInputFactory::Instance());
  // The lock factory was set to null just before the call above, so the one found here was put in
  // by GetSearchInputFactory and is not left over from an earlier engine in the process.
  EXPECT_EQ(SearchInputFactory::Instance().GetLockFactory(), requests->lockFactory);
  // Without this, two null pointers would satisfy the comparison above.
  EXPECT_NE(requests->lockFactory, nullptr);

  // Components: routing manager, then position handler.
  ASSERT_EQ(engine->GetComponents().size(), 2u);
  EXPECT_EQ(engine->GetComponents()[0]->GetKind(), EngineComponent::kRoutingManager);
  EXPECT_EQ(engine->GetComponents()[1]->GetKind(), EngineComponent::kPositionHandler);

  // The segment source asks the position handler (which knows no segment) and then the routing
  // manager's resolver.
  ASSERT_EQ(engine->GetTrafficSources().size(), 3u);
  // The sources stand in the order online, TMC, segment; the checks below rely on these indexes.
  auto* segments = dynamic_cast<SegmentTrafficSource*>(engine->GetTrafficSources()[2]);
  ASSERT_NE(segments, nullptr);
  ASSERT_EQ(segments->GetResolvers().size(), 2u);
  auto* handler = dynamic_cast<PositionHandler*>(engine->GetComponents()[1]);
  // The handler is both a component and a segment resolver, and its address may differ between the
  // two bases. The cast makes both sides the same pointer type.
  EXPECT_EQ(segments->GetResolvers()[0], static_cast<SegmentResolver*>(handler));
  IdList links;
  MapPoint a, b, c;
  std::uint32_t length = 0;
  std::uint32_t block = 0;
  EXPECT_FALSE(segments->GetResolvers()[0]->Resolve(100, nullptr, &links, &a, &b, &c, &length));
  EXPECT_FALSE(segments->GetResolvers()[0]->BlockOfLink(0x12345678u, &block));
  // The block follows from the link id alone, so it is found without a route, whereas Resolve
  // below needs one.
  EXPECT_TRUE(segments->GetResolvers()[1]->BlockOfLink(0x12345678u, &block));
  // The shift drops the low byte and leaves 0x123456. The mask then clears bits 19 and 20: 0x12 &
  // 0xE7 is 0x02, so the block is 0x023456.
  EXPECT_EQ(block, (0x12345678u >> 8) & 0xE7FFFFu);
  // No route yet: the routing manager's resolver finds nothing.
  EXPECT_FALSE(segments->GetResolvers()[1]->Resolve(100, nullptr, &links, &a, &b, &c, &length));

  // Of the three sources only the TMC and the segment source stay registered: the TMC source
  // displaced the online source.
  TrafficSourceManager* manager = engine->GetTrafficSourceManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetSourceCount(), 2);
  EXPECT_FALSE(manager->HasSource(engine->GetTrafficSources()[0]));
  EXPECT_TRUE(manager->HasSource(engine->GetTrafficSources()[1]));
  EXPECT_TRUE(manager->HasSource(segments));
  // The displaced source stays in the engine's own list and is merely inactive; the flag agrees
  // with the registration checked above.
  EXPECT_EQ(engine->GetTrafficSources()[0]->active, 0);
  EXPECT_EQ(engine->GetTrafficSources()[1]->active, 1);
  EXPECT_EQ(segments->active, 1);

  IntArray ids;
  // The answer is 3 while the manager holds 2 sources, so the ids are not limited to the
  // registered ones.
  EXPECT_EQ(engine->GetTrafficSourceIds(&ids), 3);
  ASSERT_EQ(ids.GetSize(), 3);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 32);
  EXPECT_EQ(ids[2], 64);

  // The holder keeps addresses of the engine, its follower and its block cache, so it is of use
  // only as long as the engine lives.
  SearchServiceHolder* search = engine->GetSearchService();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->engine, engine);
  EXPECT_EQ(search->routeFollower, &engine->GetFollower());
  EXPECT_EQ(search->blockCache, engine->GetBlockCache());
  EXPECT_NE(engine->GetTrafficMessageExpiry(), nullptr);
  EXPECT_TRUE(engine->GetMapFileSet().GetInfo()->IsUsable());
  // Map renderers of types 1 and 2 come from the render host; null is no renderer.
  MapRenderApi* renderer = engine->CreateMapRenderer(1, nullptr);
  EXPECT_NE(renderer, nullptr);
  // The second argument is the same as for type 1, so it is the type that decides.
  EXPECT_EQ(engine->CreateMapRenderer(5, nullptr), nullptr);
  EXPECT_EQ(engine->DestroyMapRenderer(renderer), 1);
  EXPECT_EQ(engine->DestroyMapRenderer(nullptr), 0);
  // The position worker runs.
  EXPECT_EQ(h.workers->Started(), h.workers->Made());
}

TEST_F(NavEngineTest, FixesPassTheFiltersInOrderAndReachTheListenersInOrder) {
  PositionDispatcher* dispatcher = engine->GetPositionDispatcher();
  const std::vector<PositionFilter*>& filters = dispatcher->GetHandlers();
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_NE(dynamic_cast<ZeroPositionFilter*>(filters[0]), nullptr);
  auto* quality = dynamic_cast<FixQualityFilter*>(filters[1]);
  ASSERT_NE(quality, nullptr);
  // The test sets neither limit, so both values come from creation, and a change there shows up
  // here.
  EXPECT_EQ(quality->GetSpeedLimit(), 8);
  EXPECT_EQ(quality->GetDistanceLimit(), 30);
  EXPECT_NE(dynamic_cast<StandstillFilter*>(filters[2]), nullptr);
  EXPECT_NE(dynamic_cast<PositionJumpFilter*>(filters[3]), nullptr);

  const std::vector<PositionSampleListener*>& listeners = dispatcher->GetListeners();
  // The pointers convert to the common listener base before they are compared. Comparing whole
  // vectors covers order and number together, so an extra listener fails as well.
  const std::vector<PositionSampleListener*> expected = {
      engine->GetRoutePointResolver(), engine->GetRoutingManager(), engine->GetPositionHandler(),
      &engine->GetUpdater()};
  EXPECT_EQ(listeners, expected);

  // A fix from the host's position feed reaches them on the position worker (away from the null
  // island, which the first filter drops as a receiver's placeholder).
  PositionRecord record;
  // The record has to get through all four filters, so each value is set along with its valid flag
  // and the status is that of a valid fix.
  record.latitude = 53.557;
  record.latitudeValid = 1;
  record.longitude = 13.261;
  record.longitudeValid = 1;
  record.speed = 30;
  record.speedValid = 1;
  record.course = 90;
  record.courseValid = 1;
  record.satellites = 8;
  record.satellitesValid = 1;
  record.fixStatus = PositionRecord::kValidFix;
  h.host->GetPositionFeed().OnPosition(record);
  std::vector<MapPoint> last;
  // Delivery happens on another thread, so each listener's effect is awaited separately instead of
  // being read straight after OnPosition.
  EXPECT_TRUE(WaitUntil([&] { return engine->GetRoutingManager()->GetLastPositions(last); }));
  EXPECT_TRUE(WaitUntil([&] {
    // The lock lives inside the lambda and is released after each look, so the worker can take it
    // between two polls.
    ScopedLock hold(&h.host->GetSharedLock());
    return engine->GetPositionHandler()->trace.count > 0;
  }));
  EXPECT_TRUE(WaitUntil([&] {
    ScopedLock hold(engine->GetGuidanceInfo()->lock);
    // Zero stands for not yet written, which works because the fix lies at latitude 53.557.
    return engine->GetGuidanceInfo()->position.latitude != 0.0;
  }));
}

TEST_F(NavEngineTest, BindingTrafficSourcesGivesTheTmcInputAndTheOnlineServiceOnce) {
  EXPECT_EQ(engine->GetTmcInput(), nullptr);
  // The argument selects what is bound: true produces the TMC input and leaves the request manager
  // without a service, false gives it the online service.
  EXPECT_EQ(engine->BindTrafficSources(true), 1);
  ASSERT_NE(engine->GetTmcInput(), nullptr);

  RouteRequestManager* requests = engine->GetRouteRequestManager();
  EXPECT_EQ(requests->onlineService, nullptr);
  EXPECT_EQ(engine->BindTrafficSources(false), 1);
  // Kept so that the engine's own service can be put back at the end.
  OnlineRouteService* bound = requests->onlineService;
  ASSERT_NE(bound, nullptr);

  // A job that has a service keeps it.
  class OtherService : public OnlineRouteService {
   public:
    // These overrides do nothing, since the test only compares the object's address and starts no
    // request on it.
    void SetListener(RouteRequestManager*) override {}
    void Start(std::int32_t) override {}
    void Cancel() override {}
    void PrepareRetry() override {}
    bool NeedsConfirmation() override { return false; }
    bool NeedsServiceConfirmation() override { return false; }
    bool GetLastAnswerTime(std::uint32_t&) override { return false; }
  } other;
  requests->onlineService = &other;
  EXPECT_EQ(engine->BindTrafficSources(false), 1);
  EXPECT_EQ(requests->onlineService, &other);
  // The local object ends with the test body, before the fixture takes the engine down, so the
  // manager must not keep pointing at it.
  requests->onlineService = bound;
}

TEST_F(NavEngineTest, AnOnlineRequestWithoutNetworkEndsAsAFailedServiceRequest) {
  // The unconfigured service's name resolves nowhere: the request waits for its go-ahead, then
  // ends as failed once the connection cannot be made.
  engine->BindTrafficSources(false);
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  RouteOptions options;
  ASSERT_TRUE(requests->StartServiceRequest(options, 2, 0));
  // Read without waiting: the running state and the confirmation step are in place when
  // StartServiceRequest returns.
  EXPECT_EQ(StatusOf(engine).state, RouteRequestManager::kRunning);
  EXPECT_EQ(StatusOf(engine).code, RouteRequestManager::kConfirm);
  requests->ContinueRequest();
  // At most 3000 sleeps of 10 ms, about 30 seconds. A request that never ends then fails the
  // checks below instead of hanging the test.
  for (int i = 0; i < 3000 && StatusOf(engine).state == RouteRequestManager::kRunning; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One snapshot, so that the three values compared belong together.
  const StatusView status = StatusOf(engine);
  EXPECT_EQ(status.state, RouteRequestManager::kFailed);
  EXPECT_EQ(status.code, RouteRequestManager::kServiceFinished);
  EXPECT_EQ(status.resultCode, RouteRequestManager::kServiceFailure);
  // The source counted a request, so the failure comes from an attempt and not from a refusal
  // beforehand.
  EXPECT_EQ(engine->GetOnlineSource()->GetRequestCount(), 1);
  // A request that has ended must also be taken out of the guidance info, or it would still pass
  // for the active one.
  EXPECT_EQ(engine->GetGuidanceInfo()->activeRequest, nullptr);
}

TEST_F(NavEngineTest, SpeedWarningAndAnnouncementOperationsReachTheirRules) {
  SpeedWarningRule* rule = engine->GetSpeedWarningRule();
  ASSERT_NE(rule, nullptr);
  // On from the start: enabling again answers 1 and changes nothing.
  EXPECT_EQ(engine->EnableSpeedWarning(true), 1);
  // A real change answers 0, and so does a call without a rule further down. The return value
  // cannot tell them apart, so the rule itself is asked.
  EXPECT_EQ(engine->EnableSpeedWarning(false), 0);
  EXPECT_FALSE(rule->IsEnabled());
  EXPECT_EQ(engine->EnableSpeedWarning(true), 0);
  EXPECT_TRUE(rule->IsEnabled());
  engine->SetSpeedWarningTolerance(10);
  engine->SetSpeedWarningToleranceUnit(SpeedWarningRule::kMilesPerHour);

  // Without the rule the operations answer 0 and change nothing.
  engine->SetSpeedWarningRule(nullptr);
  EXPECT_EQ(engine->EnableSpeedWarning(false), 0);
  engine->SetSpeedWarningTolerance(20);
  engine->SetSpeedWarningRule(rule);
  // The switch-off was sent while no rule was set, so it must not show once the rule is back.
  EXPECT_TRUE(rule->IsEnabled());

  EXPECT_FALSE(engine->GetTracker().IsRepeatRequested());
  engine->RepeatLastAnnouncement();
  EXPECT_TRUE(engine->GetTracker().IsRepeatRequested());
}

TEST_F(NavEngineTest, StoppedModeAndSuspensionGoToTheGuidanceUpdater) {
  EXPECT_FALSE(engine->IsStoppedMode());
  engine->EnterStoppedMode();
  EXPECT_TRUE(engine->IsStoppedMode());
  std::uint32_t stored = 0;
  // Stopped mode is also written to the host's settings. The variable starts at 0, so a 1 can only
  // have been read from there.
  EXPECT_TRUE(h.settings.Number(u"Wendra_Guidance", u"StoppedMode", stored));
  EXPECT_EQ(stored, 1u);
  engine->LeaveStoppedMode();
  EXPECT_FALSE(engine->IsStoppedMode());

  engine->SuspendGuidanceUpdates();
  EXPECT_TRUE(engine->GetUpdater().IsSuspended());
  engine->ResumeGuidanceUpdates();
  EXPECT_FALSE(engine->GetUpdater().IsSuspended());

  engine->SetGuidanceActive(true);
  EXPECT_EQ(engine->GetFollower().guidanceActive, 1);
  engine->SetGuidanceActive(false);
  EXPECT_EQ(engine->GetFollower().guidanceActive, 0);
  // There is no value to compare: the check is that the wait returns at all.
  engine->WaitForRouteFollower();
}

TEST_F(NavEngineTest, CollectingRouteJobsHonoursTheCollectFlag) {
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  struct Case {
    bool collectFlag;
    bool flag;
    int expected;
  };
  // Only a cleared collect flag together with a true argument leaves the job out. In other words,
  // a job is taken if its flag is set or the caller passes false.
  const Case cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 0}, {false, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collect " << c.collectFlag << " flag " << c.flag);
    requests->SetCollect(c.collectFlag);
    // A new map for each case, or a job collected earlier would still be counted.
    ObjectIdMap out;
    engine->CollectRouteJobs(c.flag, &out);
    EXPECT_EQ(out.GetCount(), c.expected);
    if (c.expected == 1) {
      EXPECT_EQ(out.Lookup(7), requests);
    }
    // 4 is what GetKind answers for the manager. The map is keyed by the job's id, 7, so nothing
    // may be found under the kind.
    EXPECT_EQ(out.Lookup(4), nullptr);
  }
  requests->SetCollect(true);
}

TEST_F(NavEngineTest, ASingleDestinationIsResolvedOnTheMapWithoutARoute) {
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  ASSERT_TRUE(requests->SetDestination(DestinationAt(200, 520)));
  // The search runs in the background; leaving kRunning ends the wait whatever the outcome, and
  // the outcome is judged afterwards.
  ASSERT_TRUE(WaitUntil([&] { return StatusOf(engine).state != RouteRequestManager::kRunning; }));
  const StatusView status = StatusOf(engine);
  // A unique place and a list of candidates both count as resolved.
  EXPECT_TRUE(status.state == RouteRequestManager::kFound || status.state == RouteRequestManager::kCandidates)
      << status;
  EXPECT_EQ(status.code, RouteRequestManager::kNoStep);
  EXPECT_EQ(engine->GetGuidanceInfo()->activeRequest, nullptr);
}

TEST(NavEngineTearDownTest, TearDownGivesBackEveryLockAndWorkerOnce) {
  EngineOnHost h(TownMap::Build());
  NavEngine* engine = h.Create();
  ASSERT_NE(engine, nullptr);
  // Counted before the destination is set and compared after Destroy, so a lock made in between
  // would make the totals differ and fail the test.
  const int locks = h.locks->Made();
  const int workers = h.workers->Made();
  // The lower bounds make sure the counters really count; otherwise 0 made and 0 destroyed would
  // pass.
  EXPECT_GT(locks, 10);
  EXPECT_GE(workers, 3);  // position worker, resolver, TMC resolver, map-data servers
  // A destination in flight when the engine goes.
  engine->GetRouteRequestManager()->SetDestination(DestinationAt(200, 520));
  // The request may still be running here, so the tear-down itself has to bring it to an end.
  h.Destroy();
  EXPECT_EQ(h.locks->Destroyed(), locks);
  EXPECT_EQ(h.workers->Destroyed(), workers);
  // Each worker must have been stopped before it was given back.
  EXPECT_EQ(h.workers->DestroyedRunning(), 0);
}

TEST(NavEngineTearDownTest, AnEngineWithoutMapFilesComesUpAndGoesDownAlike) {
  // No map is handed to the host, in contrast to the fixture.
  EngineOnHost h;
  NavEngine* engine = h.Create();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(engine->GetMapFileSet().GetInfo()->IsUsable());
  const StatusView status = StatusOf(engine);
  // No request has been made, so it is creation that records the failure, with the unopened maps
  // as its result.
  EXPECT_EQ(status.state, RouteRequestManager::kFailed);
  EXPECT_EQ(status.resultCode, RouteRequestManager::kMapsNotOpened);
  const int locks = h.locks->Made();
  h.Destroy();
  // The missing maps must not change the balance: as many locks are given back as were made.
  EXPECT_EQ(h.locks->Destroyed(), locks);
}

}  // namespace

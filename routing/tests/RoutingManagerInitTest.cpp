// The routing manager's own set-up: Init makes a working route calculator, calculation service and
// guidance controller on a drawn map, switches the route map layers on (tolerating absent ones),
// and Shutdown takes everything down again.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "guidance/controller/GuidanceController.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/calc/RouteCalculationService.h"
#include "routing/calc/RouteCalculator.h"
#include "support/ManagerOnGrid.h"

namespace {

// A requester of one calculation, answered on the service's threads.
class WaitingRequester : public RouteCalcPointSource, public RouteCalcProgressListener, public RouteCalcResultListener {
 public:
  bool GetStartPoints(RoutePointsHolder* holder) override {
    holder->positions = {start};
    return true;
  }
  bool GetStartLink(std::uint32_t* link) override {
    *link = startLink;
    return true;
  }
  void OnProgress(int) override {}
  void OnRouteCalculated(int status, RouteTraceRegistry* route) override {
    std::lock_guard<std::mutex> guard(mutex);
    results.emplace_back(status, route);
    cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return !results.empty(); });
  }

  MapPoint start;
  std::uint32_t startLink = 0;
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int, RouteTraceRegistry*>> results;
};

class RoutingManagerInitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(town.Build()) << town.map.Error(); }
  void TearDown() override { manager.Shutdown(); }

  // Asks the manager's service for a route from (500,0) on the bottom road to the middle of the
  // road (4,4)-(5,4); the target lives as long as the test.
  bool RequestToTheMiddle(WaitingRequester& requester, int* id) {
    requester.start = MapPoint(500, 0);
    requester.startLink = town.Link(town.grid.H(0, 0));
    target = {50, 2, town.Link(town.grid.H(4, 4))};
    return manager.GetCalculationService()->RequestRoute(0, requester.start, MapPoint(4500, 4000), 4, {targets, 1},
                                                         nullptr, &requester, &requester, &requester, id);
  }

  ManagerOnGrid town;
  RoutingManager manager;
  WaypointLinkEntry target{};
  const WaypointLinkEntry* targets[1] = {&target};
};

TEST_F(RoutingManagerInitTest, InitMakesAWorkingCalculatorServiceAndController) {
  town.RegisterLayers();
  town.Wire(manager);
  ASSERT_TRUE(manager.Init(&town.workers));
  ASSERT_NE(manager.GetCalculator(), nullptr);
  ASSERT_NE(manager.GetCalculationService(), nullptr);
  ASSERT_NE(manager.GetGuidanceController(), nullptr);
  EXPECT_NE(manager.GetGuidanceController()->GetMapServer(), nullptr) << "the controller reads the map";

  // A calculation through the manager's service.
  WaitingRequester requester;
  int id = 0;
  ASSERT_TRUE(RequestToTheMiddle(requester, &id));
  ASSERT_TRUE(requester.Wait());
  ASSERT_EQ(requester.results.size(), 1u);
  EXPECT_EQ(requester.results[0].first, 0);
  RouteTraceRegistry* route = requester.results[0].second;
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->startLink, requester.startLink);
  manager.GetCalculationService()->DiscardRoute(route);
}

// A requester whose first progress report holds the calculator's worker until it is let go.
class HeldProgressRequester : public WaitingRequester {
 public:
  void OnProgress(int) override {
    std::unique_lock<std::mutex> lock(mutex);
    ++progressCalls;
    cv.notify_all();
    if (progressCalls == 1) cv.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
  }
  bool WaitForProgress() {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return progressCalls > 0; });
  }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex);
    released = true;
    cv.notify_all();
  }

  int progressCalls = 0;
  bool released = false;
};

// A route leg cancels silently before it goes, sometimes after a cancel of its own is already on
// its way; the service calls its listeners with its lock left, so the leg's owner deletes it only
// once the service is seen handing nothing to anybody.
TEST_F(RoutingManagerInitTest, ASilentCancelForgetsTheRequesterAndTheServiceTellsWhileItCallsOne) {
  town.Wire(manager);
  ASSERT_TRUE(manager.Init(&town.workers));
  RouteCalculationService* service = manager.GetCalculationService();
  EXPECT_FALSE(service->IsDelivering());

  HeldProgressRequester requester;
  int id = 0;
  ASSERT_TRUE(RequestToTheMiddle(requester, &id));
  ASSERT_TRUE(requester.WaitForProgress());
  EXPECT_TRUE(service->IsDelivering()) << "the first progress report is still being made";

  // A cancel on its way, then the silent one of a requester about to go.
  EXPECT_TRUE(service->Cancel(id, false));
  service->Cancel(id, true);
  requester.Release();

  // The service works one request at a time: once a later one is answered, the cancelled one ended.
  WaitingRequester next;
  next.start = requester.start;
  next.startLink = requester.startLink;
  int nextId = 0;
  ASSERT_TRUE(service->RequestRoute(0, next.start, MapPoint(4500, 4000), 4, {targets, 1}, nullptr, &next, &next, &next,
                                    &nextId));
  ASSERT_TRUE(next.Wait());
  ASSERT_EQ(next.results.size(), 1u);
  EXPECT_EQ(next.results[0].first, 0);
  service->DiscardRoute(next.results[0].second);
  std::lock_guard<std::mutex> guard(requester.mutex);
  EXPECT_TRUE(requester.results.empty()) << "no result reaches a requester that cancelled silently";
  EXPECT_EQ(requester.progressCalls, 1);
}

TEST_F(RoutingManagerInitTest, TheRouteMapLayersAreSwitchedOnAndOffWithTheManager) {
  town.RegisterLayers();
  town.Wire(manager);
  ASSERT_TRUE(manager.Init(&town.workers));
  MapQueryProvider* layers[] = {&town.layer3, &town.layer4, &town.layer5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(manager.GetProvider(i), layers[i]);
    EXPECT_EQ(layers[i]->GetState(), MapQueryProvider::kStateIdle) << "activated by Init";
  }
  EXPECT_FALSE(manager.IsActive());
  EXPECT_EQ(town.registry.activeIds.GetSize(), 0);

  manager.Activate();
  EXPECT_TRUE(manager.IsActive());
  ASSERT_EQ(town.registry.activeIds.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(town.registry.activeIds[i], RoutingManager::kProviderIds[i]);
  town.registry.activeIds.Add(8);
  manager.Deactivate();
  EXPECT_FALSE(manager.IsActive());
  ASSERT_EQ(town.registry.activeIds.GetSize(), 1) << "only the manager's ids go";
  EXPECT_EQ(town.registry.activeIds[0], 8u);

  manager.Activate();
  manager.Shutdown();
  EXPECT_EQ(town.registry.activeIds.GetSize(), 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layers[i]->GetState(), MapQueryProvider::kStateOff);
    EXPECT_EQ(manager.GetProvider(i), nullptr);
  }
  EXPECT_EQ(manager.GetCalculator(), nullptr);
  EXPECT_EQ(manager.GetCalculationService(), nullptr);
  EXPECT_EQ(manager.GetGuidanceController(), nullptr);
  manager.Shutdown();  // a second time does nothing
}

TEST_F(RoutingManagerInitTest, AbsentLayersAreSkipped) {
  // Only the route layer is there; an engine without a registry has none.
  town.registry.SetAt(town.layer3.GetId(), &town.layer3);
  town.Wire(manager);
  ASSERT_TRUE(manager.Init(&town.workers));
  EXPECT_EQ(manager.GetProvider(0), &town.layer3);
  EXPECT_EQ(manager.GetProvider(1), nullptr);
  EXPECT_EQ(manager.GetProvider(2), nullptr);
  manager.Activate();
  ASSERT_EQ(town.registry.activeIds.GetSize(), 1);
  EXPECT_EQ(town.registry.activeIds[0], 3u);
  manager.Shutdown();

  RoutingManager bare;
  town.Wire(bare);
  bare.SetComponentRegistry(nullptr);
  EXPECT_TRUE(bare.Init(&town.workers));
  bare.Activate();
  EXPECT_TRUE(bare.IsActive());
  bare.Shutdown();
}

TEST_F(RoutingManagerInitTest, InitIsRefusedWithoutItsServices) {
  struct Case {
    const char* missing;
    bool workers, locks, cache, files, pool;
  };
  const Case cases[] = {
      {"workers", false, true, true, true, true}, {"locks", true, false, true, true, true},
      {"block cache", true, true, false, true, true}, {"map files", true, true, true, false, true},
      {"memory pool", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    RoutingManager m;
    town.Wire(m);
    if (!c.locks) m.SetLockFactory(nullptr);
    if (!c.cache) m.SetBlockCache(nullptr);
    if (!c.files) m.SetMapFiles(nullptr);
    if (!c.pool) m.SetMemoryPool(nullptr);
    EXPECT_FALSE(m.Init(c.workers ? &town.workers : nullptr));
    // Whatever was made goes again, and the manager refuses jobs.
    m.Shutdown();
    RouteOptions options;
    EXPECT_FALSE(m.StartRouteJob(nullptr, {}, options, 4, nullptr));
  }
}

}  // namespace

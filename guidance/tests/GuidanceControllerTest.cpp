// The guidance controller with stub layers and rules: the queue stays at most three counted
// manoeuvres ahead and refills as the vehicle moves on, the end of the route wakes the waiters, and
// routes handed in again, replaced or taken away, commands arriving in each mode.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/GuidanceController.h"
#include "support/GuidanceControllerTestSupport.h"

namespace {

// A waiter that notes whether the controller's or the route's lock was held when it was told.
class LockCheckingWaiter : public ManoeuvreWaiter {
 public:
  void OnManoeuvresAvailable() override {
    ++calls;
    if ((controllerLock != nullptr && controllerLock->HeldByCaller()) ||
        (routeLock != nullptr && routeLock->lock.HeldByCaller())) {
      ++callsUnderLock;
    }
  }
  HeldLock* controllerLock = nullptr;
  HeldRwLock* routeLock = nullptr;
  int calls = 0;
  int callsUnderLock = 0;
};

class GuidanceControllerTest : public testing::Test {
 protected:
  GuidanceControllerTest() {
    // Rule 0 as the engine's: without a next link the junction is the destination on a complete
    // route, else the end of the route as built. Rule 7 appends a counted manoeuvre.
    components.rules[0] = [](GuidanceContext* context) {
      std::int32_t next = -1;
      if (context->FindNextLink(&next)) return 1;
      if (context->IsRouteComplete()) return 5;
      context->GetQueue()->SetEndReached(true);
      context->GetQueue()->WakeWaiters();
      return 4;
    };
    components.rules[7] = [this](GuidanceContext* context) {
      if (createManResults.empty() || createManResults.front() == 1) {
        auto m = std::make_unique<Manoeuvre>();
        m->routeIndex = context->GetManoeuvreIndex();
        context->GetQueue()->Append(std::move(m));
      }
      if (createManResults.empty()) return 1;
      const int result = createManResults.front();
      createManResults.erase(createManResults.begin());
      return result;
    };
    controllerLock = new HeldLock;
    controller.SetLocks(controllerLock, new HeldLock, new HeldLock);
    EXPECT_EQ(controller.Init(&workers, &locks), 1);
    controller.GetContext()->SetLinkInfoSource(&source);
    waiter.controllerLock = controllerLock;
  }
  ~GuidanceControllerTest() override { controller.Shutdown(); }

  // Steps until a step takes no command; fails on a worker that never comes to rest.
  int RunUntilIdle() {
    int steps = 0;
    while (controller.Step()) {
      if (++steps > 1000) {
        ADD_FAILURE() << "the controller keeps stepping";
        break;
      }
    }
    return steps;
  }
  Route* Hand(std::unique_ptr<Route> route, int position = 0) {
    routes.push_back(std::move(route));
    Route* r = routes.back().get();
    waiter.routeLock = static_cast<HeldRwLock*>(r->GetLock());
    controller.SetRoute(position, r);
    return r;
  }
  std::vector<int> QueuedIndices() {
    std::vector<int> indices;
    Manoeuvre m;
    for (int from = 0; controller.GetQueue()->FindFrom(from, &m); from = m.routeIndex + 1) {
      indices.push_back(m.routeIndex);
    }
    return indices;
  }

  TableLinkInfoSource source;
  StubComponents components;
  HeldLocks locks;
  ManualWorkerFactory workers;
  HeldLock* controllerLock = nullptr;
  LockCheckingWaiter waiter;
  std::vector<std::unique_ptr<Route>> routes;  // outlive the controller's use of them
  GuidanceController controller{&components};
  std::vector<int> createManResults;  // rule 7's results in turn (1 appends); 1 when empty
};

TEST_F(GuidanceControllerTest, StaysThreeCountedManoeuvresAheadAndRefillsAsTheVehicleMovesOn) {
  constexpr int kSegments = 8;
  controller.GetQueue()->AddWaiter(&waiter);
  Hand(MakeRoute(7, Links(kSegments), true));
  EXPECT_EQ(controller.GetMode(), GuidanceController::kWaiting);
  EXPECT_GT(workers.last->wakes.load(), 0);  // the first GenerateCommand woke the worker

  RunUntilIdle();
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(controller.GetQueue()->HasRoom());
  EXPECT_EQ(controller.GetCommandCount(), 0);
  EXPECT_EQ(waiter.calls, 1);
  EXPECT_EQ(waiter.callsUnderLock, 0);

  // Without a position change nothing more is generated.
  RunUntilIdle();
  EXPECT_EQ(controller.GetQueue()->GetCount(), 3);

  for (int position = 1; position < kSegments; ++position) {
    SCOPED_TRACE(position);
    controller.GetQueue()->AddWaiter(&waiter);
    controller.SetRoutePosition(position);
    RunUntilIdle();
    std::vector<int> expected;
    // The destination (last segment) gets no manoeuvre of its own.
    for (int i = position; i <= position + 2 && i < kSegments - 1; ++i) expected.push_back(i);
    EXPECT_EQ(QueuedIndices(), expected);
    EXPECT_LE(controller.GetQueue()->GetCountedCount(), 3);
  }
  EXPECT_TRUE(controller.GetQueue()->IsEndReached());
  EXPECT_TRUE(controller.GetQueue()->IsFinished());
  EXPECT_EQ(controller.GetLastDoneIndex(), kSegments - 1);
  EXPECT_EQ(waiter.callsUnderLock, 0);
  // The waiter registered for the last time was told by the end of the route.
  EXPECT_EQ(controller.GetQueue()->GetWaiterCount(), 0);
}

TEST_F(GuidanceControllerTest, GenerateCommandsPiledUpNeverOverfillTheQueue) {
  Hand(MakeRoute(7, Links(12), true));
  RunUntilIdle();
  // Each position change with room posts a GenerateCommand; the worker takes them later.
  controller.SetRoutePosition(1);
  controller.SetRoutePosition(1);
  controller.SetRoutePosition(1);
  EXPECT_GE(controller.GetCommandCount(), 1);
  RunUntilIdle();
  EXPECT_EQ(controller.GetQueue()->GetCountedCount(), 3);
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{1, 2, 3}));
}

TEST_F(GuidanceControllerTest, TheEndOfTheBuiltRouteWakesTheWaitersAndGenerationWaitsForMore) {
  Hand(MakeRoute(7, Links(3), false));
  RunUntilIdle();  // comes to rest: the end of the built part is not asked for again and again
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(controller.GetQueue()->IsEndReached());
  EXPECT_FALSE(controller.GetQueue()->IsFinished());
  EXPECT_EQ(controller.GetCommandCount(), 0);

  // A waiter that comes now is told at once: nothing more will come before the route grows.
  controller.GetQueue()->AddWaiter(&waiter);
  EXPECT_EQ(waiter.calls, 1);

  // The leg hands in the grown route (same id): generation goes on.
  Hand(MakeRoute(7, Links(6), false));
  EXPECT_FALSE(controller.GetQueue()->IsEndReached());
  RunUntilIdle();
  EXPECT_EQ(controller.GetQueue()->GetCountedCount(), 3);
  EXPECT_FALSE(controller.GetQueue()->IsEndReached());
}

TEST_F(GuidanceControllerTest, ARouteOfPassedOverSegmentsReachesItsEndWithoutManoeuvres) {
  for (int i = 0; i < 4; ++i) source.passOver[0x100u + static_cast<std::uint32_t>(i)] = 1;
  controller.GetQueue()->AddWaiter(&waiter);
  Hand(MakeRoute(7, Links(4), true));
  RunUntilIdle();
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);
  EXPECT_TRUE(controller.GetQueue()->IsEndReached());
  EXPECT_EQ(waiter.calls, 1);
  EXPECT_EQ(waiter.callsUnderLock, 0);
}

TEST_F(GuidanceControllerTest, HandingInTheSameRouteKeepsTheQueueANewOneClearsIt) {
  Route* first = Hand(MakeRoute(7, Links(8), true));
  RunUntilIdle();
  ASSERT_EQ(controller.GetLastDoneIndex(), 2);
  controller.GetContext()->SetNewRoute(false);

  controller.SetRoute(0, first);
  EXPECT_EQ(controller.GetLastDoneIndex(), 1);  // lowered by one: the last junction is worked out again
  EXPECT_EQ(controller.GetQueue()->GetCount(), 3);
  EXPECT_FALSE(controller.GetContext()->IsNewRoute());
  EXPECT_FALSE(controller.IsNewRoute(first));

  Route* second = Hand(MakeRoute(8, Links(8), true));
  EXPECT_TRUE(controller.GetContext()->IsNewRoute());
  EXPECT_EQ(controller.GetRouteId(), 8);
  EXPECT_EQ(controller.GetLastDoneIndex(), -1);
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);
  EXPECT_EQ(controller.GetLastSegmentIndex(), 7);
  EXPECT_TRUE(controller.IsRouteComplete());
  EXPECT_TRUE(controller.IsNewRoute(nullptr));
  EXPECT_FALSE(controller.IsNewRoute(second));
  RunUntilIdle();
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(GuidanceControllerTest, HandingInARouteInEachMode) {
  enum class With { kNone, kSame, kNew };
  struct Case {
    const char* name;
    int mode;  // the mode before the hand-in
    With with;
    int modeAfter;
    int queuedAfter;
    int lastDoneAfter;
  } cases[] = {
      {"off, a route", GuidanceController::kOff, With::kNew, GuidanceController::kWaiting, 0, -1},
      {"off, none", GuidanceController::kOff, With::kNone, GuidanceController::kOff, 0, -1},
      {"waiting, none", GuidanceController::kWaiting, With::kNone, GuidanceController::kOff, 0, -1},
      {"waiting, the same", GuidanceController::kWaiting, With::kSame, GuidanceController::kWaiting, 3, 1},
      {"waiting, a new one", GuidanceController::kWaiting, With::kNew, GuidanceController::kWaiting, 0, -1},
      {"generating, none", GuidanceController::kGenerating, With::kNone, GuidanceController::kOff, 0, -1},
      {"generating, the same", GuidanceController::kGenerating, With::kSame, GuidanceController::kGenerating, 2, 0},
      {"generating, a new one", GuidanceController::kGenerating, With::kNew, GuidanceController::kWaiting, 0, -1},
  };
  int nextId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.SetRoute(0, nullptr);
    RunUntilIdle();
    Route* current = nullptr;
    if (c.mode != GuidanceController::kOff) {
      // Generating: two junctions done, the third waits for map data.
      createManResults = c.mode == GuidanceController::kGenerating ? std::vector<int>{1, 1, 4} : std::vector<int>{};
      current = Hand(MakeRoute(nextId++, Links(8), true));
      RunUntilIdle();
      ASSERT_EQ(controller.GetMode(), c.mode);
    }
    switch (c.with) {
      case With::kNone: controller.SetRoute(0, nullptr); break;
      case With::kSame: controller.SetRoute(0, current); break;
      case With::kNew: Hand(MakeRoute(nextId++, Links(8), true)); break;
    }
    EXPECT_EQ(controller.GetMode(), c.modeAfter);
    EXPECT_EQ(controller.GetQueue()->GetCount(), c.queuedAfter);
    EXPECT_EQ(controller.GetLastDoneIndex(), c.lastDoneAfter);
    createManResults.clear();
  }
}

TEST_F(GuidanceControllerTest, ANullRouteWhileGeneratingResetsTheContextAndTurnsGuidanceOff) {
  createManResults = {4};  // the first junction waits for map data
  Hand(MakeRoute(7, Links(5), true));
  RunUntilIdle();
  ASSERT_EQ(controller.GetMode(), GuidanceController::kGenerating);
  const std::size_t resets = components.layers[0]->resets.size();
  const int cancels = source.cancels;

  controller.SetRoute(0, nullptr);
  EXPECT_EQ(controller.GetMode(), GuidanceController::kOff);
  EXPECT_GT(components.layers[0]->resets.size(), resets);
  EXPECT_EQ(components.layers[0]->resets.back(), std::make_pair(-1, -1));
  EXPECT_GT(source.cancels, cancels);  // the context's requests were withdrawn
  EXPECT_EQ(controller.GetRouteId(), -1);
  EXPECT_EQ(controller.GetLastDoneIndex(), -1);
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);
}

TEST_F(GuidanceControllerTest, AMapAnswerReachesItsLayerAndResumesTheJunction) {
  createManResults = {4, 1};
  Hand(MakeRoute(7, Links(5), true));
  RunUntilIdle();
  ASSERT_EQ(controller.GetMode(), GuidanceController::kGenerating);
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);

  // The server's callback: (request id, requester, value).
  StubLayer* layer = components.layers[1];
  controller.OnDataReady(41, reinterpret_cast<std::uintptr_t>(static_cast<GuidanceRequester*>(layer)), 77);
  RunUntilIdle();
  EXPECT_EQ(layer->done, (std::vector<std::pair<int, int>>{{41, 77}}));
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(GuidanceControllerTest, RequestAnswersOutsideGenerationAreDropped) {
  StubLayer* layer = components.layers[1];
  // Mode 0: no route.
  controller.PostCommand(1, layer, 5);
  EXPECT_FALSE(controller.Step());
  // Mode 1: the queue is full.
  Hand(MakeRoute(7, Links(8), true));
  RunUntilIdle();
  ASSERT_EQ(controller.GetMode(), GuidanceController::kWaiting);
  controller.PostCommand(2, layer, 6);
  EXPECT_TRUE(controller.Step());
  EXPECT_TRUE(layer->done.empty());
  EXPECT_EQ(controller.GetQueue()->GetCount(), 3);
}

TEST_F(GuidanceControllerTest, WithoutAVehiclePositionNothingIsGenerated) {
  Hand(MakeRoute(7, Links(5), true), -1);
  RunUntilIdle();
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);
  EXPECT_TRUE(controller.GetQueue()->IsEndReached());
  controller.SetRoutePosition(0);
  RunUntilIdle();
  EXPECT_EQ(QueuedIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(GuidanceControllerTest, ShutdownEmptiesEverythingAndStopsTheWorker) {
  Hand(MakeRoute(7, Links(8), true));
  RunUntilIdle();
  controller.PostCommand(3, nullptr, 0);
  controller.Shutdown();
  EXPECT_EQ(controller.GetMode(), GuidanceController::kOff);
  EXPECT_EQ(controller.GetQueue()->GetCount(), 0);
  EXPECT_EQ(controller.GetCommandCount(), 0);
  EXPECT_EQ(controller.GetRoute(), nullptr);
  // Commands after the shutdown find no worker to wake, and are dropped.
  controller.PostCommand(4, nullptr, 0);
  EXPECT_FALSE(controller.Step());
}

}  // namespace

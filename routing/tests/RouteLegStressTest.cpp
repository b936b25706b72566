// The route leg under the engine's threads at once, on the fixture map of support/LegHarness.h:
// the route job's worker steps the leg; a dispatcher thread plays the route follower (holds the
// route, reads names under the route's shared lock, moves the vehicle, reports positions, asks
// for rebuilds and recalculations); the calculation service and calculator run on a thread; the
// map-data server and the guidance controller on their own workers; block reads finish on a
// thread of their own. Nothing may deadlock, and no listener or holder is called under a lock of
// the leg.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "support/LegHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

// The follower's side: the route it holds, guarded by its own lock, as the real follower does.
class Follower : public RouteHolder, public RerouteResultListener {
 public:
  void OnRouteRemoved(Route* route) override { Drop(route); }
  void OnRouteSuperseded(Route*) override { superseded = true; }
  void OnRouteComplete(Route*) override { ++completes; }
  void OnRouteDeleted(Route* route) override { Drop(route); }
  void OnRerouteResult(int) override { ++reroutes; }

  void Drop(Route* route) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (held == route) held = nullptr;
  }

  std::recursive_mutex lock;
  Route* held = nullptr;
  std::atomic<bool> superseded{false};
  std::atomic<int> completes{0};
  std::atomic<int> reroutes{0};
};

TEST(RouteLegStressTest, JobDispatcherCalculatorAndMapServerThreadsDoNotDeadlock) {
  LegHarness h;
  std::vector<std::vector<std::string>> labels(LegHarness::kMainLinks, {"B12"});
  ASSERT_TRUE(h.Start(labels, true));
  ASSERT_TRUE(h.leg->StartCalculation(true, true, &h.controller));
  h.calc.map.SetBackgroundReads(true);

  std::atomic<bool> stop{false};
  std::atomic<int> jobSteps{0}, dispatches{0}, calcSteps{0};
  Follower follower;
  RouteLeg* leg = h.leg.get();

  auto job = [&] {
    while (!stop) {
      leg->Step();
      ++jobSteps;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  auto calc = [&] {
    while (!stop) {
      const bool s = h.calc.service.Step();
      const bool c = h.calc.calc.Step();
      ++calcSteps;
      if (!s && !c) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  auto reads = [&] {
    while (!stop) {
      h.calc.map.Drive();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  };
  auto dispatcher = [&] {
    int position = 0;
    for (int round = 0; !stop; ++round) {
      ++dispatches;
      std::lock_guard<std::recursive_mutex> hold(follower.lock);
      if (follower.superseded.exchange(false) && follower.held != nullptr) leg->ReleaseRoute(&follower.held, &follower);
      if (follower.held == nullptr) {
        follower.held = leg->AcquireRoute(&follower, false);
        position = 0;
      }
      Route* route = follower.held;
      if (route == nullptr) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        continue;
      }
      int count = 0;
      {
        // Readers ask for names while they hold the route shared.
        RwLock* lock = route->GetLock();
        lock->LockShared();
        count = route->GetSegmentCount();
        for (int i = position; i < std::min(position + 4, count); ++i) route->GetNamedSegment(i);
        lock->UnlockShared();
      }
      if (count > 0) {
        position = std::min(position + 1, count - 1);
        RwLock* lock = route->GetLock();
        lock->LockExclusive();
        route->position.currentSegment = position;
        route->matched = 1;
        lock->UnlockExclusive();
        h.owner.SetVehicle(MapPoint(position * LegHarness::kSpacing + 10, 0), 90, 40,
                           h.Link(h.main[static_cast<std::size_t>(std::min(position, LegHarness::kMainLinks - 1))]));
      }
      switch (round % 7) {
        case 0: leg->OnManoeuvrePassed(route); break;
        case 1: leg->ContinueAhead(route); break;
        case 3:
          if (round % 21 == 3) leg->RequestRecalculation(route, &follower);
          break;
        case 5:
          if (round % 35 == 5) leg->RequestRecalculation(round);
          break;
        default: leg->OnPositionAdvanced(route); break;
      }
      if (position >= count - 1 && count > 0 && round % 50 == 0) position = 0;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    std::lock_guard<std::recursive_mutex> hold(follower.lock);
    if (follower.held != nullptr) leg->ReleaseRoute(&follower.held, &follower);
  };

  std::vector<std::thread> threads;
  threads.emplace_back(job);
  threads.emplace_back(calc);
  threads.emplace_back(reads);
  threads.emplace_back(dispatcher);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stop = true;
  // A deadlock leaves a thread that never ends: the test reports it and gives up at once.
  auto joined = std::async(std::launch::async, [&] {
    for (std::thread& t : threads) t.join();
  });
  if (joined.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: a thread of the leg test did not end\n");
    std::abort();
  }
  EXPECT_GT(jobSteps.load(), 10);
  EXPECT_GT(dispatches.load(), 10);
  EXPECT_GT(h.events.Count("complete"), 0) << "routes were built meanwhile";
  EXPECT_GT(follower.reroutes.load(), 0) << "rebuilds were asked for and answered";
  EXPECT_GT(h.events.Count("recalc started 1"), 0);
  EXPECT_FALSE(h.events.calledUnderLock);
  h.calc.map.SetBackgroundReads(false);
  h.calc.map.Drive();
}

}  // namespace

// The controller's worker generates while a leg thread does what the route leg does: it takes its
// own lock, changes the route under the route's write lock, then (still under its own lock) hands
// the route and the vehicle position to the controller and waits on the queue; the queue wakes it
// by taking the leg lock. None of this may deadlock, and the queue never holds more than three
// counted manoeuvres.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>

#include "engine/ScopedLock.h"
#include "guidance/context/GuidanceContext.h"
#include "guidance/controller/GuidanceController.h"
#include "support/GuidanceControllerTestSupport.h"

namespace {

class LegStandIn : public ManoeuvreWaiter {
 public:
  void OnManoeuvresAvailable() override {
    ScopedLock lock(&legLock);
    ++wakes;
  }
  HeldLock legLock;
  std::atomic<int> wakes{0};
};

TEST(GuidanceControllerStressTest, ALegThreadAndTheWorkerNeverDeadlock) {
  TableLinkInfoSource source;  // answers at once: no map-data thread
  StubComponents components;
  components.rules[7] = [](GuidanceContext* context) {
    auto m = std::make_unique<Manoeuvre>();
    m->routeIndex = context->GetManoeuvreIndex();
    context->GetQueue()->Append(std::move(m));
    return 1;
  };
  LegStandIn leg;
  std::unique_ptr<Route> route = MakeRoute(7, Links(20), false);
  HeldLocks locks;
  ThreadWorkerFactory workers;
  auto controller = std::make_unique<GuidanceController>(&components);
  controller->SetLocks(locks.CreateLock(), locks.CreateLock(), locks.CreateLock());
  controller->GetContext()->SetLinkInfoSource(&source);
  ASSERT_EQ(controller->Init(&workers, &locks), 1);

  // At least kRounds rounds, and on until the worker has woken the leg often (at most 10 s).
  constexpr int kRounds = 3000;
  std::atomic<int> overfilled{0};
  auto legWork = std::async(std::launch::async, [&] {
    int position = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0; round < kRounds || (leg.wakes < 200 && std::chrono::steady_clock::now() < deadline);
         ++round) {
      ScopedLock legLock(&leg.legLock);
      RwLock* routeLock = route->GetLock();
      routeLock->LockExclusive();
      const bool grow = round % 5 == 0 && route->GetSegmentCount() < 400;
      if (grow) {
        auto segment = std::make_unique<RouteSegment>();
        segment->linkId = static_cast<std::uint32_t>(0x100 + route->GetSegmentCount());
        segment->SetPartCount(1);
        route->AddSegment(std::move(segment));
      }
      routeLock->UnlockExclusive();
      // The controller is called with the route's lock released, the leg's still held; the leg
      // keeps its lock a little, so that the worker's appends meet it held.
      if (grow) controller->SetRoute(position, route.get());
      position = (position + 1) % route->GetSegmentCount();
      controller->SetRoutePosition(position);
      controller->GetQueue()->AddWaiter(&leg);
      Manoeuvre m;
      controller->GetQueue()->FindFrom(position, &m);
      if (controller->GetQueue()->GetCountedCount() > ManoeuvreQueue::kLimit) ++overfilled;
      if (round % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  if (legWork.wait_for(std::chrono::seconds(40)) != std::future_status::ready) {
    ADD_FAILURE() << "the leg thread and the controller's worker are deadlocked";
    std::_Exit(1);
  }
  controller->GetQueue()->ClearWaiters();
  controller->Shutdown();
  controller.reset();
  EXPECT_GT(leg.wakes.load(), 0);  // the worker did generate meanwhile
  EXPECT_EQ(overfilled.load(), 0);
}

}  // namespace

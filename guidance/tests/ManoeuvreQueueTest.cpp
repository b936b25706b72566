// The manoeuvre queue: the limit of three counted manoeuvres, dropping passed ones, copies handed
// out, waiters told once, and wakes held back while a component lock is held.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/controller/DeferredWakes.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "support/GuidanceControllerTestSupport.h"

namespace {

std::unique_ptr<Manoeuvre> At(int index, bool counted = true) {
  auto m = std::make_unique<Manoeuvre>();
  m->routeIndex = index;
  m->counted = counted ? 1 : 0;
  return m;
}

class CountingWaiter : public ManoeuvreWaiter {
 public:
  void OnManoeuvresAvailable() override {
    ++calls;
    if (onCall) onCall();
  }
  int calls = 0;
  std::function<void()> onCall;
};

class ManoeuvreQueueTest : public testing::Test {
 protected:
  ManoeuvreQueueTest() { queue.SetLocks(new HeldLock, new HeldLock); }
  ManoeuvreQueue queue;
};

TEST_F(ManoeuvreQueueTest, OnlyCountedManoeuvresFillTheQueue) {
  queue.Append(At(1));
  queue.Append(At(2, false));  // a placeholder
  queue.Append(At(3));
  EXPECT_TRUE(queue.HasRoom());
  queue.Append(At(4));
  EXPECT_FALSE(queue.HasRoom());
  EXPECT_EQ(queue.GetCountedCount(), 3);
  EXPECT_EQ(queue.GetCount(), 4);

  // Dropping stops at the first manoeuvre at or after the index.
  queue.DropBefore(3);
  EXPECT_EQ(queue.GetCount(), 2);
  EXPECT_EQ(queue.GetCountedCount(), 2);
  EXPECT_TRUE(queue.HasRoom());

  queue.SetFinished(true);
  EXPECT_FALSE(queue.HasRoom());
  queue.Clear();
  EXPECT_FALSE(queue.IsFinished());
  EXPECT_EQ(queue.GetCount(), 0);
  EXPECT_EQ(queue.GetCountedCount(), 0);
  EXPECT_TRUE(queue.HasRoom());
}

TEST_F(ManoeuvreQueueTest, FindFromHandsOutADeepCopy) {
  auto m = At(5);
  m->junction.AddLaneItem({1, 8, 2});
  m->predictedLink = 0x08000123;
  queue.Append(At(2));
  queue.Append(std::move(m));

  Manoeuvre found;
  ASSERT_TRUE(queue.FindFrom(3, &found));
  EXPECT_EQ(found.routeIndex, 5);
  EXPECT_EQ(found.predictedLink, 0x08000123);
  ASSERT_EQ(found.junction.GetLaneItems().size(), 1u);
  queue.Clear();  // the copy outlives the queued record
  EXPECT_EQ(found.junction.GetLaneItems()[0], (ManoeuvreLaneItem{1, 8, 2}));
  EXPECT_FALSE(queue.FindFrom(0, &found));
}

TEST_F(ManoeuvreQueueTest, WaitersAreToldOnceWhenThereIsSomethingToTell) {
  CountingWaiter a;
  CountingWaiter b;
  queue.AddWaiter(&a);
  queue.AddWaiter(&b);
  // A placeholder alone is nothing to tell.
  queue.Append(At(1, false));
  EXPECT_EQ(a.calls + b.calls, 0);
  queue.Append(At(2));
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  // Told once: a further append tells nobody until they register again.
  queue.Append(At(3));
  EXPECT_EQ(a.calls, 1);
  // A late waiter is told at once.
  queue.AddWaiter(&a);
  EXPECT_EQ(a.calls, 2);
}

TEST_F(ManoeuvreQueueTest, EndReachedWakesWithoutAManoeuvre) {
  CountingWaiter a;
  queue.AddWaiter(&a);
  queue.WakeWaiters();
  EXPECT_EQ(a.calls, 0);
  queue.SetEndReached(true);
  queue.WakeWaiters();
  EXPECT_EQ(a.calls, 1);
}

TEST_F(ManoeuvreQueueTest, ClearedWaitersAreNotCalled) {
  CountingWaiter a;
  CountingWaiter b;
  a.onCall = [&] { queue.ClearWaiters(); };
  queue.AddWaiter(&a);
  queue.AddWaiter(&b);
  queue.Append(At(1));
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
  EXPECT_EQ(queue.GetWaiterCount(), 0);
}

TEST_F(ManoeuvreQueueTest, WakesInsideDeferredWakesWaitForItsEnd) {
  CountingWaiter a;
  queue.AddWaiter(&a);
  {
    DeferredWakes outer;
    {
      DeferredWakes inner;  // nested: the outer one makes the wakes
      queue.Append(At(1));
      queue.Append(At(2));
    }
    EXPECT_EQ(a.calls, 0);
  }
  EXPECT_EQ(a.calls, 1);
}

TEST_F(ManoeuvreQueueTest, DeferredWakesBelongToTheirThread) {
  CountingWaiter a;
  queue.AddWaiter(&a);
  DeferredWakes wakes;
  std::thread other([&] { queue.Append(At(1)); });
  other.join();
  EXPECT_EQ(a.calls, 1);  // woken on the appending thread, which collects nothing
}

}  // namespace

/*
 * Checks that calls posted to a MainThreadCallQueue wait there until someone drains it, keep their
 * posting order and can be cancelled per target. The first tests drain the queue by hand with
 * RunPending; the last two bind it to MainThreadInvoker, and the first of these lets the message
 * loop do the draining. RecordingTarget turns each call into a string, so a test compares whole
 * call sequences. The invoker tests change process-wide state, the UI thread id and the invoker's
 * hidden window, and therefore set it up first and undo it at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/MainThreadCallQueue.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"

namespace {

using namespace std::chrono_literals;

class RecordingTarget : public UiCallTarget {
 public:
  explicit RecordingTarget(std::string n) : name(std::move(n)) {}
  void OnUiCall(std::uint32_t code, std::uintptr_t a1, std::uintptr_t a2, void* data) override {
    // Code 1 with arguments 2 and 3 and the block "x" on target a gives "a:1,2,3,x"; a null block
    // adds no trailing comma. The block is read as a terminated string.
    calls.push_back(name + ":" + std::to_string(code) + "," + std::to_string(a1) + "," + std::to_string(a2) +
                    (data ? std::string(",") + static_cast<const char*>(data) : std::string()));
    // Runs after the record is stored, so a hook can tell from calls.size() which call it is in.
    if (onCall) onCall();
  }
  std::string name;
  std::vector<std::string> calls;
  std::function<void()> onCall;
};

// Copies the text into a malloc block, one byte longer for the terminator. The tests never free
// it: the block passes to the queue with Post.
char* Block(const char* text) {
  char* data = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(data, text);
  return data;
}

TEST(MainThreadCallQueueTest, RunsCallsInOrderOnTheRunningThread) {
  MainThreadCallQueue queue;
  std::atomic<int> requests{0};
  // Only counts the requests, so nothing runs before RunPending. Each accepted post asks once,
  // even while earlier calls are still pending.
  queue.SetRunRequest([&] { ++requests; });
  RecordingTarget a("a");
  RecordingTarget b("b");
  std::thread worker([&] {
    queue.Post(&a, 1, 2, 3, Block("x"));
    queue.Post(&b, 4, 5, 6, nullptr);
    queue.Post(&a, 7, 8, 9, nullptr);
  });
  worker.join();
  queue.Post(nullptr, 1, 1, 1, Block("dropped"));  // a null target is not queued (its block is freed)
  EXPECT_EQ(requests, 3);
  EXPECT_EQ(queue.GetPendingCount(), 3u);
  queue.RunPending();
  EXPECT_EQ(a.calls, std::vector<std::string>({"a:1,2,3,x", "a:7,8,9"}));
  EXPECT_EQ(b.calls, std::vector<std::string>({"b:4,5,6"}));
  EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST(MainThreadCallQueueTest, CallsPostedDuringARunRunInTheSamePass) {
  MainThreadCallQueue queue;
  RecordingTarget a("a");
  a.onCall = [&] {
    // Without this guard every call would post another one, and since new calls join the same
    // pass, RunPending would never return.
    if (a.calls.size() == 1) queue.Post(&a, 2, 0, 0, nullptr);
  };
  queue.Post(&a, 1, 0, 0, nullptr);
  queue.RunPending();
  EXPECT_EQ(a.calls, std::vector<std::string>({"a:1,0,0", "a:2,0,0"}));
}

TEST(MainThreadCallQueueTest, CancelDropsTheCallsOfOneTarget) {
  // Both targets are declared outside the block so that they outlive the queue and b can still be
  // examined after it is gone.
  RecordingTarget a("a");
  RecordingTarget b("b");
  {
    MainThreadCallQueue queue;
    queue.Post(&a, 1, 0, 0, Block("freed"));
    queue.Post(&b, 2, 0, 0, nullptr);
    queue.Post(&a, 3, 0, 0, nullptr);
    // The calls of a lie on both sides of b's call, so cancelling has to go on past the first
    // match and leave b's in place.
    queue.CancelCalls(&a);
    queue.RunPending();
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.calls, std::vector<std::string>({"b:2,0,0"}));
    // A target may cancel its own calls from inside its call.
    a.onCall = [&] { queue.CancelCalls(&a); };
    queue.Post(&a, 4, 0, 0, nullptr);
    // Already queued when call 4 cancels, so the running pass has to notice the removal and must
    // not deliver it.
    queue.Post(&a, 5, 0, 0, nullptr);
    queue.RunPending();
    EXPECT_EQ(a.calls, std::vector<std::string>({"a:4,0,0"}));
    // Pending calls die with the queue, uncalled.
    queue.Post(&b, 6, 0, 0, Block("freed too"));
  }
  EXPECT_EQ(b.calls.size(), 1u);
}

TEST(MainThreadCallQueueTest, CancelWaitsForARunningCallOfItsTarget) {
  MainThreadCallQueue queue;
  RecordingTarget a("a");
  std::atomic<bool> inCall{false};
  std::atomic<bool> callEnded{false};
  // The sleep keeps the call running long enough for CancelCalls to arrive in the middle of it.
  // callEnded is set last, so returning too early would be seen as false.
  a.onCall = [&] {
    inCall = true;
    std::this_thread::sleep_for(80ms);
    callEnded = true;
  };
  queue.Post(&a, 1, 0, 0, nullptr);
  std::thread ui([&] { queue.RunPending(); });
  while (!inCall) std::this_thread::sleep_for(1ms);
  queue.CancelCalls(&a);  // from another thread: returns only once the call is over
  EXPECT_TRUE(callEnded);
  ui.join();
}

}  // namespace

namespace {

TEST(MainThreadCallQueueInvokerTest, CallsFromAWorkerRunOnTheUserInterfaceLoop) {
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  MainThreadInvoker* invoker = MainThreadInvoker::Instance();
  ASSERT_TRUE(invoker->CreateHiddenWindow());
  {
    MainThreadCallQueue queue;
    queue.BindToInvoker(invoker);
    RecordingTarget a("a");
    std::thread worker([&] {
      for (std::uint32_t i = 1; i <= 3; ++i) queue.Post(&a, i, 0, 0, nullptr);
    });
    worker.join();
    EXPECT_TRUE(a.calls.empty());  // nothing runs before the loop
    ce::RunUntilIdle();
    EXPECT_EQ(a.calls, std::vector<std::string>({"a:1,0,0", "a:2,0,0", "a:3,0,0"}));
    queue.Post(&a, 4, 0, 0, nullptr);  // destroyed before the loop runs: the request is withdrawn
  }
  // A request left behind by the destroyed queue would come up here and reach a dead object.
  ce::RunUntilIdle();
  MainThreadInvoker::Instance()->Destroy();
  ce::RunUntilIdle();
  ThreadBinding::SetUiThread(0);
}

TEST(MainThreadCallQueueInvokerTest, AnUnboundQueueOutlivesTheInvokerItWasBoundTo) {
  // The program's core destroys its invoker before the engine's host (and its queue) goes.
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  MainThreadInvoker* invoker = MainThreadInvoker::Instance();
  ASSERT_TRUE(invoker->CreateHiddenWindow());
  // The count covers the whole process, so the checks compare with this starting value and not
  // with zero.
  const int recordsBefore = InvokeRequest::LiveCount();
  {
    MainThreadCallQueue queue;
    RecordingTarget a("a");
    queue.BindToInvoker(invoker);
    queue.Post(&a, 1, 0, 0, nullptr);
    EXPECT_EQ(InvokeRequest::LiveCount(), recordsBefore + 1) << "the run request waits at the invoker";
    // Unbinding takes back the request but keeps the calls: call 1 stays pending, and with call 2
    // the count below is 2.
    queue.BindToInvoker(nullptr);
    EXPECT_EQ(InvokeRequest::LiveCount(), recordsBefore) << "unbinding withdrew it";
    queue.Post(&a, 2, 0, 0, nullptr);
    EXPECT_EQ(InvokeRequest::LiveCount(), recordsBefore) << "an unbound queue asks nobody";
    ce::RunUntilIdle();
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(queue.GetPendingCount(), 2u);
    invoker->Destroy();
    // The queue and its pending calls end after the invoker.
  }
  ce::RunUntilIdle();
  ThreadBinding::SetUiThread(0);
}

}  // namespace

// Calls from other threads carried onto the user-interface thread.
#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "foundation/ElementCallback.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/OSMainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace {

struct Call {
  const ElementCallback* target;
  std::int32_t code, first, second;
  int dataValue;  // -1 without data
  ce::DWORD thread;
  // Leaves the thread out, so expected calls can carry 0 there and tests that care compare the
  // thread separately.
  bool operator==(const Call& o) const {
    return target == o.target && code == o.code && first == o.first && second == o.second && dataValue == o.dataValue;
  }
};

// Lets a failed comparison print the calls in readable form.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "{target " << c.target << ", code " << c.code << ", " << c.first << ", " << c.second << ", data "
            << c.dataValue << "}";
}

// Guards the list below, since a target may be called on a thread other than the one that reads
// the list.
std::mutex g_callsMutex;
std::vector<Call> g_calls;

class RecordingTarget : public ElementCallback {
 public:
  void OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void* data) override {
    {
      std::lock_guard<std::mutex> guard(g_callsMutex);
      // Copies the number out of the data block at once, because the block is not kept for the
      // test after the call.
      g_calls.push_back(Call{this, code, first, second, data ? *static_cast<int*>(data) : -1,
                             ce::GetCurrentThreadId()});
    }
    // Runs after the inner scope has released the mutex. A hook that took the calls while it was
    // held would lock the same non-recursive mutex twice.
    if (onCall) onCall(code);
  }
  std::function<void(std::int32_t)> onCall;
};

// A data block as the invoker expects it: from the global operator new.
void* Data(int value) {
  // Raw allocation, so it pairs with the plain operator delete that the refused-call test uses.
  void* block = ::operator new(sizeof(int));
  *static_cast<int*>(block) = value;
  return block;
}

std::vector<Call> TakeCalls() {
  std::lock_guard<std::mutex> guard(g_callsMutex);
  std::vector<Call> out;
  // Hands over the recorded calls and empties the list in one step, so each check sees only what
  // came after the previous one.
  out.swap(g_calls);
  return out;
}

class MainThreadInvokerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    // The count of live records is shared by the whole process, so the tests compare against this
    // starting value and not against zero.
    baseline_ = InvokeRequest::LiveCount();
    invoker_ = MainThreadInvoker::Instance();
    ASSERT_TRUE(invoker_->CreateHiddenWindow());
    TakeCalls();
  }
  void TearDown() override {
    // Asks for the instance again instead of using the member, because a test may have destroyed
    // the one that SetUp fetched.
    MainThreadInvoker::Instance()->Destroy();
    // Clears messages that are still queued, so they do not reach the next test.
    ce::RunUntilIdle();
    ThreadBinding::SetUiThread(0);
    EXPECT_EQ(InvokeRequest::LiveCount(), baseline_) << "every call record is freed";
  }
  int baseline_ = 0;
  MainThreadInvoker* invoker_ = nullptr;
};

}  // namespace

TEST_F(MainThreadInvokerTest, CallsPostedFromAWorkerRunInOrderOnTheUserInterfaceThreadAndAreFreed) {
  RecordingTarget target;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) EXPECT_NE(invoker_->Post(&target, 10 + i, i, -i, Data(100 + i)), 0);
  });
  // After the join all three posts are complete, so the count of waiting records below is exact.
  worker.join();
  EXPECT_EQ(InvokeRequest::LiveCount(), baseline_ + 3);
  EXPECT_TRUE(TakeCalls().empty()) << "nothing runs before the loop";
  ce::RunUntilIdle();
  const auto calls = TakeCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[i], (Call{&target, 10 + i, i, -i, 100 + i, 0}));
    // Checked on its own because comparing two calls ignores the thread.
    EXPECT_EQ(calls[i].thread, ce::GetCurrentThreadId());
  }
  EXPECT_EQ(InvokeRequest::LiveCount(), baseline_);
}

TEST_F(MainThreadInvokerTest, CallPostedFromInsideACallRunsInTheSamePass) {
  RecordingTarget target;
  target.onCall = [&](std::int32_t code) {
    // Only code 1 posts again; without this condition the posted call would post another, and so
    // on without end.
    if (code == 1) invoker_->Post(&target, 2, 0, 0, nullptr);
  };
  invoker_->Post(&target, 1, 0, 0, nullptr);
  ce::MSG msg;
  // Takes exactly one message by hand, where RunUntilIdle would hide which message ran the second
  // call.
  ASSERT_TRUE(ce::PeekMessage(&msg, nullptr, 0, 0, ce::PM_REMOVE));
  ce::DispatchMessage(&msg);  // one message ...
  EXPECT_EQ(TakeCalls().size(), 2u) << "... runs both calls";
  ce::RunUntilIdle();  // the second message finds the queue empty
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MainThreadInvokerTest, CancelRemovesOnlyTheCallsOfThatTargetAndFreesThem) {
  RecordingTarget keep, cancel;
  invoker_->Post(&cancel, 1, 0, 0, Data(1));
  invoker_->Post(&keep, 2, 0, 0, Data(2));
  invoker_->Post(&cancel, 3, 0, 0, Data(3));
  invoker_->Post(&keep, 4, 0, 0, nullptr);
  invoker_->Post(&cancel, 5, 0, 0, nullptr);
  invoker_->CancelForTarget(&cancel);
  // Five calls were posted and the three for the cancelled target are freed at once, before the
  // loop runs.
  EXPECT_EQ(InvokeRequest::LiveCount(), baseline_ + 2);
  ce::RunUntilIdle();
  // The remaining calls keep their order, and the one posted without data shows -1.
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{&keep, 2, 0, 0, 2, 0}, {&keep, 4, 0, 0, -1, 0}}));
}

TEST_F(MainThreadInvokerTest, PostWithoutWindowIsRefusedAndDestroyFreesPendingCalls) {
  RecordingTarget target;
  invoker_->Post(&target, 1, 0, 0, Data(1));
  invoker_->Destroy();  // frees the pending call without running it
  EXPECT_EQ(InvokeRequest::LiveCount(), baseline_);
  MainThreadInvoker* fresh = MainThreadInvoker::Instance();
  void* data = Data(7);
  EXPECT_EQ(fresh->Post(&target, 1, 0, 0, data), 0) << "no window yet";
  ::operator delete(data);  // a refused call leaves the data with the caller
  ce::RunUntilIdle();
  EXPECT_TRUE(TakeCalls().empty());
  invoker_ = fresh;
}

namespace {
std::vector<SkinFrame*> g_dispatched;
void RecordDispatch(SkinFrame* frame) { g_dispatched.push_back(frame); }
}  // namespace

TEST(OSMainThreadInvoker, PostFromAnyThreadBecomesADispatchEventForItsFrameOnTheUserInterfaceThread) {
  OSMainThreadInvoker::SetDispatchEventPoster(RecordDispatch);
  g_dispatched.clear();
  // A made-up address that is only stored and compared, never dereferenced.
  auto* frame = reinterpret_cast<SkinFrame*>(static_cast<std::uintptr_t>(0x1000));
  ce::HWND window = nullptr;
  {
    OSMainThreadInvoker invoker;
    EXPECT_EQ(invoker.GetTargetFrame(), OSMainThreadInvoker::MainFrame());
    EXPECT_EQ(invoker.CreateHiddenWindow(), 0);
    window = invoker.GetWindow();
    ASSERT_NE(window, nullptr);
    // The window carries its invoker in its user data, which links a message for the window to the
    // right object.
    EXPECT_EQ(reinterpret_cast<OSMainThreadInvoker*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA)), &invoker);
    // Posted while the target is still the main frame; as the message runs only after the change
    // below, it too is reported for the new frame.
    invoker.Post();
    invoker.SetTargetFrame(frame);
    std::thread([&] { invoker.Post(); }).join();
    // Posting alone dispatches nothing, even from the user-interface thread itself.
    EXPECT_TRUE(g_dispatched.empty());
    ce::RunUntilIdle();
    EXPECT_EQ(g_dispatched, (std::vector<SkinFrame*>{frame, frame})) << "the frame is read when the message runs";
    EXPECT_EQ(ce::SendMessage(window, ce::WM_USER, 0, 0), 0) << "other messages: default procedure";
  }
  EXPECT_FALSE(ce::IsWindow(window)) << "the invoker's destructor destroys its window";
  // The poster is shared by all invokers, so it is taken out again for the tests that follow.
  OSMainThreadInvoker::SetDispatchEventPoster(nullptr);
}

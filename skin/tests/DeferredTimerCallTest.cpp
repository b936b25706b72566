// Delayed pointer messages of multi-action buttons: the timers fire on the user-interface thread
// under a test clock, tell the button and delete themselves; a button that cancels deletes them.
#include <gtest/gtest.h>

#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "skin/DeferredTimerCall.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"

namespace {

// Timers made and not yet deleted. It lets a test see that a timer was freed, whether by the
// button or by itself.
int g_liveTimers = 0;

// Wraps either kind of timer call to count it. The destructor overrides a virtual one, so deletion
// through a base pointer is counted too.
template <typename Call>
class CountedCall : public Call {
 public:
  CountedCall(int interval, DeferredTimerTarget* target, int x, int y) : Call(interval, target, x, y) {
    ++g_liveTimers;
  }
  ~CountedCall() override { --g_liveTimers; }
};

// Keeps its pending timers as a multi-action button does and acts only on the pending ones.
class HoldButton : public SkinElement, public DeferredTimerTarget {
 public:
  static constexpr int kWait = 600;

  // From here the timer is reachable from two sides, the manager and pendingHold, and both must
  // let go of it before it is freed.
  void Press(int x, int y) {
    pendingHold = new CountedCall<LongPressTimerCall>(kWait, this, x, y);
    ASSERT_TRUE(TimerManager::Instance()->Add(pendingHold));
  }
  void Release() {
    if (!pendingHold) return;
    // Removal comes before the delete, or the manager would keep a pointer to freed memory.
    EXPECT_TRUE(TimerManager::Instance()->Remove(pendingHold));
    delete pendingHold;
    pendingHold = nullptr;
  }
  // Overwrites pendingClick without removing an earlier timer. That one stays with the manager,
  // fires later and is ignored.
  void Click(int x, int y) {
    pendingClick = new CountedCall<ClickTimerCall>(kWait, this, x, y);
    ASSERT_TRUE(TimerManager::Instance()->Add(pendingClick));
  }
  // Clears the pointer before sending, so a handler sees no pending hold. The timer is not deleted
  // here, because it deletes itself after this call.
  void OnHoldElapsed(DeferredTimerCall* timer, int x, int y) override {
    if (timer != pendingHold) return;
    pendingHold = nullptr;
    PointerMessage message(SkinMessage::kPointerHeld, x, y);
    SendMessage(&message);
  }
  void OnClickTimeElapsed(DeferredTimerCall* timer, int x, int y) override {
    if (timer != pendingClick) return;
    pendingClick = nullptr;
    PointerMessage message(SkinMessage::kClickConfirmed, x, y);
    SendMessage(&message);
  }

  DeferredTimerCall* pendingHold = nullptr;
  DeferredTimerCall* pendingClick = nullptr;
};

class MessageLog : public SkinMessageHandler {
 public:
  bool HandleMessage(SkinElement*, SkinMessage* message) override {
    // The cast holds because HoldButton sends nothing but pointer messages.
    auto* pointer = static_cast<PointerMessage*>(message);
    seen.push_back(std::to_string(message->type) + " at " + std::to_string(pointer->x) + "," +
                   std::to_string(pointer->y));
    return true;
  }
  std::vector<std::string> seen;
};

class DeferredTimerCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the test's own thread the user-interface thread, on which the timers fire.
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    button_.AddHandler(&log_);
    g_liveTimers = 0;
  }
  void TearDown() override {
    // Runs before the members are destroyed, so no timer outlives the button it points to.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }

  ce::TestClock clock_;
  HoldButton button_;
  MessageLog log_;
};

TEST_F(DeferredTimerCallTest, AnEarlyReleaseCancelsTheLongPress) {
  button_.Press(5, 6);
  EXPECT_TRUE(ce::RunFor(300));
  button_.Release();
  EXPECT_EQ(g_liveTimers, 0) << "cancelled and deleted";
  EXPECT_TRUE(ce::RunFor(2000));
  EXPECT_TRUE(log_.seen.empty()) << "no pointer-held message";
}

TEST_F(DeferredTimerCallTest, AHeldPointerGetsTheMessageAndTheTimerDeletesItself) {
  button_.Press(5, 6);
  // The extra 250 ms allow for the shared timer tick, since a timer may fire that much after its
  // interval.
  EXPECT_TRUE(ce::RunFor(HoldButton::kWait + 250));
  EXPECT_EQ(log_.seen, std::vector<std::string>{"21 at 5,6"});
  EXPECT_EQ(button_.pendingHold, nullptr);
  EXPECT_EQ(g_liveTimers, 0);
  EXPECT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(log_.seen.size(), 1u) << "one-shot";
}

TEST_F(DeferredTimerCallTest, OnlyThePendingTimerCounts) {
  button_.Click(1, 2);
  DeferredTimerCall* first = button_.pendingClick;
  // Both timers now run and both fire, but only the second matches pendingClick, so one message
  // arrives, with the position 3,4.
  button_.Click(3, 4);  // the first click timer is no longer the pending one
  EXPECT_NE(first, button_.pendingClick);
  EXPECT_TRUE(ce::RunFor(HoldButton::kWait + 250));
  EXPECT_EQ(log_.seen, std::vector<std::string>{"20 at 3,4"});
  EXPECT_EQ(g_liveTimers, 0) << "the stale timer deleted itself too";
}

}  // namespace

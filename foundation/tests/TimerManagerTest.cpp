// Timers on the user-interface thread: own operating-system timers below 200 ms, the shared
// 250 ms tick above, all on the test clock so that seconds of timers take no real time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ThreadBinding.h"
#include "foundation/Timer.h"
#include "foundation/TimerManager.h"
#include "platform/Windows.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

namespace {

// Records the platform time of every firing, relative to the start of the test.
class RecordingTimer : public Timer {
 public:
  // The start time is the clock reading that later firings are measured against, so the tests can
  // compare plain offsets such as 250 instead of absolute tick counts.
  RecordingTimer(std::int32_t interval, bool periodic, std::uint64_t start)
      : Timer(interval, periodic), start_(start) {}
  void OnTimer() override {
    // The time is stored before onFire runs, so a callback that blocks, removes its timer or runs
    // a nested loop is already counted.
    fired.push_back(ce::GetTickCount64() - start_);
    if (onFire) onFire(this);
  }
  std::vector<std::uint64_t> fired;
  std::function<void(RecordingTimer*)> onFire;

 private:
  std::uint64_t start_;
};

class TimerManagerTest : public ::testing::Test {
 protected:
  // The binding has to come before Instance(), because first use of the manager on a thread other
  // than the bound one is reported as an error. The clock is a member, so it is already in place
  // when the manager is created and its tick begins.
  void SetUp() override {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    start_ = clock_.Now();
    manager_ = TimerManager::Instance();
  }
  // The manager goes first, while the test clock still exists: fixture members are destroyed only
  // after TearDown.
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }

  ce::TestClock clock_;
  std::uint64_t start_ = 0;
  TimerManager* manager_ = nullptr;
};

// Lists the multiples of step up to and including until: Every(500, 2000) gives 500, 1000, 1500
// and 2000, while Every(199, 2000) ends at 1990. The step must not be 0, or the loop would not
// end.
std::vector<std::uint64_t> Every(std::uint64_t step, std::uint64_t until) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t t = step; t <= until; t += step) out.push_back(t);
  return out;
}

}  // namespace

TEST_F(TimerManagerTest, ShortTimersGetTheirOwnTimerLongerOnesCountDownOnTheSharedTick) {
  struct Case {
    const char* name;
    std::int32_t interval;
    bool periodic;
    bool ownTimer;
    std::vector<std::uint64_t> fired;  // within 2000 ms
  };
  // On the shared tick an interval is rounded up to whole ticks: 200 ms needs one tick and fires
  // every 250 ms, 300 ms needs two and fires every 500 ms, 1000 ms needs exactly four.
  const Case cases[] = {
      {"100 ms periodic: own timer", 100, true, true, Every(100, 2000)},
      {"100 ms one-shot: own timer, once", 100, false, true, {100}},
      {"199 ms: still an own timer", 199, true, true, Every(199, 2000)},
      {"200 ms: shared tick, every 250 ms", 200, true, false, Every(250, 2000)},
      {"300 ms: two ticks", 300, true, false, Every(500, 2000)},
      {"1000 ms: four ticks", 1000, true, false, {1000, 2000}},
      {"1000 ms one-shot", 1000, false, false, {1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimerManager::DestroyInstance();  // the tick starts with the manager
    manager_ = TimerManager::Instance();
    // Each case moves the clock on by 3000 ms, so its firings are measured from a fresh start
    // rather than from the fixture's start_.
    const std::uint64_t start = clock_.Now();
    RecordingTimer timer(c.interval, c.periodic, start);
    ASSERT_TRUE(manager_->Add(&timer));
    // An own timer's id is kTickId plus its slot number, and the only timer of a new manager gets
    // slot 1. An id of 0 means that the timer counts on the shared tick.
    EXPECT_EQ(timer.GetOwnTimerId(), c.ownTimer ? TimerManager::kTickId + 1 : 0u);
    EXPECT_TRUE(ce::RunFor(2000));
    EXPECT_EQ(timer.fired, c.fired);
    if (!c.periodic) {
      EXPECT_EQ(timer.GetOwnTimerId(), 0u) << "the one-shot's own timer is stopped as it fires";
      EXPECT_FALSE(manager_->Remove(&timer)) << "a fired one-shot timer has left its slot";
    } else {
      EXPECT_TRUE(manager_->Remove(&timer));
    }
    // Another 1000 ms spans four shared ticks and at least five periods of each short timer, so a
    // timer that was still registered would show up here.
    EXPECT_TRUE(ce::RunFor(1000));
    EXPECT_EQ(timer.fired.size(), c.fired.size()) << "nothing fires after removal";
  }
}

TEST_F(TimerManagerTest, OneShotOfTenSecondsFiresOnTheFortiethTickAndFreesItsSlot) {
  RecordingTimer longTimer(10000, false, start_);
  ASSERT_TRUE(manager_->Add(&longTimer));
  // 10000 ms are 40 ticks of 250 ms; this run stops 1 ms before the fortieth.
  EXPECT_TRUE(ce::RunFor(9999));
  EXPECT_TRUE(longTimer.fired.empty());
  // The clock now reaches 30000 ms, where a timer that wrongly stayed registered would have fired
  // again at 20000 and 30000.
  EXPECT_TRUE(ce::RunFor(20001));
  EXPECT_EQ(longTimer.fired, std::vector<std::uint64_t>{10000});
  RecordingTimer shortTimer(50, true, start_);
  ASSERT_TRUE(manager_->Add(&shortTimer));
  EXPECT_EQ(shortTimer.GetOwnTimerId(), TimerManager::kTickId + 1) << "slot 1 is free again";
  manager_->Remove(&shortTimer);
}

TEST_F(TimerManagerTest, RegistrationRules) {
  RecordingTimer a(1000, true, start_), b(50, true, start_), c(50, true, start_);
  EXPECT_FALSE(manager_->Add(nullptr));
  EXPECT_TRUE(manager_->Add(&a));
  EXPECT_FALSE(manager_->Add(&a)) << "already registered";
  EXPECT_TRUE(manager_->Add(&b));
  // The 1000 ms timer holds slot 1 although it has no timer of its own, so the second timer gets
  // slot 2.
  EXPECT_EQ(b.GetOwnTimerId(), TimerManager::kTickId + 2);
  EXPECT_TRUE(manager_->Remove(&a));
  EXPECT_FALSE(manager_->Remove(&a));
  EXPECT_FALSE(manager_->Restart(&a));
  EXPECT_TRUE(manager_->Add(&c));
  EXPECT_EQ(c.GetOwnTimerId(), TimerManager::kTickId + 1) << "the freed slot is reused";
  EXPECT_TRUE(ce::RunFor(1000));
  EXPECT_TRUE(a.fired.empty());
  // 1000 ms hold 20 periods of 50 ms. Removing the neighbour in slot 1 and refilling that slot
  // does not disturb this timer.
  EXPECT_EQ(b.fired.size(), 20u);
  manager_->Remove(&b);
  manager_->Remove(&c);
}

TEST_F(TimerManagerTest, ARefusedShortTimerIsNotLeftRegistered) {
  // Without the manager's window a short timer cannot get its own operating-system timer.
  ce::HWND window = ce::FindWindow(u"OSTimer", nullptr);
  ASSERT_NE(window, nullptr);
  ce::DestroyWindow(window);
  RecordingTimer refused(50, true, start_);
  EXPECT_FALSE(manager_->Add(&refused));
  EXPECT_FALSE(manager_->Remove(&refused)) << "nothing of it stays in the list";
  // A 1000 ms timer needs no own operating-system timer, so it is still accepted without the
  // window. This also shows that the refusal left the list usable.
  RecordingTimer longer(1000, false, start_);
  EXPECT_TRUE(manager_->Add(&longer));
  EXPECT_TRUE(manager_->Remove(&longer));
}

TEST_F(TimerManagerTest, RestartBeginsTheIntervalAnew) {
  RecordingTimer timer(1000, false, start_);
  ASSERT_TRUE(manager_->Add(&timer));
  EXPECT_TRUE(ce::RunFor(750));
  // Three of the four ticks have passed. The restart at 750 ms counts four new ones, so the timer
  // fires at 1750 instead of 1000.
  EXPECT_TRUE(manager_->Restart(&timer));
  EXPECT_TRUE(ce::RunFor(1500));
  EXPECT_EQ(timer.fired, std::vector<std::uint64_t>{1750});

  RecordingTimer fast(100, true, start_);
  ASSERT_TRUE(manager_->Add(&fast));
  EXPECT_TRUE(ce::RunFor(50));
  // The clock stands at 2250 when this timer is added and at 2300 here. Its own timer starts over,
  // which moves the first firing from 2350 to 2400.
  EXPECT_TRUE(manager_->Restart(&fast));
  EXPECT_TRUE(ce::RunFor(100));
  EXPECT_EQ(fast.fired, std::vector<std::uint64_t>{2400});
  manager_->Remove(&fast);
}

TEST_F(TimerManagerTest, TimerThatRemovesItselfIsNotFiredAgainAndMayAddOthers) {
  RecordingTimer other(250, true, start_);
  RecordingTimer self(250, true, start_);
  // The list changes while the manager is working through a tick. The timer added at 250 ms must
  // not fire on that same tick; its first firing is at 500.
  self.onFire = [this, &other](RecordingTimer* t) {
    EXPECT_TRUE(manager_->Remove(t));
    EXPECT_TRUE(manager_->Add(&other));
  };
  ASSERT_TRUE(manager_->Add(&self));
  EXPECT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(self.fired, std::vector<std::uint64_t>{250});
  EXPECT_EQ(other.fired, (std::vector<std::uint64_t>{500, 750, 1000}));
  manager_->Remove(&other);
}

TEST_F(TimerManagerTest, RemoveFromAnotherThreadWaitsForTheRunningCallback) {
  for (const bool periodic : {true, false}) {
    SCOPED_TRACE(periodic ? "periodic" : "one-shot (already out of its slot while it fires)");
    // Both events are manual-reset: two threads wait for entered, and an auto-reset event would
    // let just one of them go.
    ce::HANDLE entered = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    ce::HANDLE release = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
    std::atomic<bool> callbackEnded{false};
    RecordingTimer timer(250, periodic, start_);
    timer.onFire = [&](RecordingTimer*) {
      ce::SetEvent(entered);
      ce::WaitForSingleObject(release, ce::INFINITE);
      callbackEnded = true;
    };
    ASSERT_TRUE(manager_->Add(&timer));
    std::atomic<bool> removeReturned{false};
    bool endedBeforeRemoveReturned = false;
    bool removeResult = false;
    std::thread remover([&] {
      ce::WaitForSingleObject(entered, ce::INFINITE);
      removeResult = manager_->Remove(&timer);
      // Sampled right after Remove returns: it is true only if the callback had finished by then.
      // The main thread reads the plain bools after the join.
      endedBeforeRemoveReturned = callbackEnded;
      removeReturned = true;
    });
    std::thread releaser([&] {
      ce::WaitForSingleObject(entered, ce::INFINITE);
      // Real time, not the test clock: it gives a Remove that does not wait the chance to return
      // while the callback is still held.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(removeReturned) << "Remove must wait while the callback runs";
      ce::SetEvent(release);
    });
    // The callback runs on this thread inside RunFor and blocks it until the releaser sets the
    // event. The clock stands at 0 in the first pass and 1250 in the second, both on a tick, so
    // 250 ms reach the next one.
    EXPECT_TRUE(ce::RunFor(250));
    remover.join();
    releaser.join();
    EXPECT_TRUE(endedBeforeRemoveReturned);
    // The periodic timer is still in its slot, so Remove finds it. The one-shot has already left
    // its slot and Remove returns false, yet it must wait for the callback all the same.
    EXPECT_EQ(removeResult, periodic);
    EXPECT_TRUE(ce::RunFor(1000));
    EXPECT_EQ(timer.fired.size(), 1u);
    ce::CloseHandle(entered);
    ce::CloseHandle(release);
  }
}

// A timer callback that runs a message loop lets another timer fire inside it: when that inner
// callback ends, the outer one still runs, and a removal from another thread still waits for it.
TEST_F(TimerManagerTest, RemoveWaitsForACallbackInWhichAnotherTimerFired) {
  RecordingTimer inner(100, false, start_);
  RecordingTimer outer(250, false, start_);
  std::mutex mutex;
  std::condition_variable changed;
  bool innerEnded = false;
  bool removeReturned = false;
  bool outerEnded = false;
  // The outer timer fires at 250 ms and the nested loop runs the clock to 350, where the inner
  // timer fires and ends. Only then is the remover let loose, while this callback is still
  // running.
  outer.onFire = [&](RecordingTimer*) {
    ASSERT_TRUE(manager_->Add(&inner));
    // The nested loop: the inner timer fires within this callback.
    EXPECT_TRUE(ce::RunFor(100));
    {
      std::unique_lock<std::mutex> lock(mutex);
      innerEnded = true;
      changed.notify_all();
      // A removal that does not wait returns now; one that waits cannot before this call ends,
      // so this wait ends on its own (its length only bounds how long the test takes).
      changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return removeReturned; });
      outerEnded = true;
    }
  };
  ASSERT_TRUE(manager_->Add(&outer));
  bool endedBeforeRemoveReturned = false;
  std::thread remover([&] {
    {
      // The lock is given up before Remove is called. Holding it would deadlock: the outer
      // callback needs the mutex to leave its wait, and Remove waits for that callback.
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return innerEnded; });
    }
    manager_->Remove(&outer);
    std::lock_guard<std::mutex> lock(mutex);
    endedBeforeRemoveReturned = outerEnded;
    removeReturned = true;
    changed.notify_all();
  });
  EXPECT_TRUE(ce::RunFor(250));
  remover.join();
  EXPECT_EQ(inner.fired.size(), 1u);
  EXPECT_EQ(outer.fired.size(), 1u);
  EXPECT_TRUE(endedBeforeRemoveReturned) << "Remove returned while the outer callback still ran";
}

TEST_F(TimerManagerTest, AddFromAWorkerThreadFiresOnTheUserInterfaceThread) {
  RecordingTimer timer(500, false, start_);
  ce::DWORD firedOn = 0;
  timer.onFire = [&](RecordingTimer*) { firedOn = ce::GetCurrentThreadId(); };
  // The worker is joined before the clock moves, so the interval counts from 0 and the timer fires
  // at 500.
  std::thread([&] { EXPECT_TRUE(manager_->Add(&timer)); }).join();
  EXPECT_TRUE(ce::RunFor(500));
  EXPECT_EQ(timer.fired, std::vector<std::uint64_t>{500});
  EXPECT_EQ(firedOn, ce::GetCurrentThreadId());
}

// Does not use the fixture, whose SetUp would already have created the manager on the right
// thread.
TEST(TimerManagerBinding, FirstUseOnAnotherThreadIsALoudError) {
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
#ifndef NDEBUG
  // The death test runs its statement in a child process, so no manager is left here to destroy.
  // The release branch creates one in this process and has to remove it.
  EXPECT_DEATH(std::thread([] { TimerManager::Instance(); }).join(), "TimerManager first used on thread");
#else
  testing::internal::CaptureStderr();
  std::thread([] { TimerManager::Instance(); }).join();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("TimerManager first used on thread"), std::string::npos);
  TimerManager::DestroyInstance();
#endif
  ThreadBinding::SetUiThread(0);
}

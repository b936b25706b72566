// The manager between its two threads: listeners and zone changes arrive on the user-interface
// thread while a device thread delivers fixes (run under ThreadSanitizer by ./test.sh --tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "app/tests/support/MemorySettings.h"
#include "platform/Clock.h"
#include "support/TimeZoneTestSupport.h"

namespace {

TEST(TimeZoneThreadsTest, ListenersAddedWhileFixesArriveAreEachCalledOnce) {
  constexpr int kListeners = 300;
  // Fixes flow until every listener was called, or this much real time passed.
  constexpr auto kTimeLimit = std::chrono::seconds(60);
  ce::TestClock clock;
  MemorySettings settings;
  TimeZoneManager manager(settings);
  manager.Load(0);
  std::deque<CountingClockListener> listeners(kListeners);
  // A listener that adds another from inside its call (on the device thread) must not deadlock.
  CountingClockListener late;
  listeners[0].hook = [&] { manager.AddClockListener(&late); };

  std::atomic<bool> addingDone{false};
  std::atomic<bool> timedOut{false};
  auto allCalled = [&] {
    for (const CountingClockListener& l : listeners) {
      if (l.calls.load() == 0) return false;
    }
    return late.calls.load() > 0;
  };
  std::thread device([&] {
    const auto end = std::chrono::steady_clock::now() + kTimeLimit;
    std::uint32_t utc = 1216123200;  // 2008-07-15 12:00:00
    while (!(addingDone.load() && allCalled())) {
      if (std::chrono::steady_clock::now() > end) {
        timedOut.store(true);
        return;
      }
      clock.Advance(1000);
      manager.OnPosition(GoodFixAt(utc++));
    }
  });

  // The user-interface thread: listeners and settings changes while the fixes flow.
  for (int i = 0; i < kListeners; ++i) {
    manager.AddClockListener(&listeners[i]);
    if (i % 10 == 0) {
      manager.SetTimeZone(i % 3 == 0 ? 1 : 0);
      manager.SetDstMode(i % 2);
      (void)manager.GetClockState();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  addingDone.store(true);
  device.join();

  EXPECT_FALSE(timedOut.load());
  for (int i = 0; i < kListeners; ++i) {
    EXPECT_EQ(listeners[i].calls.load(), 1) << "listener " << i;
  }
  EXPECT_EQ(late.calls.load(), 1);
}

}  // namespace

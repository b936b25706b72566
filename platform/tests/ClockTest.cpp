// The platform clock: tick count, Sleep and the test clock that every timed wait obeys.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Kernel.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

using namespace ce;

namespace {

using Steady = std::chrono::steady_clock;

long long RealMsSince(Steady::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

}  // namespace

TEST(Clock, HostTickCountMovesWithRealTime) {
  ASSERT_FALSE(TestClock::IsInstalled());
  const DWORD before = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const DWORD elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 10000u);
}

TEST(Clock, HostClockTimesOutAShortWait) {
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  const auto start = Steady::now();
  EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
  EXPECT_GE(RealMsSince(start), 25);
  CloseHandle(event);
}

TEST(TestClock, TickCountFollowsTheTestClockAndWraps) {
  TestClock clock(0xFFFFFFF0ull);
  EXPECT_TRUE(TestClock::IsInstalled());
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  clock.Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - 0xFFFFFFF0u), 0x20u) << "differences survive the wrap";
}

TEST(TestClock, TimedWaitEndsOnlyWhenTheClockPassesItsDeadlineWithoutRealSleeping) {
  const auto start = Steady::now();
  TestClock clock;
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto wait = std::async(std::launch::async, [event] { return WaitForSingleObject(event, 60000); });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  std::uint64_t deadline = 0;
  ASSERT_TRUE(clock.NextDeadline(deadline));
  EXPECT_EQ(deadline, TestClock::kDefaultStart + 60000);
  clock.Advance(59999);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(wait.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_EQ(clock.TimedWaiters(), 1u);
  clock.Advance(1);
  EXPECT_EQ(wait.get(), WAIT_TIMEOUT);
  EXPECT_EQ(clock.TimedWaiters(), 0u);
  EXPECT_LT(RealMsSince(start), 30000) << "a 60 s wait must not take real time";
  CloseHandle(event);
}

TEST(TestClock, ZeroTimeOutNeverBlocks) {
  TestClock clock;
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_EQ(clock.TimedWaiters(), 0u);
  CloseHandle(event);
}

TEST(TestClock, SleepWaitsForTestTime) {
  TestClock clock;
  auto sleeper = std::async(std::launch::async, [] {
    Sleep(500);
    return GetTickCount();
  });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(499);
  EXPECT_EQ(sleeper.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  clock.Advance(1);
  EXPECT_EQ(sleeper.get(), TestClock::kDefaultStart + 500);
}

// A thread the clock has woken is no longer a pending waiter, even before it runs: a driver that
// moves the clock while one is pending moves it exactly as far as the sleeps ask, however slowly
// the sleeping thread wakes.
TEST(TestClock, AWokenThreadIsNoLongerAPendingWaiter) {
  TestClock clock;
  std::atomic<bool> done{false};
  std::promise<void> go;
  std::thread sleeper([&, next = go.get_future()] {
    Sleep(50);
    next.wait();  // not on the clock
    for (int i = 1; i < 20; ++i) Sleep(50);
    done = true;
  });
  ASSERT_TRUE(clock.WaitForPendingWaiters(1));
  clock.Advance(50);
  EXPECT_EQ(clock.PendingWaiters(), 0u) << "woken, whether or not it has left its wait yet";
  go.set_value();
  while (!done) {
    if (clock.WaitForPendingWaiters(1, 10)) clock.Advance(10);
  }
  sleeper.join();
  EXPECT_EQ(clock.Now(), TestClock::kDefaultStart + 20 * 50);
}

TEST(TestClock, SignalBeforeTheDeadlineWins) {
  TestClock clock;
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  auto wait = std::async(std::launch::async, [event] { return WaitForSingleObject(event, 1000); });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(400);
  SetEvent(event);
  EXPECT_EQ(wait.get(), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(TestClock, RemovingTheTestClockTimesOutItsWaits) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::future<DWORD> wait;
  {
    TestClock clock;
    wait = std::async(std::launch::async, [event] { return WaitForSingleObject(event, 1000); });
    ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  }
  EXPECT_EQ(wait.get(), WAIT_TIMEOUT);
  EXPECT_FALSE(TestClock::IsInstalled());
  CloseHandle(event);
}

TEST(TestClock, WaitsOfSeveralThreadsExpireInDeadlineOrder) {
  TestClock clock;
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto shortWait = std::async(std::launch::async, [event] { return WaitForSingleObject(event, 100); });
  auto longWait = std::async(std::launch::async, [event] { return WaitForSingleObject(event, 300); });
  ASSERT_TRUE(clock.WaitForTimedWaiters(2));
  clock.Advance(200);
  EXPECT_EQ(shortWait.get(), WAIT_TIMEOUT);
  EXPECT_EQ(clock.TimedWaiters(), 1u);
  EXPECT_EQ(longWait.wait_for(std::chrono::milliseconds(10)), std::future_status::timeout);
  clock.Advance(100);
  EXPECT_EQ(longWait.get(), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(TestClock, HostDescriptorWaitsTimeOutOnTheTestClock) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TestClock clock;
  auto wait = std::async(std::launch::async, [&] {
    pollfd p{fds[0], POLLIN, 0};
    return kernel::PollOnPlatformClock(&p, 1, 60000);
  });
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  clock.Advance(60000);
  EXPECT_EQ(wait.get(), 0) << "timed out without 60 s of real time";
  auto ready = std::async(std::launch::async, [&] {
    pollfd p{fds[0], POLLIN, 0};
    return kernel::PollOnPlatformClock(&p, 1, -1);
  });
  EXPECT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(ready.get(), 1);
  close(fds[0]);
  close(fds[1]);
}

// A driver that moves the clock and then reads what the woken threads did must wait until they
// have done it: however late a loaded machine runs a woken thread, the wait ends only once it
// waits again, and a thread waiting without a time-out counts as waiting too.
TEST(TestClock, AllThreadsWaitingOnlyOnceTheWokenThreadsHaveDoneTheirWork) {
  TestClock clock;
  struct Worker {
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> beats{0};
    std::atomic<int> slowMs{0};
  } worker;
  // A beat each 1000 ms of the clock, which takes real time (a thread the machine runs late).
  HANDLE beating = CreateThread(
      nullptr, 0,
      [](void* self) -> DWORD {
        auto* w = static_cast<Worker*>(self);
        while (WaitForSingleObject(w->stop, 1000) == WAIT_TIMEOUT) {
          std::this_thread::sleep_for(std::chrono::milliseconds(w->slowMs.load()));
          ++w->beats;
        }
        return 0;
      },
      &worker, 0, nullptr);
  HANDLE idle = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // Waits without a time-out.
  HANDLE waiting = CreateThread(
      nullptr, 0, [](void* event) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); }, idle,
      0, nullptr);
  ASSERT_TRUE(clock.WaitForAllThreadsWaiting());
  worker.slowMs = 50;
  for (int beat = 1; beat <= 3; ++beat) {
    clock.Advance(1000);
    ASSERT_TRUE(clock.WaitForAllThreadsWaiting());
    EXPECT_EQ(worker.beats.load(), beat);
  }
  // A thread that does not wait again within the limit: false, and only after the limit.
  worker.slowMs = 400;
  clock.Advance(1000);
  const auto start = Steady::now();
  EXPECT_FALSE(clock.WaitForAllThreadsWaiting(100));
  EXPECT_GE(RealMsSince(start), 100);
  ASSERT_TRUE(clock.WaitForAllThreadsWaiting());
  EXPECT_EQ(worker.beats.load(), 4);
  SetEvent(worker.stop);
  SetEvent(idle);
  EXPECT_EQ(WaitForSingleObject(beating, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(waiting, INFINITE), WAIT_OBJECT_0);
  for (HANDLE handle : {beating, waiting, idle, worker.stop}) CloseHandle(handle);
}

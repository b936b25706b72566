/*
 * Supplies the platform's millisecond time, either from the host's monotonic clock or from a value
 * that a test moves by hand. NowMs picks the source, and the tick counts, Sleep and
 * Deadline::After are built on it. A TestClock keeps its state in shared variables changed under
 * the kernel lock; advancing or destroying it nudges blocked waiters so that they look at their
 * deadlines again. Its waiting and counting methods let a test find out in real time when threads
 * have gone to sleep, which it needs to know before it advances.
 */
#include "platform/Clock.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <thread>
#include <time.h>

#include "platform/Kernel.h"
#include "platform/Threads.h"

namespace ce {

namespace kernel {

namespace {
TestClock* g_current = nullptr;  // under the kernel lock
// Written under the kernel lock, read without it.
std::atomic<bool> g_testActive{false};
std::atomic<std::uint64_t> g_testNow{0};
}  // namespace

// The caller holds the kernel lock, here and for the other functions whose names end in Locked.
TestClockState& TestClockStateLocked() {
  static TestClockState state;
  return state;
}

std::uint64_t HostNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::uint64_t NowMs() {
  // The constructor stores the start time before it sets this flag, so a reader that sees the flag
  // set also sees a valid test time.
  if (g_testActive.load(std::memory_order_acquire)) {
    return g_testNow.load(std::memory_order_acquire);
  }
  return HostNowMs();
}

Deadline Deadline::After(DWORD timeoutMs) {
  Deadline deadline;
  // A default Deadline is taken as infinite; only finite time-outs fill in the fields below.
  if (timeoutMs == INFINITE) {
    return deadline;
  }
  deadline.infinite = false;
  TestClockState& clock = TestClockStateLocked();
  deadline.testClock = clock.active;
  // The epoch grows with each installed clock, so a deadline can be matched to the very clock it
  // was made under.
  deadline.epoch = clock.epoch;
  deadline.atMs = NowMs() + timeoutMs;
  return deadline;
}

}  // namespace kernel

// The cast keeps the low 32 bits, so 4294967301 ms reads as 5.
DWORD GetTickCount() { return static_cast<DWORD>(kernel::NowMs()); }

std::uint64_t GetTickCount64() { return kernel::NowMs(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  const DWORD self = GetCurrentThreadId();
  kernel::Guard lock(kernel::Lock());
  kernel::Waiter waiter;
  waiter.deadline = kernel::Deadline::After(milliseconds);
  // Nested sleeps cannot happen on one thread: the mark is this sleep's.
  kernel::SleepingThreadsLocked().insert(self);
  kernel::Block(lock, waiter);
  kernel::SleepingThreadsLocked().erase(self);
}

TestClock::TestClock(std::uint64_t startMs) {
  kernel::Guard lock(kernel::Lock());
  kernel::TestClockState& clock = kernel::TestClockStateLocked();
  assert(!clock.active && "only one TestClock at a time");
  clock.active = true;
  ++clock.epoch;
  kernel::g_current = this;
  kernel::g_testNow.store(startMs, std::memory_order_release);
  kernel::g_testActive.store(true, std::memory_order_release);
}

TestClock::~TestClock() {
  kernel::Guard lock(kernel::Lock());
  kernel::TestClockState& clock = kernel::TestClockStateLocked();
  // Cleared before the waiters are nudged, since this is what tells them that their clock has
  // gone.
  clock.active = false;
  kernel::g_current = nullptr;
  kernel::g_testActive.store(false, std::memory_order_release);
  for (kernel::Waiter* waiter : clock.timedWaiters) {
    kernel::Nudge(*waiter);  // they see the clock gone and time out
  }
}

void TestClock::Advance(std::uint64_t milliseconds) {
  kernel::Guard lock(kernel::Lock());
  kernel::g_testNow.fetch_add(milliseconds, std::memory_order_acq_rel);
  const std::uint64_t now = kernel::g_testNow.load(std::memory_order_acquire);
  for (kernel::Waiter* waiter : kernel::TestClockStateLocked().timedWaiters) {
    // A deadline equal to the new time is due: a 500 ms sleep begun at 100000 is woken by
    // Advance(500).
    if (waiter->deadline.atMs <= now) {
      kernel::Nudge(*waiter);
    }
  }
}

std::uint64_t TestClock::Now() const { return kernel::g_testNow.load(std::memory_order_acquire); }

std::size_t TestClock::TimedWaiters() const {
  kernel::Guard lock(kernel::Lock());
  return kernel::TestClockStateLocked().timedWaiters.size();
}

bool TestClock::WaitForTimedWaiters(std::size_t count, std::uint32_t realTimeoutMs) const {
  kernel::Guard lock(kernel::Lock());
  kernel::TestClockState& clock = kernel::TestClockStateLocked();
  return clock.waitersChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                       [&] { return clock.timedWaiters.size() >= count; });
}

namespace {
std::size_t PendingWaitersLocked(const kernel::TestClockState& clock) {
  const std::uint64_t now = kernel::g_testNow.load(std::memory_order_acquire);
  std::size_t pending = 0;
  for (const kernel::Waiter* waiter : clock.timedWaiters) {
    // Strictly later than now, the opposite of the test in Advance, so a waiter is either due or
    // pending.
    if (waiter->deadline.atMs > now) ++pending;
  }
  return pending;
}
}  // namespace

std::size_t TestClock::PendingWaiters() const {
  kernel::Guard lock(kernel::Lock());
  return PendingWaitersLocked(kernel::TestClockStateLocked());
}

bool TestClock::WaitForPendingWaiters(std::size_t count, std::uint32_t realTimeoutMs) const {
  kernel::Guard lock(kernel::Lock());
  kernel::TestClockState& clock = kernel::TestClockStateLocked();
  return clock.waitersChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                       [&] { return PendingWaitersLocked(clock) >= count; });
}

bool TestClock::NextDeadline(std::uint64_t& deadline) const {
  kernel::Guard lock(kernel::Lock());
  bool found = false;
  for (kernel::Waiter* waiter : kernel::TestClockStateLocked().timedWaiters) {
    // The result may lie in the past when a woken thread has not left its wait yet. Without
    // waiters the caller's variable stays untouched.
    if (!found || waiter->deadline.atMs < deadline) {
      deadline = waiter->deadline.atMs;
      found = true;
    }
  }
  return found;
}

bool TestClock::WaitForAllThreadsWaiting(std::uint32_t realTimeoutMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  int quiet = 0;
  // Samples about every 200 microseconds, and one sample with a running thread starts the count
  // again. A time-out of zero returns false without looking.
  while (std::chrono::steady_clock::now() < end) {
    // Twice in a row: a thread that was just woken may not be marked running yet.
    quiet = kernel::AllPlatformThreadsBlocked() ? quiet + 1 : 0;
    if (quiet >= 2) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

bool TestClock::IsInstalled() { return kernel::g_testActive.load(std::memory_order_acquire); }

}  // namespace ce

namespace ce {
TestClock* TestClock::Current() {
  kernel::Guard lock(kernel::Lock());
  return kernel::g_current;
}
}  // namespace ce

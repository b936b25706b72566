// Time of the device: the millisecond tick count, Sleep, and the test clock.
//
// Every wait with a time-out in the platform (Sleep, waits on objects, message loops and window
// timers) measures its time-out on the platform clock. Normally that is the host's monotonic
// clock. A test may install a TestClock instead: time then stands still until the test advances
// it, a timed wait returns WAIT_TIMEOUT only once the test clock has passed its deadline, and it
// never sleeps in real time for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

namespace ce {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the device's tick count.
DWORD GetTickCount();

// The same clock without the wrap; deadlines inside the platform use it.
std::uint64_t GetTickCount64();

// Sleeps for the given milliseconds of platform time. Sleep(0) only yields the processor.
void Sleep(DWORD milliseconds);

// Replaces the host clock while it exists (one at a time). Threads blocked in timed waits wake
// when Advance passes their deadline. When the test clock goes away, every wait still timed by it
// ends with a time-out, so that no thread stays blocked on a clock that no longer moves.
class TestClock {
 public:
  static constexpr std::uint64_t kDefaultStart = 100000;

  explicit TestClock(std::uint64_t startMs = kDefaultStart);
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // Moves time forward and wakes the waits whose deadline has come.
  void Advance(std::uint64_t milliseconds);
  std::uint64_t Now() const;

  // Number of threads blocked right now in a wait timed by this clock (Sleep included).
  std::size_t TimedWaiters() const;
  // Blocks in real time until at least `count` threads are in timed waits; false when that did
  // not happen within realTimeoutMs. Lets a test advance the clock only once a worker sleeps. The
  // default limit only guards against a hang: a busy machine must never come near it.
  bool WaitForTimedWaiters(std::size_t count, std::uint32_t realTimeoutMs = 60000) const;
  // Of those, the threads whose deadline has not come yet: a thread that an Advance has woken but
  // that has not left its wait yet is not counted, so a driver that moves the clock only while
  // this is high enough never moves it twice for one wake-up, however slowly the thread runs.
  std::size_t PendingWaiters() const;
  // Blocks in real time until at least `count` threads are pending waiters (see above); false
  // when that did not happen within realTimeoutMs.
  bool WaitForPendingWaiters(std::size_t count, std::uint32_t realTimeoutMs = 60000) const;
  // The earliest deadline of the blocked timed waits, or false when there is none.
  bool NextDeadline(std::uint64_t& deadline) const;
  // Blocks in real time until every platform thread but the caller waits in a platform wait that
  // nothing has ended yet (timed or not), seen twice in a row; false when that did not happen
  // within realTimeoutMs. After an Advance this is when the threads it woke have done what was due
  // and wait again: a driver that reads their results only then sees the same results however
  // slowly they were scheduled. The default limit only guards against a hang.
  bool WaitForAllThreadsWaiting(std::uint32_t realTimeoutMs = 60000) const;

  static bool IsInstalled();
  // The installed test clock, or null.
  static TestClock* Current();
};

}  // namespace ce

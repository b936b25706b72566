// Threads: handles that signal the end, exit codes, ids, priorities and thread-local slots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <set>
#include <string>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

using namespace ce;

namespace {

// Holds a GatedBody thread until `go` is set. The thread writes the seen fields without a lock, so
// the test reads them only after waiting for its end. The destructor closes the event, so the
// thread must be past its wait before the gate goes out of scope.
struct Gate {
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DWORD seenId = 0;
  int seenPriority = -1;
  ~Gate() { CloseHandle(go); }
};

// Notes its id before the wait and its priority after it, so that a priority set from outside
// while it is held shows up. The 42 becomes the exit code.
DWORD GatedBody(void* parameter) {
  auto* gate = static_cast<Gate*>(parameter);
  gate->seenId = GetCurrentThreadId();
  WaitForSingleObject(gate->go, INFINITE);
  gate->seenPriority = GetThreadPriority(GetCurrentThread());
  return 42;
}

}  // namespace

TEST(Thread, HandleSignalsTheEndAndKeepsTheExitCode) {
  Gate gate;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, GatedBody, &gate, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A zero time-out only polls: the thread is held at its gate, so the handle cannot be signalled
  // yet.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  // Must come before the event is set, since the thread reads its priority right after the gate
  // opens.
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
  SetEvent(gate.go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(gate.seenId, id);
  EXPECT_EQ(gate.seenPriority, THREAD_PRIORITY_IDLE);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Thread, RunsOnAfterItsHandleIsClosed) {
  struct Relay {
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  } relay;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* r = static_cast<Relay*>(p);
        WaitForSingleObject(r->go, INFINITE);
        // The last use of the relay by the thread: once `done` is set the test may close both
        // events and leave the scope.
        return SetEvent(r->done);
      },
      &relay, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Closing gives up the handle, not the thread. With no handle left to wait on, the `done` event
  // is what tells that it ran on.
  EXPECT_TRUE(CloseHandle(thread));
  SetEvent(relay.go);
  EXPECT_EQ(WaitForSingleObject(relay.done, INFINITE), WAIT_OBJECT_0);
  CloseHandle(relay.go);
  CloseHandle(relay.done);
}

TEST(Thread, WaitForAllThreadsOfAGroup) {
  Gate gates[3];
  HANDLE threads[3];
  for (int i = 0; i < 3; ++i) threads[i] = CreateThread(nullptr, 0, GatedBody, &gates[i], 0, nullptr);
  SetEvent(gates[0].go);
  SetEvent(gates[2].go);
  // A wait for any one returns WAIT_OBJECT_0 plus the index of a signalled handle. Gate 1 is still
  // shut, so 0 and 2 are possible and 1 is not.
  const DWORD any = WaitForMultipleObjects(3, threads, FALSE, INFINITE);
  EXPECT_TRUE(any == WAIT_OBJECT_0 || any == WAIT_OBJECT_0 + 2) << any;
  // Thread 1 is still held, so the wait for all must fail whatever the other two have done.
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(gates[1].go);
  EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  std::set<DWORD> ids;
  for (int i = 0; i < 3; ++i) {
    ids.insert(gates[i].seenId);
    CloseHandle(threads[i]);
  }
  // Three thread ids and the test's own make four different values; a repeated id would shrink the
  // set.
  ids.insert(GetCurrentThreadId());
  EXPECT_EQ(ids.size(), 4u) << "thread ids are unique";
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(Thread, PriorityOfTheCurrentThreadAndBadValues) {
  // Kept to be put back below, because later tests run on this same thread.
  const int saved = GetThreadPriority(GetCurrentThread());
  EXPECT_EQ(saved, THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 8));
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), -1));
  // The two refused values must leave the earlier setting in place.
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), saved));
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Tls, SlotsAreSeparatePerThreadAndReusedSlotsStartEmpty) {
  const DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1;
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_TRUE(TlsSetValue(slot, &mine));
  // The launch policy forces a separate thread. A deferred call would run inside get() on this
  // thread and find &mine in the slot.
  auto other = std::async(std::launch::async, [slot] {
    int theirs = 2;
    void* before = TlsGetValue(slot);
    TlsSetValue(slot, &theirs);
    return before == nullptr && TlsGetValue(slot) == &theirs;
  });
  EXPECT_TRUE(other.get());
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_TRUE(TlsFree(slot));
  // The slot is no longer allocated, so a second free is refused.
  EXPECT_FALSE(TlsFree(slot));
  const DWORD again = TlsAlloc();
  ASSERT_NE(again, TLS_OUT_OF_INDEXES);
  // The allocator may hand out another index, so the check applies only when the same one comes
  // back.
  if (again == slot) {
    EXPECT_EQ(TlsGetValue(again), nullptr) << "a reused slot must not show the old owner's value";
  }
  TlsFree(again);
  // Valid indexes run from 0 to TLS_MINIMUM_AVAILABLE - 1, so this is the first one past the end.
  EXPECT_FALSE(TlsSetValue(TLS_MINIMUM_AVAILABLE, &mine));
}

TEST(Tls, RunsOutAfterTheMinimumNumberOfSlots) {
  std::vector<DWORD> slots;
  // Tries one more than the limit, so an allocator that hands out too many is caught by the upper
  // bound below.
  for (DWORD i = 0; i < TLS_MINIMUM_AVAILABLE + 1; ++i) {
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) break;
    slots.push_back(slot);
  }
  EXPECT_LE(slots.size(), TLS_MINIMUM_AVAILABLE);
  EXPECT_GE(slots.size(), TLS_MINIMUM_AVAILABLE - 4u) << "the platform itself uses few slots";
  EXPECT_EQ(TlsAlloc(), TLS_OUT_OF_INDEXES);
  // Slots belong to the whole process; keeping them would leave none for later tests.
  for (DWORD slot : slots) TlsFree(slot);
}

namespace {

// Takes a thread through two states: blocked on a platform event, then busy until `release` is
// set.
struct SpinGate {
  HANDLE go;
  std::atomic<bool> release{false};
};

// The second loop yields through the standard library instead of a platform wait, so the thread
// counts as running for as long as the test wants.
DWORD WaitThenSpin(void* parameter) {
  auto* gate = static_cast<SpinGate*>(parameter);
  WaitForSingleObject(gate->go, INFINITE);
  while (!gate->release) std::this_thread::yield();
  return 0;
}

// Waits up to two seconds for the answer to become `wanted`.
bool Becomes(bool wanted) {
  // Deadline and pause use the standard steady clock, so they go on in real time while a TestClock
  // stands in for the platform's.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    if (ce::kernel::AllPlatformThreadsBlocked() == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// What script runs rely on to tell that a program has settled.
TEST(ThreadsTest, OneCanTellWhenEveryPlatformThreadWaits) {
  SpinGate gate;
  gate.go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, WaitThenSpin, &gate, 0, nullptr);
  EXPECT_TRUE(Becomes(true)) << "the thread waits for its event";
  SetEvent(gate.go);
  EXPECT_TRUE(Becomes(false)) << "the thread runs";
  gate.release = true;
  WaitForSingleObject(thread, INFINITE);
  EXPECT_TRUE(Becomes(true)) << "an ended thread is not waited for";
  CloseHandle(thread);
  CloseHandle(gate.go);
}

namespace {

DWORD SpinUntilReleased(void* parameter) {
  auto* release = static_cast<std::atomic<bool>*>(parameter);
  while (!*release) std::this_thread::yield();
  return 0;
}

}  // namespace

// A thread just created has not waited for anything: a script that settles right after a command
// started one must not find the program settled before that thread has run.
TEST(ThreadsTest, AThreadJustCreatedCountsAsRunning) {
  // Whether the new thread has been scheduled by the time of the check varies from round to round,
  // so many rounds are run to meet both cases.
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> release{false};
    HANDLE thread = CreateThread(nullptr, 0, SpinUntilReleased, &release, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Asked once and without Becomes: a retry would hide a moment in which the new thread was not
    // yet counted.
    EXPECT_FALSE(ce::kernel::AllPlatformThreadsBlocked());
    release = true;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // Starts the next round from a settled state, so that its check sees the new thread alone.
    ASSERT_TRUE(Becomes(true));
  }
}

namespace {

struct WokenGate {
  HANDLE event = nullptr;  // null: sleep instead
  std::atomic<bool> release{false};
};

DWORD WaitThenSpinUntilReleased(void* parameter) {
  auto* gate = static_cast<WokenGate*>(parameter);
  if (gate->event != nullptr) {
    WaitForSingleObject(gate->event, INFINITE);
  } else {
    // Sleeps on the platform clock, which stands still under the TestClock until the test advances
    // it by these 100 ms.
    Sleep(100);
  }
  while (!gate->release) std::this_thread::yield();
  return 0;
}

}  // namespace

// A thread whose wait has just been ended (its event set, its time-out passed on the test clock)
// has not run yet, but it is no longer waiting: a script that settled there would read the program
// before the thread had done what it woke for.
TEST(ThreadsTest, AThreadWhoseWaitEndedCountsAsRunningBeforeItRuns) {
  ce::TestClock clock;
  for (const bool byEvent : {true, false}) {
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE(std::string(byEvent ? "event, round " : "sleep, round ") + std::to_string(round));
      WokenGate gate;
      // An auto-reset event, unlike the manual ones above: the wait that it ends also clears it.
      if (byEvent) gate.event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
      HANDLE thread = CreateThread(nullptr, 0, WaitThenSpinUntilReleased, &gate, 0, nullptr);
      ASSERT_TRUE(Becomes(true)) << "the thread waits";
      if (byEvent) {
        SetEvent(gate.event);
      } else {
        // The sleeper must be registered with the clock first. Otherwise the advance would pass
        // before its sleep began, and it would go on waiting for a further 100 ms.
        ASSERT_TRUE(clock.WaitForTimedWaiters(1));
        clock.Advance(100);
      }
      // Asked straight after the wake-up, when the thread may not have run yet; polling here would
      // miss the gap this test is about.
      EXPECT_FALSE(ce::kernel::AllPlatformThreadsBlocked());
      gate.release = true;
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
      if (gate.event != nullptr) CloseHandle(gate.event);
      ASSERT_TRUE(Becomes(true));
    }
  }
}

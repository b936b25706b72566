// Events, mutexes, waits on one or several objects, critical sections and interlocked operations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

using namespace ce;

namespace {

// Long enough never to expire in a test unless the test clock is advanced on purpose.
constexpr DWORD kLongWait = 3600000;

// Owns one event handle and closes it at the end of the scope, which also gives up its share of a
// named event. Don't copy it: both copies would close the same handle.
struct EventHandle {
  HANDLE h;
  // Nothing may run after CreateEvent here, because tests read GetLastError right after
  // construction to learn whether the name existed.
  EventHandle(bool manual, bool initial, const WCHAR* name = nullptr)
      : h(CreateEvent(nullptr, manual, initial, name)) {}
  ~EventHandle() {
    if (h) CloseHandle(h);
  }
  // Lets an EventHandle stand wherever a HANDLE is expected, including in the braced lists given
  // to WaitAsync. Ownership stays with the object.
  operator HANDLE() const { return h; }
};

// Runs a wait on another thread; the test clock lets the test see when it blocks.
std::future<DWORD> WaitAsync(std::vector<HANDLE> handles, bool all, DWORD timeout = kLongWait) {
  // The async policy forces a real thread; a deferred call would not start until get(), and the
  // test would never see it block. The handles are captured by value, so the caller's list may be
  // gone by then.
  return std::async(std::launch::async, [handles, all, timeout] {
    return WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), all, timeout);
  });
}

// A zero wait only polls the future and does not block the test.
bool IsReady(std::future<DWORD>& f) { return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }

// A released waiter leaves the timed-waiter count; this waits for that in real time.
bool WaitForTimedWaitersBelow(const TestClock& clock, std::size_t count) {
  // Gives up after 5000 sleeps of 1 ms, at least five seconds. The comparison is strict: with
  // count 2 it returns once at most one waiter is left.
  for (int i = 0; i < 5000; ++i) {
    if (clock.TimedWaiters() < count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// Two waits with a zero time-out tell the kinds apart: the first shows whether the event is
// signalled, the second whether the first wait used the signal up. A set auto-reset event gives
// success then time-out, a set manual-reset event success twice.
TEST(Event, StateAfterOperations) {
  enum Op { kNone, kSet, kReset, kPulse };
  struct Case {
    const char* name;
    bool manual;
    bool initial;
    Op op;
    DWORD first;   // result of a first wait(0)
    DWORD second;  // result of a second wait(0)
  };
  const Case cases[] = {
      {"auto, initially set: one wait consumes it", false, true, kNone, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto, set", false, false, kSet, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto, set then reset", false, true, kReset, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"auto, pulse without waiters", false, false, kPulse, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"manual, initially clear", true, false, kNone, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"manual, set stays set", true, false, kSet, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"manual, reset", true, true, kReset, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"manual, pulse without waiters leaves it reset", true, true, kPulse, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventHandle event(c.manual, c.initial);
    ASSERT_NE(event.h, nullptr);
    switch (c.op) {
      case kSet: EXPECT_TRUE(SetEvent(event)); break;
      case kReset: EXPECT_TRUE(ResetEvent(event)); break;
      case kPulse: EXPECT_TRUE(PulseEvent(event)); break;
      case kNone: break;
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
  }
}

TEST(Event, SetOfAutoResetEventReleasesExactlyOneWaiter) {
  TestClock clock;
  EventHandle event(false, false);
  auto a = WaitAsync({event}, false);
  auto b = WaitAsync({event}, false);
  // Both threads must be blocked before the event is set; otherwise a late one could find the
  // signal itself and the count below would mean nothing.
  ASSERT_TRUE(clock.WaitForTimedWaiters(2));
  SetEvent(event);
  ASSERT_TRUE(WaitForTimedWaitersBelow(clock, 2));
  EXPECT_EQ(clock.TimedWaiters(), 1u);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "the released waiter consumed the signal";
  // Which thread the first set released is not known, so both results are read only after this
  // second set has freed the other one.
  SetEvent(event);
  EXPECT_EQ(a.get(), WAIT_OBJECT_0);
  EXPECT_EQ(b.get(), WAIT_OBJECT_0);
}

// Pulses an event with two threads blocked on it: manual reset must free both, auto reset just
// one, and neither may leave a signal behind for a later wait.
TEST(Event, PulseReleasesCurrentWaitersAndLeavesEventReset) {
  struct Case {
    bool manual;
    std::size_t released;
  };
  for (const Case c : {Case{true, 2}, Case{false, 1}}) {
    SCOPED_TRACE(c.manual ? "manual reset" : "auto reset");
    TestClock clock;
    EventHandle event(c.manual, false);
    // The time-out is 1000 rather than kLongWait so that the clock step further down can end the
    // wait of a thread the pulse did not release.
    auto a = WaitAsync({event}, false, 1000);
    auto b = WaitAsync({event}, false, 1000);
    ASSERT_TRUE(clock.WaitForTimedWaiters(2));
    PulseEvent(event);
    // With manual reset, 3 - 2 = 1, so this waits until no waiter is left; with auto reset, 3 - 1
    // = 2, so until one is left. The next check then expects exactly 0 or 1.
    ASSERT_TRUE(WaitForTimedWaitersBelow(clock, 3 - c.released));
    EXPECT_EQ(clock.TimedWaiters(), 2 - c.released);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    clock.Advance(1000);  // whoever was not released times out
    const DWORD results[] = {a.get(), b.get()};
    std::size_t signalled = 0;
    // Either thread may be the released one, so the successes are counted instead of being tied to
    // a or b.
    for (DWORD r : results) {
      EXPECT_TRUE(r == WAIT_OBJECT_0 || r == WAIT_TIMEOUT) << r;
      signalled += r == WAIT_OBJECT_0;
    }
    EXPECT_EQ(signalled, c.released);
  }
}

TEST(Event, NamedEventsAreSharedAndNamesDoNotMixKinds) {
  EventHandle first(true, false, u"Velomar/Test/Shared");
  ASSERT_NE(first.h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Asks for auto reset under a name that already belongs to a manual-reset event. It gets a
  // handle to that event, so two waits in a row succeed below.
  EventHandle second(false, false, u"Velomar/Test/Shared");
  ASSERT_NE(second.h, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  SetEvent(first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0) << "keeps the flags of the first creation";

  // A third handle to the same event: a reset through it must show through the first.
  HANDLE opened = OpenEvent(EVENT_ALL_ACCESS, FALSE, u"Velomar/Test/Shared");
  ASSERT_NE(opened, nullptr);
  ResetEvent(opened);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
  CloseHandle(opened);

  // Events and mutexes share one set of names, so creating a mutex under an event's name fails
  // instead of making a second object.
  EXPECT_EQ(CreateMutex(nullptr, FALSE, u"Velomar/Test/Shared"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, u"Velomar/Test/NoSuchEvent"), nullptr);
}

TEST(Event, NameIsFreeAgainOnceEveryHandleIsClosed) {
  HANDLE a = CreateEvent(nullptr, TRUE, TRUE, u"Velomar/Test/Transient");
  CloseHandle(a);
  // Created clear, while the closed one was set. If the old event had survived, the wait below
  // would succeed and the last error would report an existing name.
  HANDLE b = CreateEvent(nullptr, TRUE, FALSE, u"Velomar/Test/Transient");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  CloseHandle(b);
}

// With e1 and e2 set the answer is index 1; once e0 is set too, it is 0. The events are
// manual-reset, so the first wait leaves e1 and e2 signalled for the second.
TEST(Wait, AnyReturnsTheLowestSignalledIndex) {
  EventHandle e0(true, false), e1(true, true), e2(true, true);
  const HANDLE handles[] = {e0, e1, e2};
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(e0);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Wait, AllConsumesAutoResetEventsOnlyWhenEveryObjectIsSignalled) {
  EventHandle a(false, true), b(false, false);
  const HANDLE handles[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a failed wait-all must not consume a";
  // The check just above consumed a, so it has to be set again before the wait for both can
  // succeed.
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST(Wait, BlockedWaitForAllEndsWhenTheLastObjectIsSet) {
  TestClock clock;
  EventHandle a(false, false), b(true, false);
  auto all = WaitAsync({a, b}, true);
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  SetEvent(a);
  // That something does not happen can only be checked by giving it time: a wait that wrongly
  // ended on a alone would show within this pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(IsReady(all));
  EXPECT_EQ(clock.TimedWaiters(), 1u);
  SetEvent(b);
  EXPECT_EQ(all.get(), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "the auto-reset event was consumed by the wait";
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
}

TEST(Wait, BadArgumentsFail) {
  EventHandle event(true, true);
  // Held as a bare HANDLE because the test closes it itself and needs the stale value afterwards
  // for the table.
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  EXPECT_FALSE(CloseHandle(closed)) << "a handle closes once";
  // One handle more than a single wait accepts. They are all the same valid event, which a wait
  // for any allows, so the number is the sole reason to fail.
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, event.h);
  struct Case {
    const char* name;
    std::vector<HANDLE> handles;
    bool all;
    DWORD error;
  };
  const Case cases[] = {
      {"null handle", {nullptr}, false, ERROR_INVALID_HANDLE},
      {"closed handle", {closed}, false, ERROR_INVALID_HANDLE},
      {"pseudo handle", {GetCurrentThread()}, false, ERROR_INVALID_HANDLE},
      {"no handles", {}, false, ERROR_INVALID_PARAMETER},
      {"too many handles", many, false, ERROR_INVALID_PARAMETER},
      {"same object twice in a wait for all", {event, event}, true, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error so that the code left by the previous case cannot satisfy the check, as
    // neighbouring cases expect the same one.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  const HANDLE twice[] = {event, event};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0) << "wait-any allows duplicates";
}

// Follows the hold count: created owned gives 1, the wait makes it 2, two releases bring it back
// to 0, and a third release must fail. Other threads are kept out until the count is 0.
TEST(Mutex, IsRecursiveForItsOwnerAndExcludesOthers) {
  HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // second level
  // Tries from a new thread, since ownership belongs to a thread: the same wait made here would
  // succeed and add a level.
  auto other = [mutex] { return std::async(std::launch::async, [mutex] { return WaitForSingleObject(mutex, 0); }); };
  EXPECT_EQ(other().get(), WAIT_TIMEOUT);
  auto foreignRelease = std::async(std::launch::async, [mutex] {
    const BOOL ok = ReleaseMutex(mutex);
    // The last error belongs to the calling thread, so it is read in there and carried out with
    // the result.
    return std::make_pair(ok, GetLastError());
  }).get();
  EXPECT_FALSE(foreignRelease.first);
  EXPECT_EQ(foreignRelease.second, ERROR_NOT_OWNER);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(other().get(), WAIT_TIMEOUT) << "still held once";
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, NamedMutexReportsExistingAndIsNotOwnedBySecondCreator) {
  HANDLE first = CreateMutex(nullptr, TRUE, u"/Storage/Velomar/VelomarApp.exe");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  auto second = std::async(std::launch::async, [] {
    // Asks for initial ownership, which counts only for the call that really creates the mutex.
    // The zero wait then times out because the first thread still owns it.
    HANDLE h = CreateMutex(nullptr, TRUE, u"/Storage/Velomar/VelomarApp.exe");
    // Read before the wait and the close, either of which could change the last error.
    const DWORD error = GetLastError();
    const DWORD wait = WaitForSingleObject(h, 0);
    CloseHandle(h);
    return std::make_pair(error, wait);
  }).get();
  EXPECT_EQ(second.first, ERROR_ALREADY_EXISTS);
  EXPECT_EQ(second.second, WAIT_TIMEOUT);
  CloseHandle(first);
}

// Three entries on one thread need three leaves: after two of them the count is 1 and other
// threads are still refused. The owner field must hold this thread's id meanwhile and 0 once the
// section is free.
TEST(CriticalSection, IsRecursiveOnOneThreadAndExcludesOthers) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(section.recursionCount, 3u);
  EXPECT_EQ(section.ownerThread, GetCurrentThreadId());
  // Tries from another thread and waits for the answer. If it gets in, it leaves again on that
  // same thread, so the section is free when the test goes on and deletes it.
  auto tryOther = [&] { return std::async(std::launch::async, [&] {
      const BOOL got = TryEnterCriticalSection(&section);
      if (got) LeaveCriticalSection(&section);
      return got;
    }).get(); };
  EXPECT_FALSE(tryOther());
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  EXPECT_FALSE(tryOther()) << "held until the last leave";
  LeaveCriticalSection(&section);
  EXPECT_EQ(section.ownerThread, 0u);
  EXPECT_TRUE(tryOther());
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, SerialisesThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;  // deliberately not atomic
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        // A separate read and write, so two threads inside at once would lose increments and the
        // total would fall short of 4 * 20000 = 80000.
        counter = counter + 1;
        LeaveCriticalSection(&section);
      }
    });
  }
  // Every thread must have ended before the counter is read and the section deleted.
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&section);
}

// Increment and decrement return the new value, the exchange calls the old one. So adding 3 to 9
// returns 9 and leaves 12, and the compare-exchange that matches returns 12 although v is then 1.
TEST(Interlocked, ResultsAndConcurrentIncrements) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12) << "no match: unchanged";
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);
  int a = 0, b = 0;
  void* p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(p, &b);
  EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);

  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // The counter is a plain LONG; the interlocked call alone keeps concurrent increments from
      // being lost.
      for (int i = 0; i < 20000; ++i) InterlockedIncrement(&counter);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

TEST(Mutex, OwnerThatEndsWithoutReleaseAbandonsIt) {
  HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
  HANDLE other = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  // Takes the mutex and ends while holding it. The join makes sure the thread is gone before the
  // next wait looks at the mutex.
  std::thread([mutex] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  const HANDLE both[] = {other, mutex};
  // The mutex stands at index 1, hence WAIT_ABANDONED + 1, though the wait was for all objects and
  // the event beside it was simply set.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED + 1) << "reported once, at its index";
  EXPECT_TRUE(ReleaseMutex(mutex)) << "the taker owns it";
  // Succeeds as a plain wait: the abandonment was handed to the previous taker, who has released
  // the mutex properly since.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));

  // A waiter blocked on the mutex gets it when the owner's thread ends.
  HANDLE owned = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  struct Ctx {
    HANDLE mutex, owned, finish;
  } ctx{mutex, owned, finish};
  // The thread receives a pointer to ctx on this stack frame, so the test must not return before
  // the wait on the thread handle below has ended.
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* c = static_cast<Ctx*>(p);
        WaitForSingleObject(c->mutex, INFINITE);
        SetEvent(c->owned);
        WaitForSingleObject(c->finish, INFINITE);
        return 0;
      },
      &ctx, 0, nullptr);
  // Without this the waiter below could reach the mutex before the new thread owns it and would
  // get an ordinary success.
  WaitForSingleObject(owned, INFINITE);
  auto waiter = std::async(std::launch::async, [mutex] {
    const DWORD r = WaitForSingleObject(mutex, INFINITE);
    // The waiter now owns the mutex and must release it on its own thread, or its end would
    // abandon the mutex once more.
    ReleaseMutex(mutex);
    return r;
  });
  // Lets the owner return without releasing. The waiter may not have blocked yet, but the result
  // is the same: it gets the mutex as abandoned either way.
  SetEvent(finish);
  EXPECT_EQ(waiter.get(), WAIT_ABANDONED);
  WaitForSingleObject(thread, INFINITE);
  for (HANDLE h : {thread, owned, finish, other, mutex}) CloseHandle(h);
}

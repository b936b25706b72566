/*
 * Carries out waits on kernel objects and keeps the handle and name tables. A thread fills a
 * Waiter and calls Block, which tries TrySatisfy once, then lists the waiter on its objects and
 * sleeps on the waiter's own condition variable. WakeWaiters, run under the kernel lock after an
 * object is signalled, completes the wait on the sleeper's behalf, so the sleeper wakes with its
 * result stored and the object already taken. Block and PollOnPlatformClock also mark a registered
 * thread as blocked, which is what AllPlatformThreadsBlocked reads.
 */
#include "platform/Kernel.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>

namespace ce::kernel {

namespace {

std::mutex g_tableMutex;  // guards the handle table and the names; never held with the kernel lock
std::unordered_map<std::uintptr_t, ObjectPtr> g_handles;
std::uintptr_t g_nextHandle = 0x10000;
// Weak, so a name does not keep its object alive; an expired entry stays until RegisterNamed
// stores a new object under it.
std::map<std::u16string, std::weak_ptr<KernelObject>> g_names;

void Unregister(Waiter& waiter) {
  for (KernelObject* object : waiter.objects) {
    // list::remove drops each entry equal to the waiter, so an object given twice in one wait
    // leaves no pointer behind.
    object->waiters.remove(&waiter);
  }
}

}  // namespace

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

void KernelObject::WakeWaiters() {
  for (auto it = waiters.begin(); it != waiters.end();) {
    Waiter* waiter = *it;
    ++it;  // TrySatisfy never changes the lists, but keep the iterator ahead of the waiter anyway
    // A completed waiter stays listed until its own thread runs again, hence the test of done.
    // Where Acquire consumes the signal, the first waiter takes it and TrySatisfy fails for those
    // behind it.
    if (!waiter->done && TrySatisfy(*waiter)) {
      waiter->cv.notify_one();
    }
  }
}

HANDLE InsertHandle(ObjectPtr object) {
  if (!object) {
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(g_tableMutex);
  const std::uintptr_t value = g_nextHandle;
  g_nextHandle += 4;
  g_handles.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

ObjectPtr LookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(g_tableMutex);
  auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == g_handles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  // Must stay declared before the guard: locals are destroyed in reverse order, and an object
  // destructor that used the handle table under this non-recursive mutex would deadlock.
  ObjectPtr released;  // dropped after the table lock is left
  std::lock_guard<std::mutex> guard(g_tableMutex);
  auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == g_handles.end()) {
    return false;
  }
  released = std::move(it->second);
  g_handles.erase(it);
  return true;
}

ObjectPtr RegisterNamed(const std::u16string& name, const ObjectPtr& candidate, bool& existed) {
  std::lock_guard<std::mutex> guard(g_tableMutex);
  existed = false;
  auto it = g_names.find(name);
  if (it != g_names.end()) {
    // When the old object is gone, control falls through and the name passes to the candidate.
    if (ObjectPtr live = it->second.lock()) {
      existed = true;
      return live->NamedKind() == candidate->NamedKind() ? live : nullptr;
    }
  }
  g_names[name] = candidate;
  return candidate;
}

ObjectPtr FindNamed(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(g_tableMutex);
  auto it = g_names.find(name);
  return it == g_names.end() ? nullptr : it->second.lock();
}

bool TrySatisfy(Waiter& waiter) {
  if (waiter.done) {
    return true;
  }
  if (waiter.objects.empty()) {
    return false;  // a plain sleep ends only by its deadline
  }
  if (waiter.all) {
    // Nothing is taken until all objects are ready, so a wait that cannot complete yet leaves
    // their signals to others.
    for (KernelObject* object : waiter.objects) {
      if (!object->IsSignaledFor(waiter.threadId)) {
        return false;
      }
    }
    waiter.result = 0;
    for (std::size_t i = 0; i < waiter.objects.size(); ++i) {
      // Asked before Acquire, since taking the object may end that state. The first abandoned
      // index is kept: with objects 1 and 2 abandoned, result is 1.
      if (waiter.objects[i]->IsAbandoned() && !waiter.abandoned) {
        waiter.abandoned = true;
        waiter.result = static_cast<DWORD>(i);
      }
      waiter.objects[i]->Acquire(waiter.threadId);
    }
  } else {
    // The lowest signalled index wins and only that object is taken: with 1 and 2 signalled,
    // result is 1 and object 2 is left as it was.
    auto it = std::find_if(waiter.objects.begin(), waiter.objects.end(),
                           [&](KernelObject* object) { return object->IsSignaledFor(waiter.threadId); });
    if (it == waiter.objects.end()) {
      return false;
    }
    waiter.abandoned = (*it)->IsAbandoned();
    (*it)->Acquire(waiter.threadId);
    waiter.result = static_cast<DWORD>(it - waiter.objects.begin());
  }
  waiter.done = true;
  return true;
}

namespace {

// Under the kernel lock.
bool Expired(const Deadline& deadline) {
  if (deadline.infinite) {
    return false;
  }
  if (deadline.testClock) {
    const TestClockState& clock = TestClockStateLocked();
    // A deadline set on a test clock that has since been removed or replaced counts as passed,
    // because its time means nothing on another clock.
    return !clock.active || clock.epoch != deadline.epoch || NowMs() >= deadline.atMs;
  }
  return HostNowMs() >= deadline.atMs;
}

}  // namespace

namespace {

// Under the kernel lock: the registered platform threads, each with the number of its waits in
// Block and the wait it is in now.
struct PlatformThreadState {
  int waits = 0;
  const Waiter* waiter = nullptr;
};
std::map<std::thread::id, PlatformThreadState>& PlatformThreads() {
  // Allocated and not deleted, so threads that end during static destruction still find a valid
  // map.
  static auto* threads = new std::map<std::thread::id, PlatformThreadState>;
  return *threads;
}

// Counts the calling thread as blocked in the waiter's wait while it lives (only for registered
// threads).
class BlockedMark {
 public:
  explicit BlockedMark(const Waiter* waiter) {
    auto it = PlatformThreads().find(std::this_thread::get_id());
    if (it != PlatformThreads().end()) {
      ++it->second.waits;
      // The enclosing wait, if there is one, is saved and put back by the destructor, so marks can
      // nest on one thread. Both ends change the shared map and need the kernel lock.
      outer_ = it->second.waiter;
      it->second.waiter = waiter;
      marked_ = true;
    }
  }
  ~BlockedMark() {
    if (!marked_) return;
    auto it = PlatformThreads().find(std::this_thread::get_id());
    if (it != PlatformThreads().end()) {
      --it->second.waits;
      it->second.waiter = outer_;
    }
  }
  BlockedMark(const BlockedMark&) = delete;
  BlockedMark& operator=(const BlockedMark&) = delete;

 private:
  bool marked_ = false;
  const Waiter* outer_ = nullptr;
};

}  // namespace

int PollOnPlatformClock(pollfd* fds, unsigned long count, int timeoutMs) {
  Waiter waiter;
  std::optional<BlockedMark> blocked;  // a thread waiting for its descriptors waits like one in Block
  {
    Guard lock(Lock());
    // A zero time-out cannot block, so the thread is not marked as waiting.
    if (timeoutMs == 0) {
      lock.unlock();
      return poll(fds, count, timeoutMs);
    }
    blocked.emplace(&waiter);
    if (!TestClockStateLocked().active) {
      lock.unlock();
      const int result = poll(fds, count, timeoutMs);
      lock.lock();
      // Cleared by hand while the lock is held; left to its destructor, the mark would change the
      // thread map after the lock was released.
      blocked.reset();
      return result;
    }
    waiter.deadline = Deadline::After(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (waiter.deadline.testClock) {
      TestClockStateLocked().timedWaiters.push_back(&waiter);
      TestClockStateLocked().waitersChanged.notify_all();
    }
  }
  constexpr int kSliceMs = 10;
  int result = 0;
  for (;;) {
    // The test clock cannot interrupt poll, so the deadline is checked after each slice. Polling
    // comes first: a ready descriptor, or an error, wins over a deadline that passed in the same
    // slice, and an expired wait returns poll's 0.
    result = poll(fds, count, kSliceMs);
    if (result != 0) {
      break;
    }
    Guard lock(Lock());
    if (Expired(waiter.deadline)) {
      break;
    }
  }
  Guard lock(Lock());
  blocked.reset();
  if (waiter.deadline.testClock) {
    TestClockStateLocked().timedWaiters.remove(&waiter);
    TestClockStateLocked().waitersChanged.notify_all();
  }
  return result;
}


// Under the kernel lock: threads announced by CreateThread that have not registered yet.
int& StartingPlatformThreads() {
  static int starting = 0;
  return starting;
}

void AnnouncePlatformThread() {
  Guard lock(Lock());
  ++StartingPlatformThreads();
}

void RegisterPlatformThread(bool announced) {
  Guard lock(Lock());
  // emplace leaves an existing entry alone, so registering twice on one thread does not reset its
  // wait count.
  PlatformThreads().emplace(std::this_thread::get_id(), PlatformThreadState{});
  if (announced && StartingPlatformThreads() > 0) --StartingPlatformThreads();
}

void UnregisterPlatformThread() {
  Guard lock(Lock());
  PlatformThreads().erase(std::this_thread::get_id());
}

std::set<DWORD>& SleepingThreadsLocked() {
  static auto* sleeping = new std::set<DWORD>;
  return *sleeping;
}

bool AllPlatformThreadsBlocked() {
  Guard lock(Lock());
  if (StartingPlatformThreads() > 0) return false;
  const auto self = std::this_thread::get_id();
  for (const auto& [id, state] : PlatformThreads()) {
    if (id == self) continue;
    if (state.waits == 0) return false;
    // Woken (its objects satisfied the wait, or its time-out passed) but not yet running again:
    // it is about to run, not waiting.
    if (state.waiter != nullptr && (state.waiter->done || Expired(state.waiter->deadline))) return false;
  }
  return true;
}

bool Block(Guard& lock, Waiter& waiter) {
  if (TrySatisfy(waiter)) {
    return true;
  }
  const BlockedMark blocked(&waiter);
  TestClockState& clock = TestClockStateLocked();
  const Deadline& deadline = waiter.deadline;
  auto expired = [&] { return Expired(deadline); };
  // A deadline already reached ends the wait here: the objects were tried once and the waiter
  // joined no list.
  if (expired()) {
    return false;
  }
  for (KernelObject* object : waiter.objects) {
    object->waiters.push_back(&waiter);
  }
  if (deadline.testClock) {
    clock.timedWaiters.push_back(&waiter);
    clock.waitersChanged.notify_all();
  }
  while (!waiter.done && !expired()) {
    if (deadline.infinite || deadline.testClock) {
      // No real time-out is set: a test clock deadline is noticed only when Nudge wakes this
      // thread. The loop tests both conditions again, which also covers spurious wake-ups.
      waiter.cv.wait(lock);
    } else {
      const std::uint64_t now = HostNowMs();
      // min keeps the unsigned difference from wrapping: with atMs 1000 and now 1005 the wait is 0
      // ms, not a huge number.
      waiter.cv.wait_for(lock, std::chrono::milliseconds(deadline.atMs - std::min(now, deadline.atMs)));
    }
  }
  // The objects and the clock hold plain pointers to the waiter, so these must go before the
  // caller may destroy it.
  Unregister(waiter);
  if (deadline.testClock) {
    clock.timedWaiters.remove(&waiter);
    clock.waitersChanged.notify_all();
  }
  // done decides, not the clock: if the objects satisfied the wait just as the deadline passed,
  // they are already taken and the caller must be told so.
  return waiter.done;
}

void Nudge(Waiter& waiter) { waiter.cv.notify_one(); }

}  // namespace ce::kernel

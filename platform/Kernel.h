// The kernel of the device simulator: waitable objects, the handle table and the single lock
// under which every wait decides. Used inside platform/ only (callers above the platform use
// Sync.h and Threads.h); later slices derive their waitable objects from KernelObject.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Types.h"

struct pollfd;

namespace ce::kernel {

// Guards the state of every waitable object, every waiter and the test clock.
std::mutex& Lock();
using Guard = std::unique_lock<std::mutex>;

struct Waiter;

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // Objects that cannot be waited on (files, sockets) make waits fail.
  virtual bool IsWaitable() const { return false; }
  // Both under the kernel lock. Acquire takes what a satisfied wait consumes (an auto-reset
  // event's signal, a mutex's ownership).
  virtual bool IsSignaledFor(DWORD /*threadId*/) const { return false; }
  virtual void Acquire(DWORD /*threadId*/) {}
  // Under the kernel lock: the object's last owner ended without releasing it (a mutex); the next
  // wait that acquires it reports WAIT_ABANDONED.
  virtual bool IsAbandoned() const { return false; }
  // Kind of a named object, so that names of different kinds do not mix.
  virtual int NamedKind() const { return 0; }

  // Under the kernel lock, after the object became signalled: completes the waits it satisfies,
  // oldest first, while it stays signalled.
  void WakeWaiters();

  std::list<Waiter*> waiters;  // under the kernel lock
};

using ObjectPtr = std::shared_ptr<KernelObject>;

// Handle table. Handle values are never reused, so a stale handle fails instead of reaching a
// newer object.
HANDLE InsertHandle(ObjectPtr object);
ObjectPtr LookupHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> Lookup(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Named objects of this process. RegisterNamed returns the live object of that name (setting
// `existed`), or stores and returns `candidate`; null when the name belongs to an object of another
// kind. FindNamed returns the live object of that name or null.
ObjectPtr RegisterNamed(const std::u16string& name, const ObjectPtr& candidate, bool& existed);
ObjectPtr FindNamed(const std::u16string& name);

// A point in platform time after which a wait gives up.
struct Deadline {
  bool infinite = true;
  bool testClock = false;   // measured on the test clock of `epoch`
  std::uint64_t epoch = 0;  // which installation of the test clock
  std::uint64_t atMs = 0;
  // Under the kernel lock.
  static Deadline After(DWORD timeoutMs);
};

struct Waiter {
  std::condition_variable cv;
  std::vector<KernelObject*> objects;
  bool all = false;
  DWORD threadId = 0;
  bool done = false;
  DWORD result = 0;  // index of the satisfying object (wait-any) or 0 (wait-all)
  bool abandoned = false;  // the wait took over an abandoned object, at index `result`
  Deadline deadline;
};

// Under the kernel lock: completes the waiter when its objects allow it (taking what the wait
// consumes) and answers whether it is done.
bool TrySatisfy(Waiter& waiter);

// Under the kernel lock: registers the waiter on its objects and blocks until it is satisfied
// (true) or its deadline passes (false). The lock is released while blocked.
bool Block(Guard& lock, Waiter& waiter);

// poll(2) whose time-out runs on the platform clock, for waits on host descriptors (ports,
// sockets). Under a test clock the descriptors are watched in short real slices until one is
// ready or the test clock passes the deadline, and the wait counts as a timed waiter meanwhile.
// timeoutMs < 0 waits without limit. The result is poll's.
int PollOnPlatformClock(::pollfd* fds, unsigned long count, int timeoutMs);

// Platform threads (those started by CreateThread and those with a message queue) register while
// they run, so that a script can tell when every one of them waits (Block counts the waits).
// CreateThread announces its thread before it returns, and the thread's registration takes the
// announcement back: a thread that has been created but has not run yet counts as running, not as
// waiting.
void AnnouncePlatformThread();
void RegisterPlatformThread(bool announced = false);
void UnregisterPlatformThread();
// True when every registered thread other than the caller is blocked in Block or in
// PollOnPlatformClock in a wait that nothing has ended yet (a thread whose wait was satisfied or
// timed out counts as running until it has returned), and no announced thread is still to start.
bool AllPlatformThreadsBlocked();
// Under the kernel lock: the threads (by id) that sleep (Sleep), which take no messages meanwhile.
// A script waiting for the program to settle counts their messages as waiting for the sleep to end.
std::set<DWORD>& SleepingThreadsLocked();

// Called when a thread ends: mutexes it still owns become abandoned and go to their next waiter.
void AbandonObjectsOf(DWORD threadId);

// Wakes a waiter blocked in Block without satisfying it, so that it checks its deadline again;
// used by the test clock. Under the kernel lock.
void Nudge(Waiter& waiter);

// Platform time in milliseconds (test clock or host clock). Lock-free.
std::uint64_t NowMs();
// Host monotonic time in milliseconds.
std::uint64_t HostNowMs();

// The test clock's state, under the kernel lock.
struct TestClockState {
  bool active = false;
  std::uint64_t epoch = 0;  // counts installations
  std::list<Waiter*> timedWaiters;
  std::condition_variable waitersChanged;  // signalled when timedWaiters changes
};
TestClockState& TestClockStateLocked();

}  // namespace ce::kernel

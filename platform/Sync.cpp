/*
 * Implements events, mutexes, waits and handle closing on top of the kernel object layer, and
 * critical sections directly on pthread mutexes. Creating or opening an object yields a handle;
 * later calls look the object up by handle and change its state while holding the kernel lock.
 * Every wait goes through WaitForMultipleObjects, which hands a Waiter to kernel::Block. Mutexes
 * are also listed in a registry with its own lock, so that AbandonObjectsOf can free those a
 * finished thread still owned.
 */
#include "platform/Sync.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <cassert>
#include <string>
#include <vector>

#include "platform/DevicePrograms.h"
#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/Threads.h"

namespace ce {

namespace {

enum NamedKinds { kEventKind = 1, kMutexKind = 2 };

// An event is a single flag. A manual-reset event stays signaled until Reset, while an auto-reset
// one is consumed by the wait that acquires it.
class EventObject final : public kernel::KernelObject {
 public:
  EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD) const override { return signaled_; }
  void Acquire(DWORD) override {
    if (!manualReset_) {
      signaled_ = false;
    }
  }
  int NamedKind() const override { return kEventKind; }

  // Under the kernel lock.
  void Set() {
    // The flag goes up before the wake, so that waiters examined by WakeWaiters find the event
    // signaled.
    signaled_ = true;
    WakeWaiters();
  }
  void Reset() { signaled_ = false; }
  // The caller holds the kernel lock across both steps, so a thread that takes the lock afterwards
  // finds the event reset.
  void Pulse() {
    Set();
    signaled_ = false;
  }

 private:
  const bool manualReset_;
  bool signaled_;
};

class MutexObject;

// Every live mutex, so that the mutexes of a thread that ended can be found. Both are never
// destroyed: a thread still running while the process exits (a library's worker) ends after the
// exit handlers, and its end looks the registry up.
std::mutex& MutexRegistryLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<std::weak_ptr<MutexObject>>& MutexRegistry() {
  static auto* registry = new std::vector<std::weak_ptr<MutexObject>>;
  return *registry;
}

// A recursive mutex: owner_ is 0 and count_ is 0 while it is free, and count_ is the number of
// releases the owner still owes. The state is guarded by the kernel lock, not by a lock of its
// own.
class MutexObject final : public kernel::KernelObject {
 public:
  MutexObject() = default;
  ~MutexObject() override {
    if (presence_ >= 0) close(presence_);
  }
  // Keeps the name present on the device while this process has the mutex.
  void SetPresence(int fd) { presence_ = fd; }

  bool IsWaitable() const override { return true; }
  // The owner itself also passes, which lets a thread wait again on a mutex it holds without
  // blocking.
  bool IsSignaledFor(DWORD threadId) const override { return owner_ == 0 || owner_ == threadId; }
  // Does not check the owner itself: it may run only when IsSignaledFor holds for this thread.
  // Taking the mutex clears the abandoned mark, so a later owner sees an ordinary mutex.
  void Acquire(DWORD threadId) override {
    owner_ = threadId;
    ++count_;
    abandoned_ = false;
  }
  bool IsAbandoned() const override { return abandoned_; }
  int NamedKind() const override { return kMutexKind; }

  // Under the kernel lock.
  void AbandonIfOwnedBy(DWORD threadId) {
    // Thread id 0 stands for no owner; without the second test, a call with 0 would mark every
    // free mutex abandoned.
    if (owner_ == threadId && threadId != 0) {
      owner_ = 0;
      count_ = 0;
      abandoned_ = true;
      WakeWaiters();
    }
  }

  // Under the kernel lock.
  bool Release(DWORD threadId) {
    if (owner_ != threadId || count_ == 0) {
      return false;
    }
    // Only the last release frees the mutex. After two acquisitions the count goes 2, 1, 0, and
    // waiters are woken at 0.
    if (--count_ == 0) {
      owner_ = 0;
      WakeWaiters();
    }
    return true;
  }

 private:
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
  int presence_ = -1;
};

// Entries of destroyed mutexes are dropped here, on each creation, because the destructor does not
// touch the registry. The weak pointers keep no mutex alive.
std::shared_ptr<MutexObject> NewMutex() {
  auto mutex = std::make_shared<MutexObject>();
  std::lock_guard<std::mutex> guard(MutexRegistryLock());
  auto& registry = MutexRegistry();
  registry.erase(std::remove_if(registry.begin(), registry.end(), [](const auto& w) { return w.expired(); }),
                 registry.end());
  registry.push_back(mutex);
  return mutex;
}

// Stores a new object under its name, or finds the existing one. Sets the last error the way
// callers test it (ERROR_ALREADY_EXISTS for an existing object, ERROR_INVALID_HANDLE when the name
// belongs to another kind).
kernel::ObjectPtr CreateMaybeNamed(const WCHAR* name, kernel::ObjectPtr candidate, bool& existed) {
  existed = false;
  SetLastError(ERROR_SUCCESS);
  if (name == nullptr || *name == 0) {
    return candidate;
  }
  kernel::ObjectPtr object = kernel::RegisterNamed(std::u16string(name), candidate, existed);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (existed) {
    SetLastError(ERROR_ALREADY_EXISTS);
  }
  return object;
}

// Runs fn on the event under the kernel lock, as Set, Reset and Pulse require. A handle that
// yields no event fails with ERROR_INVALID_HANDLE.
template <class Fn>
BOOL WithEvent(HANDLE handle, Fn fn) {
  auto event = kernel::Lookup<EventObject>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  kernel::Guard lock(kernel::Lock());
  fn(*event);
  return TRUE;
}

}  // namespace

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const WCHAR* name) {
  bool existed = false;
  // The candidate is built before the name is looked up. When the name exists it is discarded, and
  // with it the requested reset mode and initial state.
  auto object = CreateMaybeNamed(name, std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE),
                                 existed);
  return object ? kernel::InsertHandle(object) : nullptr;
}

HANDLE OpenEvent(DWORD, BOOL, const WCHAR* name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The cast gives null both for an unknown name and for a name held by another kind of object, so
  // both end in ERROR_FILE_NOT_FOUND.
  auto object = std::dynamic_pointer_cast<EventObject>(kernel::FindNamed(std::u16string(name)));
  if (!object) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return kernel::InsertHandle(object);
}

BOOL SetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Reset(); });
}

BOOL PulseEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Pulse(); });
}

HANDLE CreateMutex(void*, BOOL initialOwner, const WCHAR* name) {
  bool existed = false;
  auto candidate = NewMutex();
  auto object = CreateMaybeNamed(name, candidate, existed);
  if (!object) {
    return nullptr;
  }
  // Equality with the candidate means that this call introduced the name in this process; a mutex
  // found under the name is left as it is.
  if (object == candidate && name && *name && IsDeviceProgram()) {
    // A program's named mutex exists on the whole device: another program holding the name
    // makes it an existing mutex here too (ownership stays within each process).
    bool elsewhere = false;
    candidate->SetPresence(device_programs::JoinNamePresence('M', name, &elsewhere));
    if (elsewhere) {
      existed = true;
      SetLastError(ERROR_ALREADY_EXISTS);
    }
  }
  // An existing mutex, here or in another program, is not taken even if initialOwner is set; the
  // caller has to wait for it.
  if (initialOwner && !existed) {
    kernel::Guard lock(kernel::Lock());
    candidate->Acquire(GetCurrentThreadId());
  }
  return kernel::InsertHandle(object);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = kernel::Lookup<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD self = GetCurrentThreadId();
  kernel::Guard lock(kernel::Lock());
  if (!mutex->Release(self)) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<kernel::ObjectPtr> objects;  // keeps the objects alive while waiting
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    kernel::ObjectPtr object = kernel::LookupHandle(handles[i]);
    if (!object || !object->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  kernel::Waiter waiter;
  // Same order as the caller's handles, since the result is added to the return code as an index.
  for (const auto& object : objects) {
    waiter.objects.push_back(object.get());
  }
  // Objects are compared rather than handles, so two handles to one object count as duplicates.
  // Sorting works on a copy to keep the index order.
  if (waitAll) {
    std::vector<kernel::KernelObject*> sorted = waiter.objects;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
  }
  waiter.all = waitAll != FALSE;
  waiter.threadId = GetCurrentThreadId();
  kernel::Guard lock(kernel::Lock());
  waiter.deadline = kernel::Deadline::After(milliseconds);
  if (!kernel::Block(lock, waiter)) {
    return WAIT_TIMEOUT;
  }
  // With index 2 the result is 2 for a normal wait and 0x82 for an abandoned mutex.
  return (waiter.abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + waiter.result;
}

namespace kernel {

// Strong references are collected under the registry lock and used under the kernel lock, so the
// two are never held together here. The vector outlives both blocks, so a mutex whose last
// reference it holds is destroyed with neither lock held.
void AbandonObjectsOf(DWORD threadId) {
  std::vector<std::shared_ptr<MutexObject>> mutexes;
  {
    std::lock_guard<std::mutex> guard(MutexRegistryLock());
    for (const auto& weak : MutexRegistry()) {
      if (auto mutex = weak.lock()) mutexes.push_back(std::move(mutex));
    }
  }
  {
    Guard lock(Lock());
    for (const auto& mutex : mutexes) mutex->AbandonIfOwnedBy(threadId);
  }
}

}  // namespace kernel

BOOL CloseHandle(HANDLE handle) {
  if (handle == GetCurrentThread()) {
    return TRUE;  // the pseudo handle needs no closing
  }
  if (!kernel::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // Re-entry by the owner relies on this type; a default pthread mutex may deadlock when its
  // holder locks it again.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  section->ownerThread = 0;
  section->recursionCount = 0;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
  assert(section->recursionCount == 0 && "critical section deleted while held");
  pthread_mutex_destroy(&section->mutex);
}

void EnterCriticalSection(CRITICAL_SECTION* section) {
  // The owner and count are written only once the lock is held, which is what protects them.
  pthread_mutex_lock(&section->mutex);
  section->ownerThread = GetCurrentThreadId();
  ++section->recursionCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  // Succeeds at once for the thread already inside, because the mutex is recursive; each success
  // needs its own LeaveCriticalSection.
  if (pthread_mutex_trylock(&section->mutex) != 0) {
    return FALSE;
  }
  section->ownerThread = GetCurrentThreadId();
  ++section->recursionCount;
  return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) {
  assert(section->ownerThread == GetCurrentThreadId() && "critical section left by a thread that does not hold it");
  // Bookkeeping comes before the unlock; done after it, clearing the owner could erase the id of
  // the next thread to enter.
  if (--section->recursionCount == 0) {
    section->ownerThread = 0;
  }
  pthread_mutex_unlock(&section->mutex);
}

}  // namespace ce

#include "platform/Threads.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Errors.h"
#include "platform/Kernel.h"

namespace ce {

namespace {

std::atomic<DWORD> g_nextThreadId{0x100};

class ThreadObject final : public kernel::KernelObject {
 public:
  ThreadObject() : id(g_nextThreadId.fetch_add(4)) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD) const override { return ended; }

  const DWORD id;
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
  bool ended = false;  // under the kernel lock
  DWORD exitCode = STILL_ACTIVE;  // under the kernel lock
};

// The calling thread's object; made on first use for threads that CreateThread did not start
// (the program's first thread, threads of the host's libraries). When the thread ends, the
// mutexes it still owns are abandoned.
struct SelfHolder {
  std::shared_ptr<ThreadObject> object;
  ~SelfHolder() {
    if (object) kernel::AbandonObjectsOf(object->id);
  }
};
thread_local SelfHolder t_holder;

ThreadObject& Self() {
  if (!t_holder.object) {
    t_holder.object = std::make_shared<ThreadObject>();
  }
  return *t_holder.object;
}

std::shared_ptr<ThreadObject> ThreadFromHandle(HANDLE handle) {
  if (handle == GetCurrentThread()) {
    Self();
    return t_holder.object;
  }
  return kernel::Lookup<ThreadObject>(handle);
}

// Thread-local slots.
std::mutex g_tlsMutex;
bool g_tlsUsed[TLS_MINIMUM_AVAILABLE] = {};
// Each allocation of a slot gets a new generation, so that a reused slot shows no value left on
// any thread by its previous owner.
std::atomic<std::uint32_t> g_tlsGeneration[TLS_MINIMUM_AVAILABLE] = {};
struct TlsValue {
  std::uint32_t generation = 0;
  void* value = nullptr;
};
thread_local TlsValue t_tlsValues[TLS_MINIMUM_AVAILABLE];

}  // namespace

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId) {
  if (start == nullptr || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>();
  HANDLE handle = kernel::InsertHandle(object);
  if (threadId != nullptr) {
    *threadId = object->id;
  }
  // Counted from here on, so that a script that settles right after this call waits for it.
  kernel::AnnouncePlatformThread();
  std::thread([object, start, parameter] {
    t_holder.object = object;
    kernel::RegisterPlatformThread(true);
    const DWORD code = start(parameter);
    kernel::UnregisterPlatformThread();
    kernel::AbandonObjectsOf(object->id);  // before the end is signalled, as the device does
    kernel::Guard lock(kernel::Lock());
    object->ended = true;
    object->exitCode = code;
    object->WakeWaiters();
    lock.unlock();
  }).detach();
  return handle;
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }

DWORD GetCurrentThreadId() { return Self().id; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto object = ThreadFromHandle(thread);
  if (!object || priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
    SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto object = ThreadFromHandle(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return object->priority;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto object = ThreadFromHandle(thread);
  if (!object || exitCode == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  kernel::Guard lock(kernel::Lock());
  *exitCode = object->exitCode;
  return TRUE;
}

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> guard(g_tlsMutex);
  for (DWORD i = 0; i < TLS_MINIMUM_AVAILABLE; ++i) {
    if (!g_tlsUsed[i]) {
      g_tlsUsed[i] = true;
      g_tlsGeneration[i].fetch_add(1);
      return i;
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  std::lock_guard<std::mutex> guard(g_tlsMutex);
  if (index >= TLS_MINIMUM_AVAILABLE || !g_tlsUsed[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_tlsUsed[index] = false;
  return TRUE;
}

void* TlsGetValue(DWORD index) {
  if (index >= TLS_MINIMUM_AVAILABLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  const TlsValue& slot = t_tlsValues[index];
  return slot.generation == g_tlsGeneration[index].load() ? slot.value : nullptr;
}

BOOL TlsSetValue(DWORD index, void* value) {
  if (index >= TLS_MINIMUM_AVAILABLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_tlsValues[index] = TlsValue{g_tlsGeneration[index].load(), value};
  return TRUE;
}

}  // namespace ce

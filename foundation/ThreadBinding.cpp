/*
 * Keeps two process-wide values, the user-interface thread's id and the module handle, as atomics,
 * so that threads can read and set them without a lock.
 */
#include "foundation/ThreadBinding.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/Paths.h"
#include "platform/Threads.h"

namespace {
std::atomic<ce::DWORD> g_uiThread{0};
std::atomic<ce::HINSTANCE> g_instance{nullptr};
}  // namespace

void ThreadBinding::SetUiThread(ce::DWORD threadId) { g_uiThread = threadId; }

ce::DWORD ThreadBinding::UiThread() { return g_uiThread; }

void ThreadBinding::SetModuleInstance(ce::HINSTANCE instance) { g_instance = instance; }

ce::HINSTANCE ThreadBinding::ModuleInstance() {
  // Read once, so that the handle tested is the handle returned even if another thread sets it
  // meanwhile.
  ce::HINSTANCE instance = g_instance;
  return instance ? instance : reinterpret_cast<ce::HINSTANCE>(ce::GetModuleHandle(nullptr));
}

bool ThreadBinding::RequireUiThread(const char* what) {
  const ce::DWORD ui = g_uiThread;
  // While the id is still 0, every thread passes.
  if (ui == 0 || ui == ce::GetCurrentThreadId()) {
    return true;
  }
  std::fprintf(stderr, "%s first used on thread %u, not on the user-interface thread %u\n", what,
               static_cast<unsigned>(ce::GetCurrentThreadId()), static_cast<unsigned>(ui));
#ifndef NDEBUG
  std::abort();
#endif
  return false;
}

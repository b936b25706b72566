// What the foundation's user-interface singletons need of the application's instance record: the
// id of the user-interface thread and the module instance handle with which their hidden windows
// register their classes. The application's start code sets both; until then the module is the
// program's own and no thread is known as the user-interface thread.
#pragma once

#include "platform/Types.h"

class ThreadBinding {
 public:
  static void SetUiThread(ce::DWORD threadId);
  static ce::DWORD UiThread();  // 0 while unknown
  static void SetModuleInstance(ce::HINSTANCE instance);
  static ce::HINSTANCE ModuleInstance();

  // A singleton whose hidden window binds to the thread of its first use calls this at that use.
  // On another thread than the user-interface thread (once that is known) the window would never
  // receive its messages: the error is reported on stderr, and debug builds stop at once.
  // Returns false on such a misuse.
  static bool RequireUiThread(const char* what);
};

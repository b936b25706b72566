// The whole-program tests' view of the device's programs: the top-level window of a window class
// that a program shows, its end with its exit code.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Windows.h"

// The first top-level window of the class shown by the process (0: by any other process than
// this one); null when there is none.
inline ce::HWND ProgramWindowOf(ce::DWORD processId, const char16_t* className) {
  struct Search {
    ce::DWORD processId;
    const char16_t* className;
    ce::HWND found;
  } search{processId, className, nullptr};
  ce::EnumWindows(
      [](ce::HWND window, ce::LPARAM data) -> ce::BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        ce::WCHAR name[32] = {};
        ce::DWORD owner = 0;
        ce::GetWindowThreadProcessId(window, &owner);
        const bool ofClass = ce::GetClassName(window, name, 32) > 0 && std::u16string(name) == s->className;
        if (!ofClass || (s->processId != 0 && owner != s->processId) || owner == static_cast<ce::DWORD>(::getpid())) {
          return ce::TRUE;
        }
        s->found = window;
        return ce::FALSE;
      },
      reinterpret_cast<ce::LPARAM>(&search));
  return search.found;
}

// The exit code once the process ended (its handle is closed); -1 when it did not within 20 s.
inline long FinishProgram(ce::HANDLE process) {
  if (ce::WaitForSingleObject(process, 20000) != ce::WAIT_OBJECT_0) return -1;
  ce::DWORD code = 0;
  ce::GetExitCodeProcess(process, &code);
  ce::CloseHandle(process);
  return static_cast<long>(code);
}

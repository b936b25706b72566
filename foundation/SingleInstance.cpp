/*
 * Lets the first copy of a program run and sends later ones away after raising the first one's
 * window. Claim decides by a named mutex and, when the name is taken, hands a Search record to
 * FindRunningInstance through EnumWindows, which fills in the window it finds.
 */
#include "foundation/SingleInstance.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace {

constexpr ce::DWORD kMaxPath = 260;

}  // namespace

// Returning TRUE goes on to the next window, so a window whose process or path cannot be found is
// merely skipped.
ce::BOOL SingleInstance::FindRunningInstance(ce::HWND window, ce::LPARAM search) {
  auto* record = reinterpret_cast<Search*>(search);
  ce::DWORD processId = 0;
  ce::GetWindowThreadProcessId(window, &processId);
  if (processId == 0) return ce::TRUE;
  ce::WCHAR path[kMaxPath] = {};
  // The device names another program's module by its process id.
  const ce::DWORD length =
      ce::GetModuleFileName(reinterpret_cast<ce::HMODULE>(static_cast<std::uintptr_t>(processId)), path, kMaxPath);
  if (length == 0) return ce::TRUE;
  if (!ce::NamesEqualNoCase(std::u16string_view(path, length), record->modulePath)) return ce::TRUE;
  record->window = window;
  return ce::FALSE;
}

bool SingleInstance::Claim(ce::HANDLE& mutex) {
  ce::WCHAR path[kMaxPath] = {};
  const ce::DWORD length = ce::GetModuleFileName(nullptr, path, kMaxPath);
  std::u16string mutexName(path, length);
  for (char16_t& c : mutexName) {
    if (c == u'\\') c = u'/';
  }
  mutex = ce::CreateMutex(nullptr, ce::TRUE, mutexName.c_str());
  // CreateMutex also returns a handle when the name exists, so only the last error tells, and it
  // must be read before another call changes it.
  if (!mutex || ce::GetLastError() != ce::ERROR_ALREADY_EXISTS) return true;
  const int priority = ce::GetThreadPriority(ce::GetCurrentThread());
  for (int attempt = 0; attempt < kSearches; ++attempt) {
    Search search{path, nullptr};
    ce::EnumWindows(FindRunningInstance, reinterpret_cast<ce::LPARAM>(&search));
    if (search.window) {
      ce::BringWindowToTop(search.window);
      // The lowest bit brings the window's owned windows forward too.
      ce::SetForegroundWindow(reinterpret_cast<ce::HWND>(reinterpret_cast<std::uintptr_t>(search.window) | 1));
      return false;
    }
    // The other copy may still be starting; idle priority leaves it the processor to create its
    // window.
    ce::SetThreadPriority(ce::GetCurrentThread(), ce::THREAD_PRIORITY_IDLE);
    ce::Sleep(kWaitMs);
    ce::SetThreadPriority(ce::GetCurrentThread(), priority);
  }
  return false;
}

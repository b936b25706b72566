// One running copy per program: a named mutex, named by the program's module path with forward
// slashes (a backslash may not appear in a mutex name). A second start looks for a top-level
// window of the program with the same module path (without regard to case), brings it with its
// owned windows to the front and ends; when it finds none within three tries, a second apart at
// idle priority, it ends all the same.
#pragma once

#include "platform/Types.h"

class SingleInstance {
 public:
  static constexpr int kSearches = 3;
  static constexpr ce::DWORD kWaitMs = 1000;

  // The mutex, initially owned, in `mutex` (close it at the end); false when another copy runs
  // (then it has been raised when its window was found).
  static bool Claim(ce::HANDLE& mutex);

  // The window search: stops (0) at a top-level window whose program has the module path, else 1.
  struct Search {
    const char16_t* modulePath;
    ce::HWND window;
  };
  static ce::BOOL FindRunningInstance(ce::HWND window, ce::LPARAM search);
};

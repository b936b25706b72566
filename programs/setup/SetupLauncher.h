// The setup launcher: a program without a window that lies on the installation medium beside the
// software package. It runs the device's cabinet installer on the package, waits for it and ends.
#pragma once

#include "platform/Types.h"

// The package beside the launcher.
constexpr char16_t kPackageName[] = u"\\tlnavdce_Wegoro_2.3A.cab";
// Paths are formatted into buffers of the device's path length (with the terminating zero).
constexpr ce::DWORD kLauncherPathChars = 260;

// The program entry: the device options (a program of the device takes them even without a
// window), then RunCabInstaller. 0, also when nothing could be installed; 2 for a malformed
// device option.
int SetupLauncherMain(int argc, char** argv);

// Starts "wceload.exe /noaskdest "<package>"" on the package beside the launcher's module and
// waits for it; the package is read-only while the installer runs and gets its attributes back.
// Without a package, or when its path does not fit the path buffer, nothing runs.
void RunCabInstaller();

// True when the file can be opened for reading as an existing file (closed at once).
bool FileExists(const ce::WCHAR* path);

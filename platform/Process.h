// Processes of the simulated device: a program of the device (a device path under the device
// root, an executable host file) started as a host process that runs on the same device (it
// inherits the device root and the namespace of named objects). Every child is reaped when it
// ends, whether or not anyone keeps or waits on its handles, so none is left behind as a zombie.
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr DWORD CREATE_NEW_CONSOLE = 0x10;

struct PROCESS_INFORMATION {
  HANDLE hProcess;  // signalled when the process ends
  HANDLE hThread;   // its main thread: signalled with the process
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// Starts `imageName` (a device path; a bare name is looked for in "\Windows\" first, then in the
// root) with the arguments of `commandLine` (split at blanks, double
// quotes group; may be null). Inheritance, environment, folder and start-up information are not
// supported: pass FALSE and nulls. The creation flags are accepted and ignored. FALSE with
// ERROR_FILE_NOT_FOUND when there is no such program, ERROR_ACCESS_DENIED when it is not
// executable. The program's module path is the device path it was started from (Paths.h); its
// command line as given, quotes and all, is in the environment variable VELOMAR_COMMAND_LINE.
BOOL CreateProcess(const WCHAR* imageName, const WCHAR* commandLine, void* processAttributes, void* threadAttributes,
                   BOOL inheritHandles, DWORD creationFlags, void* environment, const WCHAR* currentDirectory,
                   void* startupInfo, PROCESS_INFORMATION* processInformation);

// STILL_ACTIVE while the process runs; then its exit status (128 + signal number when a signal
// ended it).
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// The host arguments of a command line (exposed for tests).
int CountCommandLineArguments(const WCHAR* commandLine);

}  // namespace ce

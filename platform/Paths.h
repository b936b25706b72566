// The device's file system on the host: the device root folder, the mapping of device paths onto
// host paths, and the module path of the running program.
//
// Device paths use backslashes; a leading backslash (or none) starts at the device root, "C:\" in
// front is tolerated, "/" is accepted as a separator, "." and empty components are dropped and
// ".." never climbs above the root. Each component that exists on the host is found regardless of
// case, as on the device; components that do not exist yet keep the spelling given.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace ce {

// The host folder that stands for the device's file system.
std::string GetDeviceRoot();
void SetDeviceRoot(const std::string& hostFolder);
// "device" beside the build output, shared by every program of one build.
std::string DefaultDeviceRoot();
// Chooses the device root for a program: "--root DIR" or "--root=DIR" on the command line, else
// the environment variable VELOMAR_ROOT, else the default. False when --root has no folder.
// Programs parse their whole command line with ParseProgramOptions (ProgramOptions.h).
bool ConfigureDeviceRoot(int argc, char** argv);
// The given folder, else VELOMAR_ROOT, else the default.
void UseDeviceRoot(const std::string& given);

// "\A\b\C" form of a device path: components joined by single backslashes, "\" for the root.
std::u16string NormalizeDevicePath(std::u16string_view devicePath);
// The host path of a device path (under the device root).
std::string MapDevicePath(std::u16string_view devicePath);
// The device path of a host path inside the device root ("\" for the root itself); false for a
// host path outside it. The folders are compared after resolving links, the last component is
// taken as named (a program of the device is often a link to the build's executable).
bool HostPathToDevicePath(const std::string& hostPath, std::u16string* devicePath);

// Case folding of device names (Latin, Greek and Cyrillic letters), shared by the path lookup and
// the file services.
char16_t FoldNameChar(char16_t c);
bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b);

// The running program's module: its handle and its path as a device path. A program started from
// a host path inside the device root (as CreateProcess starts the device's programs) has that
// device path; otherwise "\Storage\Velomar\<host program name>.exe". Programs and tests may set
// their own.
HMODULE GetModuleHandle(const WCHAR* moduleName);
void SetModulePath(std::u16string_view devicePath);
std::u16string GetModulePath();
// Copies the module path of the program (module null or the program's handle) into the buffer,
// cut to size - 1 characters and terminated; returns the characters copied, 0 on failure.
DWORD GetModuleFileName(HMODULE module, WCHAR* buffer, DWORD size);

}  // namespace ce

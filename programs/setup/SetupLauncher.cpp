#include "programs/setup/SetupLauncher.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/DevicePrograms.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/ProgramOptions.h"
#include "platform/Sync.h"

namespace {

// Appends `text` to the zero-terminated `buffer` of `size` characters; false, leaving the buffer
// as it was, when the result would not fit with its terminating zero. The path once went into a
// fixed buffer unchecked: a launcher folder deep enough overflowed it.
bool AppendBounded(ce::WCHAR* buffer, std::size_t size, std::u16string_view text) {
  const std::size_t length = std::char_traits<char16_t>::length(buffer);
  if (length + text.size() + 1 > size) return false;
  text.copy(buffer + length, text.size());
  buffer[length + text.size()] = 0;
  return true;
}

// The launcher's folder: its module path up to, not including, the last backslash. False when
// the module path did not fit the buffer (a cut path names another folder).
bool LauncherFolder(ce::WCHAR (&folder)[kLauncherPathChars]) {
  const ce::DWORD length = ce::GetModuleFileName(nullptr, folder, kLauncherPathChars);
  if (length == 0 || length >= kLauncherPathChars - 1) return false;
  ce::WCHAR* end = folder + length;
  while (end != folder && *end != u'\\') --end;
  *end = 0;
  return true;
}

}  // namespace

bool FileExists(const ce::WCHAR* path) {
  const ce::HANDLE file = ce::CreateFile(path, ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr, ce::OPEN_EXISTING, 0,
                                         nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::CloseHandle(file);
  return true;
}

void RunCabInstaller() {
  ce::WCHAR package[kLauncherPathChars] = {};
  if (!LauncherFolder(package) || !AppendBounded(package, kLauncherPathChars, kPackageName)) return;
  // Room for the option, the blank and the quotes around the longest path.
  constexpr std::u16string_view kOption = u"/noaskdest \"";
  ce::WCHAR commandLine[kOption.size() + kLauncherPathChars + 1] = {};
  AppendBounded(commandLine, std::size(commandLine), kOption);
  AppendBounded(commandLine, std::size(commandLine), package);
  AppendBounded(commandLine, std::size(commandLine), u"\"");
  if (!FileExists(package)) return;

  const ce::DWORD attributes = ce::GetFileAttributes(package);
  if (attributes == ce::INVALID_FILE_ATTRIBUTES) return;
  ce::SetFileAttributes(package, attributes | ce::FILE_ATTRIBUTE_READONLY);
  ce::PROCESS_INFORMATION installer{};
  if (ce::CreateProcess(u"wceload.exe", commandLine, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr,
                        &installer)) {
    ce::WaitForSingleObject(installer.hProcess, ce::INFINITE);
    ce::DWORD code = 0;
    ce::GetExitCodeProcess(installer.hProcess, &code);  // the installer reports for itself
    ce::CloseHandle(installer.hThread);
    ce::CloseHandle(installer.hProcess);
  }
  ce::SetFileAttributes(package, attributes);
}

int SetupLauncherMain(int argc, char** argv) {
  ce::ProgramOptions options;
  std::string error;
  if (!ce::ParseProgramOptions(argc, argv, options, &error)) {
    std::fprintf(stderr, "SetupLauncher: %s\n", error.c_str());
    return 2;
  }
  ce::ApplyProgramOptions(options);
  // The device's reboot takes it down with the others.
  ce::SetRebootEndsProcess(true);
  RunCabInstaller();
  return 0;
}

// The processes of one simulated device: a program restarted by the device is no child of the
// test, so a test that waits for a restart's end looks for the device's namespace variable
// (DeviceNamespace) in the environment of the machine's processes.
#pragma once

#include <filesystem>
#include <string>

#include "support/ProgramRun.h"

// Whether a process with the variable ("NAME=VALUE") in its environment runs.
inline bool DeviceProcessRuns(const std::string& variable) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string environment = FileText(entry.path() / "environ");
    std::size_t at = 0;
    while (at < environment.size()) {
      const std::size_t end = environment.find('\0', at);
      if (environment.compare(at, (end == std::string::npos ? environment.size() : end) - at, variable) == 0) return true;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return false;
}

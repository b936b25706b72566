/*
 * Passes each program start to the installed launcher, or to LaunchProcess when none is installed;
 * empty parameters reach LaunchProcess as null.
 */
#include "programs/shell/ShellLauncher.h"

#include <utility>

#include "foundation/DeviceEnvironment.h"

namespace {

// A function-local static exists from its first use, whatever the initialization order of other
// static objects.
ShellLauncher::Launch& Installed() {
  static ShellLauncher::Launch launch;
  return launch;
}

}  // namespace

void ShellLauncher::Set(Launch launch) { Installed() = std::move(launch); }

bool ShellLauncher::Start(const std::string& program, const std::string& parameters) {
  if (Installed()) return Installed()(program, parameters);
  return LaunchProcess(program.c_str(), parameters.empty() ? nullptr : parameters.c_str());
}

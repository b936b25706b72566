// How the shell starts other programs (the navigator, the MP3 player): without waiting, a start that
// fails is not reported. Tests put a recording launcher in its place.
#pragma once

#include <functional>
#include <string>

class ShellLauncher {
 public:
  // program: a device path; parameters: the command-line text (empty: none).
  using Launch = std::function<bool(const std::string& program, const std::string& parameters)>;

  // Null restores the device's own start (LaunchProcess).
  static void Set(Launch launch);
  static bool Start(const std::string& program, const std::string& parameters);
};

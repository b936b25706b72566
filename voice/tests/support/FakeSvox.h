// A deterministic stand-in for the speech library, registered under "svoxdll.dll": every file
// of the voice folder that exists is a lingware of two voices ("<language> A", "<language> B"),
// a text gives `samplesPerChar` samples per character (the character code as the sample value)
// in callbacks of `chunk` samples, and a named entry point can be made to fail. Every call is
// logged by its name without the "SVOX_" prefix.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct FakeSvox {
  std::vector<std::string> calls;
  std::set<std::string> failing;
  std::uint32_t samplesPerChar = 100;
  std::uint32_t chunk = 1000;
  std::uint32_t sampleRate = 22050;
  int synthDelayMs = 0;  // a slow synthesis, per text

  // Registers the fake under "svoxdll.dll" and makes this the fake's state (until Uninstall).
  void Install();
  static void Uninstall();
  std::vector<std::string> CallsSince(std::size_t from) const {
    return {calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end()};
  }
};

// Switches an outside sound output (an amplifier or a car kit) on before the program plays and
// off after it: the sound manager's playback listener, told when a run of voice output starts
// (On) and when it has ended (Off).
#pragma once

#include <cstdint>

class OutputSwitch {
 public:
  virtual ~OutputSwitch() = default;
  // 0 when the output was switched.
  virtual int On() = 0;
  virtual int Off() = 0;
  // While disabled, On switches nothing.
  virtual void SetEnabled(std::uint8_t enabled) = 0;
};

// The name the sound manager knows it by.
using PlaybackListener = OutputSwitch;

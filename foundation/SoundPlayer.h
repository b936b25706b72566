// The sound manager's second play interface: sounds of their own volume category (1), queued
// behind the voice output's.
#pragma once

#include <cstdint>

#include "foundation/OutputSwitch.h"

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // As SoundService::PlayWave; `unused` is taken and ignored.
  virtual int PlayWave(const char* fileName, std::int32_t validityMs, bool last, int unused) = 0;
  virtual void SetPlaybackListener(PlaybackListener* listener) = 0;
  virtual void Disable() = 0;
  virtual void Enable() = 0;
  virtual void SetAudioDirectory(const char* folder) = 0;
};

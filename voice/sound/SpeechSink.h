// Where the speech library's output goes: every registered sink gets the audio and the markers.
#pragma once

#include <cstdint>

#include "foundation/String.h"

class SpeechSink {
 public:
  virtual ~SpeechSink() = default;
  virtual void OnAudio(const std::int16_t* samples, std::uint32_t count) = 0;
  virtual void OnMarker(const String& name, std::uint32_t value) = 0;

  // The process's sinks, in the order they were added.
  static void Register(SpeechSink* sink);
  static void Unregister(SpeechSink* sink);
  // The two output callbacks the engine hands the speech library.
  static void AudioCallback(std::uint32_t, std::uint32_t, const std::int16_t* samples, std::uint32_t count);
  static void MarkerCallback(std::uint32_t, std::uint32_t, const char* name, std::uint32_t value);
};

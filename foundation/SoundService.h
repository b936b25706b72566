// The program's sound service as the application services hand it out (AppServices::
// GetSoundManager): sound files and texts played through one queue, the listener told when a run
// of sound starts and ends, and the speech engine's voices. Voice output implements it together
// with SoundPlayer and LevelSource in one object and installs a factory for it.
#pragma once

#include <cstdint>

#include "foundation/OutputSwitch.h"

class String;
// Defined by the speech engine binding of voice output; the service only passes them on.
class TtsVoice;
class TtsVoiceArray;

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Queues a sound file (a name relative to the audio folder, or a path beginning with a
  // backslash) that may wait `validityMs` before it is dropped; `last` marks the last sound of an
  // announcement and starts playing at once. 1 when a loader took the file, else 0.
  virtual int PlayWave(const char* fileName, std::int32_t validityMs, bool last) = 0;
  // Queues a text for the speech engine; always 0.
  virtual int Speak(const char* text, std::int32_t validityMs, bool last) = 0;
  // Told when a run of voice output starts and ends; null removes it. It stays the caller's.
  virtual void SetPlaybackListener(PlaybackListener* listener) = 0;
  // While disabled nothing is queued; what was queued plays on.
  virtual void Disable() = 0;
  virtual void Enable() = 0;
  // The folder that relative names are resolved in (ending with a backslash).
  virtual void SetAudioDirectory(const char* folder) = 0;
  virtual bool IsTtsAvailable() = 0;
  virtual void GetTtsVoices(TtsVoiceArray& voices) = 0;
  virtual bool SelectTtsVoice(const TtsVoice& voice) = 0;
  // True when the speech engine was set up with the language files of the folder.
  virtual bool LoadTtsLingware(const String& folder) = 0;
};

// Makes the program's sound manager (also a SoundPlayer and a LevelSource); null when it cannot.
using SoundManagerFactory = SoundService* (*)();

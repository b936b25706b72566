// The text-to-speech engine: binds the speech library, finds the lingware files of the voice
// folder, lists their voices, opens engine and channel of the chosen voice and synthesises texts
// whose audio reaches the speech sinks through the library's callbacks. Every operation holds
// the engine's lock from start to end, a whole synthesis included.
#pragma once

#include <memory>

#include "foundation/CriticalSection.h"
#include "foundation/String.h"
#include "foundation/TtsVoice.h"
#include "voice/sound/SvoxLibrary.h"

class TtsEngine {
 public:
  // The lingware files looked for, in this order.
  static constexpr int kLingwareFiles = 7;
  static const char* const kLingwareNames[kLingwareFiles];

  TtsEngine();
  virtual ~TtsEngine();
  TtsEngine(const TtsEngine&) = delete;
  TtsEngine& operator=(const TtsEngine&) = delete;

  bool IsLoaded() const { return library_ != nullptr; }
  bool LoadLingware(const String& folder);
  void GetVoices(TtsVoiceArray& voices);
  bool SelectVoice(const TtsVoice& voice);
  bool Speak(const char16_t* text);
  bool Abort();
  bool Reset();
  std::uint32_t GetSampleRate() const { return sampleRate_; }

 private:
  bool Initialize();
  bool AbortLocked();
  void ResetLocked();

  std::unique_ptr<SvoxLibrary> library_;
  SvoxHandle system_ = 0;
  SvoxHandle lingware_ = 0;
  SvoxHandle engine_ = 0;
  SvoxHandle channel_ = 0;
  std::uint32_t sampleRate_ = 0;
  String voiceFolder_;
  std::vector<String> lingwareFiles_;
  TtsVoice current_;
  CriticalSection lock_;
};

// A speech voice as the speech library lists it, and the list the sound service fills.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/String.h"

class TtsVoice {
 public:
  TtsVoice() = default;
  TtsVoice(const TtsVoice&) = default;
  TtsVoice& operator=(const TtsVoice&) = default;
  virtual ~TtsVoice() = default;

  String name;                 // opens the channel
  std::uint32_t number1 = 0;   // two numbers the library reports; not used by the system
  std::uint32_t number2 = 0;
  String language;             // "de-DE", cut from the lingware file name
  String lingwareFile;         // "svoxde-DE.pil"
  std::uint32_t index = 0;     // voice index within the lingware file
};

class TtsVoiceArray {
 public:
  TtsVoiceArray() = default;
  TtsVoiceArray(const TtsVoiceArray&) = delete;
  TtsVoiceArray& operator=(const TtsVoiceArray&) = delete;
  virtual ~TtsVoiceArray() = default;

  void Add(const TtsVoice& voice) { voices_.push_back(voice); }
  int GetCount() const { return static_cast<int>(voices_.size()); }
  const TtsVoice& operator[](int i) const { return voices_[static_cast<std::size_t>(i)]; }
  void RemoveAll() { voices_.clear(); }

 private:
  std::vector<TtsVoice> voices_;
};

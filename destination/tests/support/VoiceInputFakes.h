// A recogniser's voice-input service for the destination tests (its listeners and the state its
// first slot reports) and a sound player that records what it was asked to play.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame/IVoiceInputService.h"
#include "foundation/SoundPlayer.h"

namespace destination_test {

class FakeVoiceService : public IVoiceInputService {
 public:
  std::int32_t Reserved0() override { return state; }
  std::int32_t Reserved1(std::int32_t value) override { return value; }
  bool AddListener(VoiceInputListener* listener) override {
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
    return true;
  }
  bool RemoveListener(VoiceInputListener* listener) override {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end()) return false;
    listeners.erase(it);
    return true;
  }
  void SetEngine(VoiceRecogniser*) override {}
  VoiceRecogniser* GetEngine() override { return nullptr; }

  std::int32_t state = 0;
  std::vector<VoiceInputListener*> listeners;
};

// Each play as "<file> <validity> <last> <fourth argument>".
class RecordingSoundPlayer : public SoundPlayer {
 public:
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last, int unused) override {
    played.push_back(std::string(fileName) + " " + std::to_string(validityMs) + " " + (last ? "1" : "0") + " " +
                     std::to_string(unused));
    return 0;
  }
  void SetPlaybackListener(PlaybackListener*) override {}
  void Disable() override {}
  void Enable() override {}
  void SetAudioDirectory(const char*) override {}

  std::vector<std::string> played;
};

}  // namespace destination_test

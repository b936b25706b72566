// A sound manager for tests of its users: all three interfaces in one object, each call recorded
// as a line ("play Audio\StartUp.wav 9000 1", "listener set", "audio folder X", ...).
#pragma once

#include <string>
#include <vector>

#include "foundation/LevelSource.h"
#include "foundation/SoundPlayer.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"

// All three interfaces write to one list, so a test can check the order of calls across them.
class FakeSoundManager : public SoundService, public SoundPlayer, public LevelSource {
 public:
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last) override {
    Note("play " + std::string(fileName ? fileName : "(null)") + " " + std::to_string(validityMs) + " " +
         std::to_string(last ? 1 : 0));
    return 1;
  }
  // The prefix "player" tells this overload from the other in the list. Its last argument is not
  // recorded.
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last, int) override {
    Note("player play " + std::string(fileName ? fileName : "(null)") + " " + std::to_string(validityMs) + " " +
         std::to_string(last ? 1 : 0));
    return 1;
  }
  int Speak(const char* text, std::int32_t, bool) override {
    Note("speak " + std::string(text ? text : ""));
    return 0;
  }
  void SetPlaybackListener(PlaybackListener* listener) override {
    // Only stored, not called from here: a test fetches it with Listener() and makes the callbacks
    // itself.
    listener_ = listener;
    Note(listener ? "listener set" : "listener cleared");
  }
  void Disable() override { Note("disable"); }
  void Enable() override { Note("enable"); }
  void SetAudioDirectory(const char* folder) override { Note("audio folder " + std::string(folder ? folder : "")); }
  // Speech is reported as missing, and choosing a voice or loading lingware fails too, so users
  // see one consistent state.
  bool IsTtsAvailable() override { return false; }
  void GetTtsVoices(TtsVoiceArray&) override {}
  bool SelectTtsVoice(const TtsVoice&) override { return false; }
  bool LoadTtsLingware(const String& folder) override {
    Note("lingware " + std::string(String(kEncodingNarrow, folder).GetNarrow()));
    return false;
  }
  void SetValue(int channel, int value) override { Note("volume " + std::to_string(channel) + " " + std::to_string(value)); }
  void SetMuteDelay(int milliseconds) override { Note("mute delay " + std::to_string(milliseconds)); }

  // A reference to the live list, which grows with later calls; copy it to keep a snapshot.
  const std::vector<std::string>& Calls() const { return calls_; }
  PlaybackListener* Listener() const { return listener_; }

 protected:
  // Each recorded call passes through here, so a derived fake can react to it. An override must
  // call this one to keep Calls() filled.
  virtual void Note(const std::string& call) { calls_.push_back(call); }

 private:
  std::vector<std::string> calls_;
  PlaybackListener* listener_ = nullptr;
};

// The navigation program's one sound service: sound files through the WAV loader into the
// wave-out player, the volume of each category and the mute delay of an outside amplifier. It is
// the main play interface (category 0), the second play interface (category 1) and the volume
// interface of the application services.
//
// Texts go through the speech queue, whose worker speaks them into the same player.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/LevelSource.h"
#include "foundation/SoundPlayer.h"
#include "foundation/SoundService.h"
#include "voice/sound/SpeechQueue.h"
#include "voice/sound/WaveOutPlayer.h"

class AmProxyBase;
class TimerManager;

class SoundManager : public SoundService, public SoundPlayer, public LevelSource {
 public:
  static constexpr std::size_t kPathCapacity = 260;  // characters with the terminating zero
  static constexpr int kVoiceCategory = 0;
  static constexpr int kPlayerCategory = 1;

  // The program's manager: its player on the audio manager's channel "Navigation", pumped by the
  // timer manager of the user-interface thread.
  SoundManager();
  // Tests: the player's proxy (taken; null for none) and the timer manager (null: no pump timer).
  SoundManager(AmProxyBase* proxy, TimerManager* timers);
  ~SoundManager() override;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // SoundService
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last) override;
  int Speak(const char* text, std::int32_t validityMs, bool last) override;
  void SetPlaybackListener(PlaybackListener* listener) override;
  void Disable() override;
  void Enable() override;
  void SetAudioDirectory(const char* folder) override;
  bool IsTtsAvailable() override;
  void GetTtsVoices(TtsVoiceArray& voices) override;
  bool SelectTtsVoice(const TtsVoice& voice) override;
  bool LoadTtsLingware(const String& folder) override;

  // SoundPlayer
  int PlayWave(const char* fileName, std::int32_t validityMs, bool last, int unused) override;

  // LevelSource: the category's volume, and the mute delay.
  void SetValue(int category, int value) override;
  void SetMuteDelay(int milliseconds) override;

  // The full path of a file name, in `path` (kPathCapacity characters with the zero): a name
  // beginning with a backslash as it is, else after the audio folder, the setting Audio
  // AudioDirectory or the program folder. False when no path could be built within the room.
  bool ResolvePath(const char* fileName, char* path) const;

  WaveOutPlayer& GetPlayer() { return player_; }
  SpeechQueue& GetSpeechQueue() { return speech_; }
  bool IsEnabled() const { return enabled_ != 0; }
  const char* GetAudioDirectory() const { return audioFolder_; }

 private:
  int PlayFile(const char* fileName, int category, std::int32_t validityMs, bool last);

  WaveOutPlayer player_;
  SpeechQueue speech_;  // after the player: it is gone before the player it queues into
  std::atomic<std::uint8_t> enabled_{1};  // switched on the user-interface thread, read by every player
  char* audioFolder_ = nullptr;
};

// The factory that the program installs (AppServices::SetSoundManagerFactory).
SoundService* MakeSoundManager();

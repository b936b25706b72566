// The one queue through which every sound of the program reaches the loudspeaker. Buffers play
// strictly in the order they were queued, through the platform's wave output: the device is
// opened for a run of sounds of one category and format and closed when the run is over. Before
// it opens, the player asks the audio manager for the focus on its channel, tells the playback
// listener (an outside amplifier, which may need a mute delay to come up), and sets the volume of
// the buffer's category. Buffers that wait longer than their validity are dropped; a device that
// keeps a buffer longer than its validity is reset and the rest played again.
//
// No thread of its own: a 300 ms timer on the user-interface thread pumps it while it plays, and
// so does every buffer queued with the start flag. One recursive lock guards everything; the 30 ms
// wait for the audio manager's answer happens under it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/OutputSwitch.h"
#include "foundation/StopWatch.h"
#include "foundation/Timer.h"
#include "platform/WaveOut.h"

class AmProxyBase;
class SoundBuffer;
class TimerManager;
class WaveOutPlayer;

class SoundPumpTimer : public Timer {
 public:
  static constexpr std::int32_t kIntervalMs = 300;
  explicit SoundPumpTimer(WaveOutPlayer* player) : Timer(kIntervalMs, true), player_(player) {}
  void OnTimer() override;

 private:
  WaveOutPlayer* player_;
};

class WaveOutPlayer {
 public:
  // Focus states of the audio channel.
  static constexpr int kNoFocus = 1;
  static constexpr int kFocusRequested = 2;
  static constexpr int kFocusGranted = 3;
  // How long a focus request waits for the audio manager's answer.
  static constexpr std::int32_t kFocusAnswerMs = 30;
  static constexpr std::uint32_t kNothingToRestore = 0xFFFFFFFFu;

  // Takes the audio-manager proxy of the channel (null: none, as without an audio manager).
  explicit WaveOutPlayer(AmProxyBase* proxy);
  virtual ~WaveOutPlayer();
  WaveOutPlayer(const WaveOutPlayer&) = delete;
  WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

  // Takes the buffer, stamps it and queues it; a start-flagged buffer starts playing at once.
  void Enqueue(SoundBuffer* buffer);
  // Pumps as a start-flagged buffer would: what waits starts playing. For an announcement whose
  // last sound could not be queued.
  void Start();
  // Volume of a category: 0 to 0xFFFF, 0 mutes it, negative leaves the device volume alone.
  void SetVolume(int category, int value);
  void SetMuteDelay(int milliseconds);
  void SetPlaybackListener(PlaybackListener* listener);
  // Registers the pump timer there; once.
  void AttachTimerManager(TimerManager* timers);
  // Drops every waiting buffer and, when the device can be reset, the playing ones.
  void Clear();

  void Pump(bool fromTimer);
  void OnPumpTimer();

  // State, for tests and diagnostics.
  bool IsDeviceOpen();
  bool IsPlaying();
  int GetFocusState();
  std::size_t PendingCount();
  std::size_t PlayingCount();
  std::uint32_t GetSavedVolume();

 private:
  enum class Answer { kWritten, kLater, kDropped };

  Answer Submit(SoundBuffer* buffer);
  bool HasVolumeEntry(int category) const;
  void SaveDeviceVolume(int category);
  void ApplyVolume(int category);
  void EndPlayback();
  void CloseStream();
  void FreeHeader(ce::WAVEHDR* header);
  void Recycle(ce::WAVEHDR* header);
  void DrainMessages();
  bool Registered() const;

  std::vector<std::unique_ptr<ce::WAVEHDR>> freeHeaders_;
  bool open_ = false;
  ce::HWAVEOUT stream_ = nullptr;
  std::uint32_t savedVolume_ = 0xF000;
  bool playing_ = false;
  std::uint32_t muteDelay_ = 0;
  bool muteWaiting_ = false;
  std::int32_t channelPercent_ = 100;
  std::deque<SoundBuffer*> pendingQueue_;
  std::deque<SoundBuffer*> playingQueue_;
  CriticalSection lock_;
  std::int16_t openCategory_ = 0;
  std::uint32_t openSamplesPerSec_ = 0;
  std::uint16_t openBitsPerSample_ = 0;
  std::vector<std::int32_t> volumes_;
  PlaybackListener* listener_ = nullptr;
  SoundPumpTimer pumpTimer_{this};
  TimerManager* timers_ = nullptr;
  StopWatch muteWatch_;
  std::unique_ptr<AmProxyBase> proxy_;
  int focusState_ = kNoFocus;
};

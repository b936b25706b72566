// Turns texts into sound: joins the fragments of one announcement into an utterance, and a worker
// of its own speaks the utterances one after the other through the speech engine. The engine's
// audio is collected into sound buffers that go into the same wave-out player queue as the
// recorded phrases, so speech and recordings play strictly in the order they were queued.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "foundation/CriticalSection.h"
#include "foundation/Runnable.h"
#include "foundation/Thread.h"
#include "foundation/TtsVoice.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/SpeechSink.h"
#include "voice/sound/TtsEngine.h"

class WaveOutPlayer;

class SpeechQueue : public SpeechSink, public Runnable {
 public:
  static constexpr std::uint32_t kBufferBytes = 51200;
  static constexpr std::uint32_t kValidityMs = 30000;

  SpeechQueue();
  ~SpeechQueue() override;
  SpeechQueue(const SpeechQueue&) = delete;
  SpeechQueue& operator=(const SpeechQueue&) = delete;

  // The player the buffers go to (not owned); set before every append, by whichever thread
  // speaks, while the worker reads it.
  void SetPlayer(WaveOutPlayer* player) { player_.store(player, std::memory_order_release); }
  bool Append(const char* text, std::int32_t category, std::int32_t validityMs, bool last);
  bool IsEngineLoaded() const { return engine_ && engine_->IsLoaded(); }
  // True while an utterance waits or the worker speaks one: once false, what was appended is in
  // the player's queue.
  bool IsBusy();
  void GetVoices(TtsVoiceArray& voices);
  bool SelectVoice(const TtsVoice& voice);
  bool LoadLingware(const String& folder);

  // Runnable, on the worker.
  void Step(Thread* thread) override;
  // SpeechSink, on the worker.
  void OnAudio(const std::int16_t* samples, std::uint32_t count) override;
  void OnMarker(const String& name, std::uint32_t value) override;

 private:
  void SetFormat(std::uint32_t sampleRate);
  void QueueCurrent(bool start);

  std::atomic<WaveOutPlayer*> player_{nullptr};
  std::unique_ptr<TtsEngine> engine_;
  SoundBuffer* current_ = nullptr;
  std::array<std::uint8_t, SoundBuffer::kFormatBytes> format_{};
  std::int32_t category_ = 0;       // of the utterance being built
  std::int32_t speakingCategory_ = 0;  // of the utterance the worker speaks
  std::unique_ptr<Thread> worker_;
  std::deque<std::pair<std::string, std::int32_t>> utterances_;
  CriticalSection lock_;
  std::optional<std::string> building_;
  bool speaking_ = false;  // under lock_
};

// Real speech for tests and for tools/speak: texts through the speech library on espeak-ng, the
// speech queue and the sound manager into the headless WAV file sink of the current device root.
// The caller sets up the device root; the run copies the lingware files into the program's
// "TTS\" folder, carries the library on the device and plays every utterance out. The sink plays
// on the platform clock: the run installs a test clock and moves it on while it plays out, so an
// utterance takes the time of its synthesis, not the time it sounds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TtsVoice.h"
#include "platform/Clock.h"
#include "support/SoundFixtures.h"

class SoundManager;

namespace soundtest {

class SpeechRun {
 public:
  static constexpr const char16_t* kProgram = u"\\Storage\\Velomar\\VelomarApp.exe";
  static constexpr const char16_t* kVoiceFolder = u"\\Storage\\Velomar\\TTS\\";

  // `lingwareFolder`: host folder holding the lingware files.
  explicit SpeechRun(const std::string& lingwareFolder);
  ~SpeechRun();
  SpeechRun(const SpeechRun&) = delete;
  SpeechRun& operator=(const SpeechRun&) = delete;

  SoundManager& Manager() { return *manager_; }
  // The program's call at start: the lingware of the program folder's "TTS\".
  bool LoadLingware();
  // Every voice the lingware lists, in the library's order.
  std::vector<TtsVoice> Voices();
  // Selects the first voice of the locale ("de-DE"), or the one of that name when `name` is not
  // empty. False when there is none or the library refuses it.
  bool SelectVoice(const std::string& locale, const std::string& name = {});

  // Speaks 8-bit text (code page 1252) as one announcement and plays it out; the samples it
  // added to the sink (empty when nothing played within 60 s).
  std::vector<std::int16_t> Say(const std::string& text);
  // The player's runs ended so far; waits until a run after `endsBefore` of them has ended and the
  // player is idle (false after 60 s).
  int RunsEnded() const { return listener_.ends; }
  bool PlayOut(int endsBefore);
  // Host path of the sink's WAV file and of its log.
  std::string SinkPath() const;
  std::string SinkLog() const;

 private:
  // Counts the player's runs; the worker thread may start one.
  class RunCounter : public PlaybackListener {
   public:
    int On() override { return 0; }
    int Off() override {
      ++ends;
      return 0;
    }
    void SetEnabled(std::uint8_t) override {}
    std::atomic<int> ends{0};
  };

  std::unique_ptr<ce::TestClock> clock_;
  RunCounter listener_;
  std::unique_ptr<SoundManager> manager_;
};

// A voice's text (name, language) as UTF-8.
std::string Utf8(const String& text);

// The level of 16-bit samples: peak, root mean square, and the share of 20 ms windows whose
// mean square is above the given level (sound rather than silence).
struct SpeechLevel {
  std::int32_t peak = 0;
  double rms = 0;
  double voicedShare = 0;
};
SpeechLevel MeasureSpeech(const std::vector<std::int16_t>& samples, double windowRms = 300);

}  // namespace soundtest

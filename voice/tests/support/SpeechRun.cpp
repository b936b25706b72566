/*
 * Drives text through the speech library and the sound manager into the sink file, and measures
 * what comes out. A run sets the module path and the device configuration for the whole process
 * and its destructor resets them, so two runs must not overlap. Say ties the parts together: it
 * queues the text, PlayOut pumps until the run has ended, and the samples added to the sink file
 * are returned.
 */
#include "support/SpeechRun.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/WaveOutFileSink.h"
#include "voice/sound/SoundManager.h"
#include "voice/svoxdll/SvoxDll.h"

namespace soundtest {

std::string Utf8(const String& text) {
  const String converted(kEncodingWide, text);
  const char16_t* wide = converted.GetWide();
  return wide != nullptr ? ce::ToUtf8(wide) : std::string();
}

SpeechRun::SpeechRun(const std::string& lingwareFolder) : clock_(std::make_unique<ce::TestClock>()) {
  RegisterSvoxDll();
  ce::SetModulePath(kProgram);
  const std::string tts = ce::MapDevicePath(kVoiceFolder);
  std::filesystem::create_directories(tts);
  for (const auto& entry : std::filesystem::directory_iterator(lingwareFolder)) {
    // Overwriting lets a second run use the same device root; without it copy_file would throw on
    // the files left there. The folder must hold plain files only, as copy_file also throws on a
    // subfolder.
    std::filesystem::copy_file(entry.path(), tts + "/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  ce::DeviceConfig config;
  config.libraries = {u"svoxdll.dll"};
  config.waveOut = "file";
  ce::SetDeviceConfig(config);
  manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
  manager_->SetPlaybackListener(&listener_);
}

SpeechRun::~SpeechRun() {
  // Members would be destroyed only after this body, so the manager is reset by hand to go while
  // the clock and the device configuration are still in place. The listener it points to is a
  // member declared before it and outlives it.
  manager_.reset();
  clock_.reset();
  ce::ResetDeviceConfig();
  ce::SetModulePath(u"");
}

bool SpeechRun::LoadLingware() { return manager_->LoadTtsLingware(String(kVoiceFolder)); }

std::vector<TtsVoice> SpeechRun::Voices() {
  TtsVoiceArray list;
  manager_->GetTtsVoices(list);
  std::vector<TtsVoice> voices;
  for (int i = 0; i < list.GetCount(); ++i) voices.push_back(list[i]);
  return voices;
}

bool SpeechRun::SelectVoice(const std::string& locale, const std::string& name) {
  for (const TtsVoice& voice : Voices()) {
    if (Utf8(voice.language) == locale && (name.empty() || Utf8(voice.name) == name)) {
      // The first match decides: if the library refuses that voice, later ones of the same locale
      // are not tried.
      return manager_->SelectTtsVoice(voice);
    }
  }
  return false;
}

std::vector<std::int16_t> SpeechRun::Say(const std::string& text) {
  const std::size_t before = SinkSamples(SinkPath()).size();
  // Read before Speak, so that a run which ends quickly still counts as a new one.
  const int ends = listener_.ends;
  manager_->Speak(text.c_str(), 16000, true);
  if (!PlayOut(ends)) return {};
  const std::vector<std::int16_t> all = SinkSamples(SinkPath());
  // Only the samples past the earlier count are returned. The min keeps the range valid if the
  // file is now shorter: with 1000 before and 800 now, the result is empty.
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
}

// Pumps as the player's timer would until a run has started and ended and the player is idle.
// The run starts once the worker has spoken the whole utterance (its last buffer carries the
// start flag); the sink plays it as fast as the test clock is moved on.
bool SpeechRun::PlayOut(int endsBefore) {
  WaveOutPlayer& player = manager_->GetPlayer();
  // The limit counts real time, so moving the test clock on does not use it up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool busy = player.PendingCount() > 0 || player.PlayingCount() > 0 || player.IsDeviceOpen();
    // Being idle is not enough, because the player is also idle while the worker is still
    // synthesising; the count of ended runs tells the two apart.
    if (listener_.ends > endsBefore && !busy) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock_->Advance(20);
    player.OnPumpTimer();
  }
}

std::string SpeechRun::SinkPath() const { return ce::WaveOutSinkPath(); }
std::string SpeechRun::SinkLog() const {
  const std::vector<std::uint8_t> bytes = ReadFile(ce::WaveOutSinkLogPath());
  return std::string(bytes.begin(), bytes.end());
}

SpeechLevel MeasureSpeech(const std::vector<std::int16_t>& samples, double windowRms) {
  SpeechLevel level;
  // Without samples there are no windows, and the divisions below would be by zero.
  if (samples.empty()) return level;
  constexpr std::size_t kWindow = 441;  // 20 ms at 22050 Hz
  double total = 0;
  std::size_t windows = 0, voiced = 0;
  for (std::size_t start = 0; start < samples.size(); start += kWindow) {
    double sum = 0;
    const std::size_t end = std::min(samples.size(), start + kWindow);
    for (std::size_t i = start; i < end; ++i) {
      const double v = samples[i];
      sum += v * v;
      // Widened before abs, so that -32768 gives a peak of 32768.
      level.peak = std::max<std::int32_t>(level.peak, std::abs(static_cast<std::int32_t>(samples[i])));
    }
    total += sum;
    ++windows;
    // A short last window is averaged over its own length but counts as a whole one in the share:
    // 1000 samples make windows of 441, 441 and 118, and two of them above the level give a share
    // of 2/3.
    if (std::sqrt(sum / static_cast<double>(end - start)) > windowRms) ++voiced;
  }
  level.rms = std::sqrt(total / static_cast<double>(samples.size()));
  level.voicedShare = static_cast<double>(voiced) / static_cast<double>(windows);
  return level;
}

}  // namespace soundtest

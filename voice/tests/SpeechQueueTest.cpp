// The speech queue with the fake speech library, through the sound manager into the wave-out
// test device. The fake's samples are the character codes of the spoken text, so the written
// bytes show what was spoken and in what order.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutTestDevice.h"
#include "support/FakeSvox.h"
#include "voice/sound/SoundManager.h"

namespace {

class SpeechQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.Install();
    ce::DeviceConfig config;
    config.libraries = {u"svoxdll.dll"};
    ce::SetDeviceConfig(config);
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    application_.InitInstance();
    AppServices::Get()->Init();
    device_.SetAutoFinish(true);
    std::filesystem::create_directories(ce::MapDevicePath(u"\\Storage\\Velomar\\TTS"));
    std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\TTS\\svoxde-DE.pil")) << "x";
    manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
    ASSERT_TRUE(manager_->IsTtsAvailable());
    ASSERT_TRUE(manager_->LoadTtsLingware(String(u"\\Storage\\Velomar\\TTS\\")));
    TtsVoiceArray voices;
    manager_->GetTtsVoices(voices);
    ASSERT_EQ(voices.GetCount(), 2);
    ASSERT_TRUE(manager_->SelectTtsVoice(voices[0]));
  }
  void TearDown() override {
    manager_.reset();
    AppServices::Get()->Shutdown();
    application_.ExitInstance();
    ce::SetModulePath(u"");
    FakeSvox::Uninstall();
    ce::ResetDeviceConfig();
  }

  // The text the device has played so far: one character per run of the fake's samples.
  std::string Played() {
    std::vector<std::uint8_t> bytes;
    for (const auto& written : device_.WrittenBuffers()) bytes.insert(bytes.end(), written.bytes.begin(), written.bytes.end());
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2 * fake_.samplesPerChar) text.push_back(static_cast<char>(bytes[i]));
    return text;
  }
  // Waits until as much text as `text` has been played (5 s at most). The space the engine
  // speaks after an utterance's marker goes out with the next utterance.
  std::string WaitFor(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      const std::string played = Played();
      if (played.size() >= text.size()) return played;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Played();
  }

  ce::TestDeviceRoot root_;
  FakeSvox fake_;
  ce::WaveOutTestDevice device_;
  Application application_;
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(SpeechQueueTest, FragmentsBecomeOneUtteranceAndALoneLastFragmentIsSpokenAlone) {
  manager_->Speak("In", 16000, false);
  manager_->Speak("300 m", 16000, false);
  manager_->Speak("turn left", 16000, true);
  EXPECT_EQ(WaitFor("In 300 m turn left"), "In 300 m turn left");
  manager_->Speak("Arrived", 16000, true);
  EXPECT_EQ(WaitFor("In 300 m turn left Arrived"), "In 300 m turn left Arrived");
}

TEST_F(SpeechQueueTest, ALongSynthesisGivesSeveralBuffersOnlyTheLastStarting) {
  fake_.samplesPerChar = 1000;
  fake_.chunk = 30000;  // larger than one buffer: split
  const std::string text(60, 'a');
  manager_->Speak(text.c_str(), 16000, true);
  WaitFor(text);
  const auto written = device_.WrittenBuffers();
  ASSERT_GE(written.size(), 3u);
  std::size_t bytes = 0;
  for (const auto& w : written) {
    EXPECT_LT(w.bytes.size(), SpeechQueue::kBufferBytes);
    bytes += w.bytes.size();
  }
  EXPECT_EQ(bytes, 2u * 1000u * 60u);  // the trailing space goes out with the next utterance
}

TEST_F(SpeechQueueTest, AppendsFromSeveralThreadsWhileItSpeaksLoseNothing) {
  fake_.samplesPerChar = 4;
  constexpr int kThreads = 4;
  constexpr int kTexts = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTexts; ++i) manager_->Speak(std::string(1, static_cast<char>('A' + t)).c_str(), 0, true);
    });
  }
  for (auto& thread : threads) thread.join();
  // Each utterance plays its letter; its trailing space goes out with the next one.
  const std::size_t expected = 2 * kThreads * kTexts - 1;
  const std::string played = WaitFor(std::string(expected, '.'));
  ASSERT_EQ(played.size(), expected);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(played.begin(), played.end(), static_cast<char>('A' + t)), kTexts);
  }
}

// Each round lets the worker run dry and pause, then several threads append at once: appends
// that race the worker's pause must wake it, or the round never finishes.
TEST_F(SpeechQueueTest, AppendsRacingTheWorkersPauseAreNeverLost) {
  fake_.samplesPerChar = 2;
  constexpr int kThreads = 3;
  std::size_t spoken = 0;
  for (int round = 0; round < 100; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&] { manager_->Speak("x", 0, true); });
    for (auto& thread : threads) thread.join();
    spoken += 2 * kThreads;  // each "x" with the space behind it, the last space still held back
    ASSERT_EQ(WaitFor(std::string(spoken - 1, '.')).size(), spoken - 1) << "round " << round;
  }
}

TEST_F(SpeechQueueTest, DestructionDuringSpeechReturns) {
  fake_.synthDelayMs = 50;
  for (int i = 0; i < 5; ++i) manager_->Speak("Bitte wenden", 0, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  manager_.reset();  // returns at all: a destruction that deadlocked with the speech never would
}

}  // namespace

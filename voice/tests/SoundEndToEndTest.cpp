// Sound files through the sound manager to the platform's wave output: the headless file sink
// decoded back, the amplifier switch on "BTU4:", and the audio-manager stand-in in a second
// process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame/BtuComponent.h"
#include "foundation/audiomanager_src/audiomanagement/AmMessage.h"
#include "foundation/audiomanager_src/communication/SharedMemory.h"
#include "foundation/audiomanager_src/core/AmProxy.h"
#include "platform/Device.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutFileSink.h"
#include "platform/WaveOutTestDevice.h"
#include "support/AudioManagerProcess.h"
#include "support/SoundFixtures.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/SoundLoaderRegistry.h"
#include "voice/sound/SoundManager.h"

namespace {

using Runs = std::vector<std::pair<std::int16_t, std::size_t>>;  // value, samples

constexpr std::size_t kLeadInSamples = 1543;  // 70 ms at 22050 Hz

// Consecutive equal samples as (value, count).
Runs RunsOf(const std::vector<std::int16_t>& samples) {
  Runs runs;
  for (std::int16_t sample : samples) {
    if (runs.empty() || runs.back().first != sample) runs.emplace_back(sample, 0);
    ++runs.back().second;
  }
  return runs;
}

class SoundEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::SetDeviceConfig(ce::DeviceConfig{});  // the file sink, and a fresh record of "BTU4:"
    SoundLoaderRegistry::Instance().OnAnnouncementEnd();
    manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
    manager_->SetAudioDirectory("\\Voice\\");
  }
  void TearDown() override {
    manager_.reset();
    ce::ResetDeviceConfig();
  }
  // Phrase k: 200 samples of k * 1000 at 22050 Hz, 16-bit mono.
  std::string Phrase(int k) {
    const std::string name = "Audio\\" + std::to_string(k) + ".wav";
    const std::u16string device = u"\\Voice\\Audio\\" + ce::FromUtf8(std::to_string(k)) + u".wav";
    soundtest::WriteFile(ce::MapDevicePath(device),
                         soundtest::WavFile(22050, 16, 1, soundtest::Samples16(200, static_cast<std::int16_t>(k * 1000))));
    return name;
  }
  bool PlayOut() { return soundtest::PlayOut(manager_->GetPlayer()); }

  ce::TestDeviceRoot root_;
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(SoundEndToEndTest, PhrasesReachTheSinkInOrderWithTheLeadInOfEachAnnouncement) {
  std::filesystem::create_directories(ce::MapDevicePath(u"\\Voice\\Audio"));
  const std::string p1 = Phrase(1), p2 = Phrase(2), p3 = Phrase(3), p4 = Phrase(4);
  EXPECT_EQ(manager_->PlayWave(p1.c_str(), 16000, false), 1);
  EXPECT_EQ(manager_->PlayWave(p2.c_str(), 16000, false), 1);
  EXPECT_EQ(manager_->PlayWave(p3.c_str(), 16000, true), 1);
  EXPECT_EQ(manager_->PlayWave(p4.c_str(), 16000, true), 1);
  ASSERT_TRUE(PlayOut());

  const Runs expected = {{0, kLeadInSamples}, {1000, 200}, {2000, 200}, {3000, 200}, {0, kLeadInSamples}, {4000, 200}};
  EXPECT_EQ(RunsOf(soundtest::SinkSamples(ce::WaveOutSinkPath())), expected);
  const std::string log = [] {
    const auto bytes = soundtest::ReadFile(ce::WaveOutSinkLogPath());
    return std::string(bytes.begin(), bytes.end());
  }();
  EXPECT_NE(log.find("run "), std::string::npos) << log;
  EXPECT_NE(log.find(" category 0 format 22050/16/1 at 0"), std::string::npos) << log;
}

TEST_F(SoundEndToEndTest, OtherFormatsAreConvertedByTheSink) {
  std::filesystem::create_directories(ce::MapDevicePath(u"\\Voice"));
  // 11025 Hz, 8 bits: each sample twice at 22050 Hz, 0x80 + n as n * 256.
  soundtest::WriteFile(ce::MapDevicePath(u"\\Voice\\low.wav"),
                       soundtest::WavFile(11025, 8, 1, std::vector<std::uint8_t>(100, 0x90)));
  EXPECT_EQ(manager_->PlayWave("low.wav", 16000, true), 1);
  ASSERT_TRUE(PlayOut());
  // The lead-in of 8-bit sound is 0x7F, one step below silence.
  const Runs expected = {{-256, 770 * 2}, {0x10 * 256, 200}};
  EXPECT_EQ(RunsOf(soundtest::SinkSamples(ce::WaveOutSinkPath())), expected);
}

TEST_F(SoundEndToEndTest, AmplifierOnBtu4IsSwitchedOnBeforeTheRunAndOffAfterIt) {
  std::filesystem::create_directories(ce::MapDevicePath(u"\\Voice\\Audio"));
  const std::string phrase = Phrase(5);
  const struct {
    const char* name;
    std::int32_t validity;
    bool played;
  } cases[] = {{"played", 16000, true}, {"expired during the mute delay", 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BtuComponent btu;
    ASSERT_EQ(btu.Open(), 0);
    manager_->SetPlaybackListener(&btu);
    manager_->SetMuteDelay(300);
    const std::size_t before = soundtest::SinkSamples(ce::WaveOutSinkPath()).size();
    EXPECT_EQ(manager_->PlayWave(phrase.c_str(), c.validity, true), 1);
    EXPECT_EQ(ce::GetDeviceActivity().btuOutput, std::string(1, '\x01'));
    ASSERT_TRUE(PlayOut());
    EXPECT_EQ(ce::GetDeviceActivity().btuOutput, std::string("\x01\x00", 2));
    EXPECT_EQ(soundtest::SinkSamples(ce::WaveOutSinkPath()).size() > before, c.played);
    manager_->SetPlaybackListener(nullptr);
    manager_.reset();
    btu.Close();
  }
}

// The player beside the device's audio manager (the stand-in, a process of its own): its focus
// request is answered with the channel's volume, so the device opens on that answer alone, at
// the volume the channel allows, and a new channel volume reaches the sound that is playing.
TEST(SoundAudioManagerTest, PlayerGetsTheFocusFromTheAudioManagerAndKeepsToItsChannelVolume) {
  const std::string space = "soundtest-" + std::to_string(getpid());
  ce::SetNamedObjectNamespace(space);
  {
    AudioManagerProcess server;
    ASSERT_TRUE(server.Start({"--namespace", space}));
    SharedMemory area(am_area::kName, am_area::kSize);
    ce::WaveOutTestDevice device;
    soundtest::RecordingListener listener;
    {
      WaveOutPlayer player(new AmProxy(u"Navigation", &area));
      player.SetPlaybackListener(&listener);
      player.SetVolume(0, 0xFFFF);
      const std::uint8_t format[16] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0};
      auto* buffer = new SoundBuffer(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[64]()), 64, format);
      buffer->validity = 16000;
      player.Enqueue(buffer);
      EXPECT_TRUE(server.WaitForLine("focus 2"));
      // An answer later than the player's wait is taken by the next pump.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
      while (!player.IsDeviceOpen() && std::chrono::steady_clock::now() < deadline) {
        player.OnPumpTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ASSERT_TRUE(player.IsDeviceOpen()) << "the answer to the focus request opened the device";
      EXPECT_EQ(server.LinesStartingWith("ok volume").size(), 0u);
      EXPECT_EQ(device.EffectiveVolume(), 0xFFFF);
      ce::DWORD volume = 0;
      ce::waveOutGetVolume(nullptr, &volume);
      EXPECT_EQ(volume, 0xFFFFFFFFu);

      ASSERT_TRUE(server.Command("volume 50"));
      player.OnPumpTimer();
      EXPECT_EQ(device.EffectiveVolume(), 0xFFFF * 50 / 100);

      device.FinishAll();
      player.OnPumpTimer();
      EXPECT_FALSE(player.IsDeviceOpen());
      EXPECT_TRUE(server.WaitForLine("focus none"));
      EXPECT_EQ(listener.calls, (std::vector<std::string>{"start", "end"}));
    }
    server.Stop();
  }
  ce::RemoveNamedObjects();
}

}  // namespace

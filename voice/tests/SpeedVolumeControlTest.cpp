// The speed-dependent volume: the volume at a speed, what a fix and a setting hand the sound
// manager, and settings racing fixes from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame/PositionManager.h"
#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutFileSink.h"
#include "support/SoundFixtures.h"
#include "voice/sound/SoundManager.h"
#include "voice/sound/SpeedVolumeControl.h"

namespace {

// The sound manager's volume interface: logs (channel, value).
class LoggingLevels : public LevelSource {
 public:
  void SetValue(int channel, int value) override {
    // The volume from a slow thread arrives late: a value computed before a newer setting would
    // then be logged after it.
    if (std::this_thread::get_id() == slowThread) std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::lock_guard<std::mutex> hold(lock);
    values.emplace_back(channel, value);
  }
  int GetValue() override { return 7; }
  void SetMuteDelay(int milliseconds) override { muteDelay = milliseconds; }

  std::mutex lock;
  std::vector<std::pair<int, int>> values;
  int muteDelay = -1;
  std::atomic<std::thread::id> slowThread{};

  std::size_t Count() {
    std::lock_guard<std::mutex> hold(lock);
    return values.size();
  }
};

PositionRecord Fix(double kmh, std::int32_t status = PositionRecord::kValidFix) {
  PositionRecord record;
  record.SetSpeed(kmh);
  record.fixStatus = status;
  return record;
}

TEST(SpeedVolumeControlTest, VolumeAtSpeed) {
  const struct {
    std::int32_t base;
    std::int32_t kmh;
    std::int32_t volume;
  } cases[] = {
      {0x8000, 49, 0x8000},     {0x8000, 50, 0x8000},  {0x8000, 75, 37683},   {0x8000, 100, 42598},
      {0x8000, 120, 42598},     {0x8000, 0, 0x8000},   {0x8000, -30, 0x8000}, {0xFFFF, 60, 0xFFFF},
      {0xFFFF, 49, 0xFFFF},     {0, 120, 0},           {-1, 120, -1},         {-5000, 75, -5000},
      {0x10000, 40, 0xFFFF},  // stored bases above the top are capped too
      {0x7FFFFFFF, 120, 0xFFFF},  // the product would not fit 32 bits
      {20000000, 75, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " at " + std::to_string(c.kmh) + " km/h");
    EXPECT_EQ(SpeedVolumeControl::VolumeFor(c.base, c.kmh), c.volume);
  }
}

TEST(SpeedVolumeControlTest, FixesAndSettingsReachTheSoundManager) {
  using Values = std::vector<std::pair<int, int>>;
  LoggingLevels sound;
  SpeedVolumeControl control(&sound);
  // Before any setting both bases are the top: the volume cannot rise.
  control.OnPosition(Fix(120));
  EXPECT_EQ(sound.values, (Values{{0, 0xFFFF}, {1, 0xFFFF}}));
  sound.values.clear();

  control.SetValue(0, 0x8000);
  control.SetValue(1, 0x4000);
  EXPECT_EQ(sound.values, (Values{{0, 42598}, {1, 21299}})) << "applied at the last speed";
  sound.values.clear();
  const struct {
    const char* name;
    PositionRecord record;
    Values values;
  } fixes[] = {
      {"75 km/h, the fraction dropped", Fix(75.9), {{0, 37683}, {1, 18841}}},
      {"the same speed again sets both channels", Fix(75.2), {{0, 37683}, {1, 18841}}},
      {"49 km/h", Fix(49), {{0, 0x8000}, {1, 0x4000}}},
      {"a fix that is not valid restores the bases", Fix(120, PositionRecord::kLowerGradeFix), {{0, 0x8000}, {1, 0x4000}}},
      {"no fix", Fix(120, PositionRecord::kNoFix), {{0, 0x8000}, {1, 0x4000}}},
      {"no number", Fix(std::numeric_limits<double>::quiet_NaN()), {{0, 0x8000}, {1, 0x4000}}},
      {"beyond any vehicle", Fix(1e300), {{0, 0x8000}, {1, 0x4000}}},
      {"100 km/h", Fix(100), {{0, 42598}, {1, 21299}}},
  };
  for (const auto& f : fixes) {
    SCOPED_TRACE(f.name);
    sound.values.clear();
    control.OnPosition(f.record);
    EXPECT_EQ(sound.values, f.values);
  }
  // Any channel number but 0 is the second channel's base, applied under that number.
  sound.values.clear();
  control.SetValue(3, 0x2000);
  EXPECT_EQ(control.GetBase(1), 0x2000);
  control.SetValue(0, 0);
  control.SetValue(0, -1);
  EXPECT_EQ(sound.values, (Values{{3, 10649}, {0, 0}, {0, -1}}));
  EXPECT_EQ(control.GetValue(), 7);
  control.SetMuteDelay(300);
  EXPECT_EQ(sound.muteDelay, 300);
}

// The settings screen sets the volume while fixes arrive: no fix hands on the volume of an earlier
// setting after a later one, and the volume applied last is the last setting's.
TEST(SpeedVolumeControlTest, TheLastSettingWinsOverRacingFixes) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    LoggingLevels sound;
    SpeedVolumeControl control(&sound);
    control.OnPosition(Fix(75));
    control.SetValue(0, 0);
    sound.values.clear();
    std::atomic<bool> done{false};
    std::thread positions([&] {
      sound.slowThread = std::this_thread::get_id();
      while (!done.load()) control.OnPosition(Fix(75));
    });
    // The settings begin once fixes flow and come at the pace of a hand on a slider.
    while (sound.Count() == 0) std::this_thread::yield();
    constexpr int kSettings = 200;
    for (int i = 1; i <= kSettings; ++i) {
      control.SetValue(0, 0x100 * i);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    done = true;
    positions.join();
    // The settings only grow: a volume below one handed on before it is a fix's stale one.
    int last = -1;
    int stale = 0;
    for (const auto& [channel, value] : sound.values) {
      if (channel != 0) continue;
      if (value < last) ++stale;
      last = value;
    }
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(last, SpeedVolumeControl::VolumeFor(0x100 * kSettings, 75));
  }
}

// As in the program: the control finds the sound manager through the application services, the
// position manager hands it each fix, and the volume reaches the wave output of a run that plays.
TEST(SpeedVolumeControlTest, AFixThroughThePositionManagerReachesTheSink) {
  ce::TestDeviceRoot root;
  ce::DeviceConfig config;
  config.waveOut = "file";
  ce::SetDeviceConfig(config);
  ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  Application application;
  application.InitInstance();
  AppServices::SetSoundManagerFactory(&MakeSoundManager);
  AppServices* services = AppServices::Get();
  services->SetApplicationName(String(u"Velomar"));
  services->Init();
  {
    const std::string phrase = ce::MapDevicePath(u"\\Storage\\Velomar\\Audio\\long.wav");
    std::filesystem::create_directories(std::filesystem::path(phrase).parent_path());
    soundtest::WriteFile(phrase, soundtest::WavFile(22050, 16, 1, soundtest::Samples16(22050, 1000)));
    SpeedVolumeControl control;
    PositionManager positions;
    positions.AddListener(&control);
    control.SetValue(0, 0x8000);
    control.SetValue(1, 0x8000);
    ASSERT_EQ(services->GetSoundManager()->PlayWave("Audio\\long.wav", 16000, true), 1);
    positions.OnPosition(Fix(75));
    positions.RemoveListener(&control);
    const std::vector<std::uint8_t> log = soundtest::ReadFile(ce::WaveOutSinkLogPath());
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("category 0 value 37683"), std::string::npos) << text;
  }
  services->Shutdown();
  AppServices::SetSoundManagerFactory(nullptr);
  application.ExitInstance();
  ce::SetModulePath(u"");
  ce::ResetDeviceConfig();
  // The volume control set the device's volume, which outlives the test in this process; the
  // sound tests after it measure samples at full volume.
  ce::ResetWaveOut();
}

}  // namespace

// The speed-dependent volume: the volume at a speed, what a fix and a setting hand the sound
// manager, and settings racing fixes from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "voice/sound/SpeedVolumeControl.h"

namespace {

// The sound manager's volume interface: logs (channel, value).
class LoggingLevels : public LevelSource {
 public:
  void SetValue(int channel, int value) override {
    std::lock_guard<std::mutex> hold(lock);
    values.emplace_back(channel, value);
  }
  int GetValue() override { return 7; }
  void SetMuteDelay(int milliseconds) override { muteDelay = milliseconds; }

  std::mutex lock;
  std::vector<std::pair<int, int>> values;
  int muteDelay = -1;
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

// The settings screen sets the volume while fixes arrive: the volume applied last is the last
// setting at the current speed, never a fix's volume of an earlier setting.
TEST(SpeedVolumeControlTest, TheLastSettingWinsOverRacingFixes) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    LoggingLevels sound;
    SpeedVolumeControl control(&sound);
    control.OnPosition(Fix(75));
    std::atomic<bool> done{false};
    std::thread positions([&] {
      while (!done.load()) control.OnPosition(Fix(75));
    });
    constexpr int kSettings = 200;
    for (int i = 1; i <= kSettings; ++i) control.SetValue(0, 0x100 * i);
    done = true;
    positions.join();
    int last = -1;
    for (const auto& [channel, value] : sound.values) {
      if (channel == 0) last = value;
    }
    EXPECT_EQ(last, SpeedVolumeControl::VolumeFor(0x100 * kSettings, 75));
  }
}

}  // namespace

// Raises the voice output's volume with the vehicle's speed, so that announcements stay audible
// over road noise. The settings screens set the two channel volumes on it (its level interface);
// each position fix and each setting passes them on to the sound manager's volume interface,
// unchanged below 50 km/h, 3 % louder per 5 km/h above it, and 130 % from 100 km/h on, at most
// 0xFFFF.
//
// Fixes arrive on the position thread and settings on the user-interface thread: one lock covers
// reading the base, computing the volume and handing it on, so that a setting is never
// overwritten by a fix that read the base before it.
#pragma once

#include <cstdint>
#include <mutex>

#include "app/PositionRecord.h"
#include "foundation/LevelSource.h"

class SpeedVolumeControl : public PositionListener, public LevelSource {
 public:
  static constexpr std::int32_t kMaxVolume = 0xFFFF;
  // The speed from which the volume rises, and the span over which it rises to its top.
  static constexpr std::int32_t kRiseFromKmh = 50;
  static constexpr std::int32_t kRiseOverKmh = 50;
  static constexpr std::int32_t kTopRisePercent = 30;

  // The sound manager's volume interface; null: the application services' one, fetched on first
  // use and kept (none without the application).
  explicit SpeedVolumeControl(LevelSource* sound = nullptr) : sound_(sound) {}

  void OnPosition(const PositionRecord& record) override;
  // Channel 0 stores the base of channel 0, any other number that of channel 1; the volume is
  // then applied under the given number.
  void SetValue(int channel, int value) override;
  int GetValue() override;
  void SetMuteDelay(int milliseconds) override;

  // The volume of a base at a speed.
  static std::int32_t VolumeFor(std::int32_t base, std::int32_t speedKmh);

  std::int32_t GetSpeed();
  std::int32_t GetBase(int channel);

 private:
  LevelSource* Sound();
  // Under the lock.
  void Apply(int channel, std::int32_t base);

  std::mutex lock_;
  std::int32_t speedKmh_ = 0;
  std::int32_t base_[2] = {kMaxVolume, kMaxVolume};
  LevelSource* sound_;
};

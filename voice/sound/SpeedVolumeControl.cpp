/*
 * Keeps a base volume for each of two channels and the latest speed, and sends out a volume
 * computed from both. A position fix reapplies both channels, a setting only its own. Sound and
 * Apply rely on the caller holding lock_, which is not recursive, so they must not call the public
 * methods that take it.
 */
#include "voice/sound/SpeedVolumeControl.h"

#include <algorithm>
#include <cmath>

#include "foundation/AppServices.h"

std::int32_t SpeedVolumeControl::VolumeFor(std::int32_t base, std::int32_t speedKmh) {
  // At 75 km/h this is 25, the factor is 25 * 30 / 50 + 100 = 115, and a base of 40000 becomes
  // 46000. Integer division drops fractions, so 51 km/h still gives 100.
  const std::int64_t above = std::min<std::int64_t>(static_cast<std::int64_t>(speedKmh) - kRiseFromKmh, kRiseOverKmh);
  std::int64_t volume = base;
  // In 64 bits: a stored base above 0xFFFF times 130 would not fit 32.
  if (volume > 0 && above >= 0) volume = volume * (above * kTopRisePercent / kRiseOverKmh + 100) / 100;
  return static_cast<std::int32_t>(std::min<std::int64_t>(volume, kMaxVolume));
}

LevelSource* SpeedVolumeControl::Sound() {
  AppServices* services = sound_ == nullptr ? AppServices::Get() : nullptr;
  // While no volume interface is found, sound_ stays null and the next call asks again.
  if (services != nullptr) sound_ = services->GetVolumeControl();
  return sound_;
}

void SpeedVolumeControl::Apply(int channel, std::int32_t base) {
  if (LevelSource* sound = Sound()) sound->SetValue(channel, VolumeFor(base, speedKmh_));
}

void SpeedVolumeControl::OnPosition(const PositionRecord& record) {
  // The fraction is dropped; a speed no vehicle drives (or no number) counts as standing.
  constexpr double kMaxKmh = 10000.0;
  // The range test also protects the cast below, since converting NaN or an out-of-range double to
  // an integer is undefined.
  const bool valid = record.fixStatus == PositionRecord::kValidFix && std::isfinite(record.speed) &&
                     std::fabs(record.speed) < kMaxKmh;
  std::lock_guard<std::mutex> hold(lock_);
  speedKmh_ = valid ? static_cast<std::int32_t>(record.speed) : 0;
  Apply(0, base_[0]);
  Apply(1, base_[1]);
}

void SpeedVolumeControl::SetValue(int channel, int value) {
  std::lock_guard<std::mutex> hold(lock_);
  std::int32_t& base = base_[channel == 0 ? 0 : 1];
  base = value;
  Apply(channel, base);
}

int SpeedVolumeControl::GetValue() {
  std::lock_guard<std::mutex> hold(lock_);
  LevelSource* sound = Sound();
  return sound != nullptr ? sound->GetValue() : 0;
}

void SpeedVolumeControl::SetMuteDelay(int milliseconds) {
  std::lock_guard<std::mutex> hold(lock_);
  if (LevelSource* sound = Sound()) sound->SetMuteDelay(milliseconds);
}

std::int32_t SpeedVolumeControl::GetSpeed() {
  std::lock_guard<std::mutex> hold(lock_);
  return speedKmh_;
}

std::int32_t SpeedVolumeControl::GetBase(int channel) {
  std::lock_guard<std::mutex> hold(lock_);
  return base_[channel == 0 ? 0 : 1];
}

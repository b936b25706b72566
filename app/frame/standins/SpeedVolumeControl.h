// Stand-in of the voice output's speed-dependent volume until it is built: a position listener
// that keeps the last speed, with the level interface the settings screens read.
#pragma once

#include <atomic>

#include "app/PositionRecord.h"
#include "foundation/LevelSource.h"

class SpeedVolumeControl : public PositionListener, public LevelSource {
 public:
  void OnPosition(const PositionRecord& record) override {
    if (record.speedValid) speed_ = static_cast<int>(record.speed);
  }
  void SetValue(int channel, int value) override {
    if (channel == 0 || channel == 1) levels_[channel] = value;
  }
  int GetValue() override { return levels_[0]; }
  void SetMuteDelay(int) override {}
  LevelSource* AsLevelSource() { return this; }
  int GetLastSpeed() const { return speed_; }

 private:
  std::atomic<int> speed_{0};
  std::atomic<int> levels_[2] = {0, 0};
};

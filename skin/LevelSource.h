// A volume interface: the level of channel 0 or 1 and a mute delay.
#pragma once

class LevelSource {
 public:
  virtual ~LevelSource() = default;
  virtual void SetValue(int channel, int value) = 0;
  virtual int GetValue() { return 0; }
  virtual void SetMuteDelay(int milliseconds) = 0;
};

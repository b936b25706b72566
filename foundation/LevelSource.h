// A volume interface: the level of a channel (the sound manager's categories: 0 voice, 1 the
// second play interface), a value to read back and the mute delay of an outside amplifier.
#pragma once

class LevelSource {
 public:
  virtual ~LevelSource() = default;
  // Values 0 to 0xFFFF; 0 mutes the channel, a negative value leaves the device volume as it is.
  virtual void SetValue(int channel, int value) = 0;
  virtual int GetValue() { return 0; }
  virtual void SetMuteDelay(int milliseconds) = 0;
};

// What the shell's device screens ask the device: the backlight level through the hardware layer's
// control, the power manager's suspend time-outs (with its reload event), the volume through the
// audio manager's registry settings (when the navigator's audio channel exists) or the wave output,
// and the parts of the device id.
#pragma once

#include <string>

class ShellDevice {
 public:
  // The level the query leaves in the returned count (0 when it leaves nothing; -1 when the device
  // does not know it).
  static int GetBacklightLevel();
  static void SetBacklightLevel(int level);
  // The current level as `ACBrightness` of the navigator's key PowerManagement\Backlight and, with
  // `UBRegFile`, of its settings file.
  static void SaveBacklightSettings();

  // `BattSuspend` / `ACSuspend` in seconds; -1 when unreadable.
  static int ReadBatteryTimeouts();
  static int ReadAcTimeouts();
  // The suspend time-out with the idle values 1, then the power manager's reload event.
  static void WriteBatteryTimeouts(int seconds);
  static void WriteAcTimeouts(int seconds);

  // Whether the audio manager knows the channel "Navigation" (the client is made once).
  static bool IsNavigationAudioActive();
  static int MaxVolume();
  static int GetVolume();
  static void SetVolume(int value);

  // The preset (true) or platform part of the device id as "%02X" pairs; empty when empty.
  static std::string GetDeviceIdParts(bool preset);
};

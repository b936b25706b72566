// The start-screen shell's screens: one skin form of the main frame at a time, chosen by a screen
// type (1 main, 2 language and time zone, 3 reboot, 4 phone, 5 map selection, 6 error, 7 the
// navigator's start, 8 brightness, 9 power-off times, 10 volume, 11 battery, 12 device information,
// 13 factory defaults, 14 MP3 popup), each opened with the handler its screen has.
#pragma once

#include <array>

#include "programs/shell/ConfigScreen.h"
#include "programs/shell/DeviceScreens.h"
#include "programs/shell/MP3PopupSettingsScreen.h"
#include "programs/shell/MapSelectionScreen.h"
#include "skin/ListBoxActionTarget.h"

class MainScreenActions;
class ShellSettings;
class SkinMessageHandler;

class ShellScreens {
 public:
  static constexpr int kMain = 1;
  static constexpr int kConfig = 2;
  static constexpr int kReboot = 3;
  static constexpr int kMapSelection = 5;
  static constexpr int kStartupNavi = 7;
  static constexpr int kMp3Popup = 14;
  static constexpr int kTypes = 14;
  static constexpr const char* kSkinFile = "Settings.skn";

  ShellScreens(ShellSettings& settings, MainScreenActions& main);
  ~ShellScreens();
  ShellScreens(const ShellScreens&) = delete;
  ShellScreens& operator=(const ShellScreens&) = delete;

  // Registers "ListBox" and "SaveMP3PopupSettings", then loads "Settings.skn" as the main frame;
  // false when the frame or the skin cannot be had.
  bool LoadSkin();
  void UnloadSkin();

  // A request while the language screen is shown stores its choices first. Type 5 without a
  // choice to make (fewer than two maps, or the selection mode needs none) starts the navigator at
  // once ("PDFU" "SaveMapAndStart"). The restart flag turns every request into the reboot screen;
  // the same type again is done; a type whose form the skin lacks keeps the current screen (false).
  bool ShowScreen(int type);
  // The form name of the type when the loaded skin has that form; else null.
  const char* ScreenName(int type) const;
  int GetCurrentType() const { return current_; }
  ConfigScreen& GetConfigScreen() { return config_; }
  MapSelectionScreen& GetMapSelection() { return mapSelection_; }
  // The handler that the type's form gets when it opens (null: none).
  void SetHandler(int type, SkinMessageHandler* handler);
  SkinMessageHandler* GetHandler(int type) const { return type >= 1 && type <= kTypes ? handlers_[type] : nullptr; }

 private:
  ShellSettings& settings_;
  MainScreenActions& main_;
  ListBoxActionTarget listBox_;
  ConfigScreen config_;
  MP3PopupSettingsScreen mp3Popup_;
  MapSelectionScreen mapSelection_;
  BrightnessScreen brightness_;
  PowermanagmentScreen power_;
  VolumeScreen volume_;
  BatteryStatusScreen battery_;
  DeviceInfoScreen deviceInfo_;
  std::array<SkinMessageHandler*, kTypes + 1> handlers_{};
  int current_ = 0;
};

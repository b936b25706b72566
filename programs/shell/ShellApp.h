// The start-screen shell's state for one run: its screens, the main-screen actions ("MainFU"), its
// settings and the factory reset ("RestoreFactoryDefaultsFU").
//
// Start: the shell's settings, its targets, the navigator's settings file restored from the
// factory copy when it is missing or empty, the interface language (see ChooseLanguage), the skin
// "Settings.skn" from the program folder and "res\<code>\", and the first screen: the map selection
// when the skin's text 8006 is set, else the main screen.
#pragma once

#include "programs/shell/FactoryResetAction.h"
#include "programs/shell/MainScreenActions.h"
#include "programs/shell/ShellScreens.h"
#include "programs/shell/ShellSettings.h"

class ShellActions;
class String;

class ShellApp {
 public:
  explicit ShellApp(ShellActions& actions);
  ~ShellApp();
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  bool Start();
  void Stop();

  // The language index: "Language.reg" (0 included), else `LangID` of the navigator's
  // "velomar.reg", 0 meaning the device's language; then the first available of that index, 1 and
  // 1 to 17. False when the program folder has no language at all.
  static bool ChooseLanguage(const String& programFolder, const String& settingsFolder, int& index);
  // "velomar.reg" of the settings folder, when missing or empty, becomes a writable copy of the
  // program folder's "velomar_orig.reg".
  static void RestoreNavigatorSettings(const String& programFolder, const String& settingsFolder);

  ShellScreens& GetScreens() { return screens_; }
  MainScreenActions& GetMainScreenActions() { return main_; }
  ShellSettings& GetSettings() { return settings_; }

 private:
  ShellScreens screens_;
  MainScreenActions main_;
  ShellSettings settings_;
  FactoryResetAction factoryReset_;
};

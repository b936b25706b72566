// The shell's navigator actions, the target "PDFU": start the navigator ("LaunchUB",
// "LaunchUBDirect", "SaveMapAndStart"), reboot, calibrate the touch screen, bring the shell to the
// front. Before a start the shell hands its values to the navigator by editing the navigator's
// registry text file (the settings folder + the skin value `UBRegFile`), unless the navigator runs
// (a "SkinFrame" window titled `UBFrameName`), which would write its own file over them.
//
// Skin values: `Urbexa` (the navigator's path), `UrbexaParams` (its parameters), `UBFrameName`,
// `UBRegFile`.
#pragma once

#include <string>

#include "foundation/ActionTarget.h"

class ShellSettings;

class ShellActions : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "PDFU";
  static constexpr int kEndDelayMs = 7000;

  ShellActions() = default;

  void SetSettings(ShellSettings* settings) { settings_ = settings; }
  bool OnAction(const char* action, SkinElement* element) override;

  bool IsRebootRequested() const { return reboot_; }
  // A factory reset deletes the settings files after the shell's orderly end (which saves them).
  bool IsFactoryResetRequested() const { return factoryReset_; }
  void RequestFactoryReset() { factoryReset_ = true; }

  // `LangID`, and `TimeZone` when the shell has one, into the navigator's file; false (nothing
  // written) without `UBFrameName` or `UBRegFile`, or while the navigator's frame exists.
  bool HandOverLanguageAndZone();
  // The navigator's registry text file (settings folder + `UBRegFile`); empty without the value.
  static std::string NavigatorRegFile();

 private:
  bool LaunchUB();
  void LaunchUBDirect();
  void SaveMapAndStart();
  // While a language or zone change waits for the restart, a start hands both over first.
  void HandOverPendingChange();

  ShellSettings* settings_ = nullptr;
  bool reboot_ = false;
  bool factoryReset_ = false;
};

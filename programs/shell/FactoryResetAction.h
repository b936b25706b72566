// The factory reset, the target "RestoreFactoryDefaultsFU": whatever its action text, it marks the
// reset and reboots ("PDFU" "Reboot"). The settings files go after the shell's orderly end, which
// saves the shell's own file once more: DeleteFactoryFiles then removes the five names from the
// internal flash folder "\My Flash Disk\" (when it exists) and from the settings folder.
#pragma once

#include "foundation/ActionTarget.h"
#include "foundation/String.h"

class ShellActions;

class FactoryResetAction : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "RestoreFactoryDefaultsFU";

  explicit FactoryResetAction(ShellActions& actions) : actions_(actions) {}
  bool OnAction(const char* action, SkinElement* element) override;

  // Files or whole folders, read-only ones included; a missing name is skipped.
  static void DeleteFactoryFiles(const String& settingsFolder);

 private:
  ShellActions& actions_;
};

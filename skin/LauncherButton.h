// Buttons that start another program when tapped. "launcherbutton" takes the program from "launch"
// (resolved among the skin's resource folders with "launchtype" "relative"); the
// "launchfromregistrybutton" takes its folder from a registry value and appends "launch", with a
// fallback program ("LaunchOnNonExistentRegistryEntry") or hiding itself
// ("HideOnNonExistentRegistryEntry") when the value is missing. The program is started with
// "params" and not waited for. A path of 256 characters or more, and an empty one, start nothing.
#pragma once

#include <string>

#include "skin/SkinButton.h"

class LauncherButton : public SkinButton {
 public:
  static constexpr int kKind = 9;
  static constexpr std::size_t kPathCapacity = 256;

  // With read set, "launch", "params" and "launchtype" are read.
  LauncherButton(SkinNode* node, bool read);

  // Starts the program at the button's own tap action; the action still goes on to its target.
  bool HandleMessage(SkinMessage* message) override;

  void SetLaunch(const char* text) { launch_ = text ? text : ""; }
  void SetParams(const char* text) { params_ = text ? text : ""; }
  // Relative only for exactly "relative".
  void SetLaunchType(const char* text);
  const std::string& GetLaunch() const { return launch_; }
  const std::string& GetParams() const { return params_; }
  bool IsRelative() const { return relative_; }
  // The path that a tap starts; empty when there is none or it does not fit.
  std::string BuildPath() const;

 protected:
  std::string launch_;
  std::string params_;
  bool relative_ = false;
};

class LaunchFromRegistryButton : public LauncherButton {
 public:
  static constexpr int kKind = 10;
  static constexpr std::size_t kValueCapacity = 2048;

  explicit LaunchFromRegistryButton(SkinNode* node);

  int Create() override;
  bool WasFound() const { return found_; }

 private:
  bool found_ = false;
};

// The action target "RdsTmc": skin buttons anywhere open the RDS-TMC receiver's mode and port
// screens in the settings unit. The tuning and list actions that other skins send it are accepted
// and do nothing: the settings unit's own actions do the tuning, and the lists store when the
// port is confirmed.
#pragma once

#include "foundation/ActionTarget.h"

class FunctionUnit;
class IScreenManager;

class RdsTmcCommands : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "RdsTmc";
  static constexpr int kMenu = 13;
  static constexpr int kPortArea = 45;
  static constexpr int kModeArea = 46;

  // Not owned. Without a screen manager the settings unit's own is used (it has one once the
  // screen component started it).
  RdsTmcCommands(FunctionUnit* settings, IScreenManager* screens) : settings_(settings), screens_(screens) {}

  bool OnAction(const char* action, SkinElement* element) override;

 private:
  void Open(int area);

  FunctionUnit* settings_;
  IScreenManager* screens_;
};

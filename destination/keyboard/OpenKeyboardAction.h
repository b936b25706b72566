// The "OpenKeyboard" action target: "<object id>,<block spec>.<keyboard spec>" opens the keyboard
// of the input area of the function unit registered under that id. A parent element's "keyboard"
// property names the keyboard instead ("regCont" and "reg" follow the Keyboard setting).
#pragma once

#include "foundation/ActionTarget.h"

class IScreenManager;
class SettingsAccess;

class OpenKeyboardAction : public ActionTarget {
 public:
  OpenKeyboardAction(IScreenManager* screenManager, SettingsAccess* settings)
      : screenManager_(screenManager), settings_(settings) {}
  // False without screen manager, without the object of that id or without its input area.
  bool OnAction(const char* action, SkinElement* element) override;

 private:
  IScreenManager* screenManager_;
  SettingsAccess* settings_;
};

// Stand-ins for the three on-screen keyboards of the destination input: objects with a name and
// nothing else, so that the keyboard pool and its callers can be built and tested now.
#pragma once

#include "app/screen/KeyboardBase.h"

class DdpKeyboard : public KeyboardBase {
 public:
  const char* GetKeyboardName() const override { return "ddpkeyboard"; }
};

class PhoneKeyboard : public KeyboardBase {
 public:
  const char* GetKeyboardName() const override { return "phonekeyboard"; }
};

class StandardKeyboard : public KeyboardBase {
 public:
  const char* GetKeyboardName() const override { return "standardkeyboard"; }
};

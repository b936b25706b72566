// Stand-ins for the phone and the character-picker keyboards until they are built: a name, an
// empty text and the base behaviour, so that the pool and the text-entry controllers work with
// every keyboard name.
#pragma once

#include "destination/keyboard/KeyboardBase.h"

class NameOnlyKeyboard : public KeyboardBase {
 public:
  bool Refresh(const char*) override { return true; }
  void SetText(const char*) override {}
  const char* GetText() override { return nullptr; }
  int GetMaxLength() override { return 0; }
};

class DdpKeyboard : public NameOnlyKeyboard {
 public:
  DdpKeyboard() { keyboardType_ = 1; }
  const char* GetKeyboardName() const override { return "ddpkeyboard"; }
};

class PhoneKeyboard : public NameOnlyKeyboard {
 public:
  PhoneKeyboard() { keyboardType_ = 2; }
  const char* GetKeyboardName() const override { return "phonekeyboard"; }
};

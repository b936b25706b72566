// What a text-entry controller sees of an on-screen keyboard. The keyboards themselves belong to
// the destination input; until it is built the pool makes the stand-ins of StandInKeyboards.h,
// which only tell their name.
#pragma once

class KeyboardBase {
 public:
  virtual ~KeyboardBase() = default;
  // The keyboard's name as the keyboard specs of the skin write it ("phonekeyboard" ...).
  virtual const char* GetKeyboardName() const = 0;
};

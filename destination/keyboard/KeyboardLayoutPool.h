// The keyboards of one text-entry controller: the DDP, phone and standard keyboards, each made on
// first use and kept until the pool goes.
#pragma once

class DdpKeyboard;
class KeyboardBase;
class PhoneKeyboard;
class StandardKeyboard;

class KeyboardLayoutPool {
 public:
  KeyboardLayoutPool() = default;
  KeyboardLayoutPool(const KeyboardLayoutPool&) = delete;
  KeyboardLayoutPool& operator=(const KeyboardLayoutPool&) = delete;
  // Deletes the DDP, the phone and the standard keyboard, in this order.
  ~KeyboardLayoutPool();

  // The keyboard named "ddpkeyboard", "phonekeyboard" or "standardkeyboard" (case ignored), made
  // when first asked for; found is then set to true. Any other name, an empty one or null gives
  // null and leaves found as it was.
  KeyboardBase* GetKeyboard(const char* name, bool& found);

 private:
  PhoneKeyboard* phone_ = nullptr;
  StandardKeyboard* standard_ = nullptr;
  DdpKeyboard* ddp_ = nullptr;
};

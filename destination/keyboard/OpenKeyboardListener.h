// Opens the keyboard when an edit element with the property "OpenKeyboard" gains the focus,
// re-targets it when the focus moves to another such element, and closes it when the focus moves
// elsewhere or the element goes; the text of the element left behind is handed to the owner.
#pragma once

#include "skin/SkinMessageHandler.h"

class KeyboardInputBase;

class OpenKeyboardListener : public SkinMessageHandler {
 public:
  void SetOwner(KeyboardInputBase* owner) { owner_ = owner; }
  SkinElement* GetCurrentElement() const { return current_; }
  void SetCurrentElement(SkinElement* element) { current_ = element; }
  // Always false: the edit elements handle their messages as usual.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  KeyboardInputBase* owner_ = nullptr;
  SkinElement* current_ = nullptr;
};

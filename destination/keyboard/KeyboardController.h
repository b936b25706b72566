// The message handler of the key-block forms: reads the letters of each key as it loads, forgets
// them as it goes and applies the allowed-letters filter once the whole block has loaded. Each
// keyboard derives its own controller, which accepts only keyboards of its type.
#pragma once

#include "skin/SkinMessageHandler.h"

class IKeyboardInput;
class KeyboardBase;

class KeyboardController : public SkinMessageHandler {
 public:
  ~KeyboardController() override = default;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override { return ReadKeyBlock(element, message); }
  virtual bool ReadKeyBlock(SkinElement* element, SkinMessage* message);
  virtual bool SetKeyboard(KeyboardBase* keyboard) = 0;
  virtual KeyboardBase* GetKeyboard() = 0;
  virtual int Init(int argument) { return argument; }

 protected:
  IKeyboardInput* IdProvider();

  IKeyboardInput* idProvider_ = nullptr;
};

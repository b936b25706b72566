// The message handler of the key-block forms: reads the letters of each key as it loads, forgets
// them as it goes and applies the allowed-letters filter once the whole block has loaded. Each
// keyboard derives its own controller, which accepts only keyboards of its type.
#pragma once

#include <string>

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
  // The key's "blockskin", read into the cache the first time and kept while non-empty.
  static const char* CachedBlockName(std::string& cache, SkinElement* key);

 protected:
  IKeyboardInput* IdProvider();

  IKeyboardInput* idProvider_ = nullptr;
};

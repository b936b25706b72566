// The character-picker keyboard ("ddpkeyboard"): a picker (an n-state button) runs through a list
// of characters, hardware keys step it forwards and backwards, one at a time or repeatedly while
// held, and choosing a state appends that character to the text. User-interface thread.
#pragma once

#include <string>

#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/KeyboardController.h"
#include "foundation/Timer.h"

class DdpKeyboard;
class DdpKeybdDisplay;

class DdpKeyboardController : public KeyboardController, public Timer {
 public:
  static constexpr int kBackwards = 1;
  static constexpr int kForwards = 2;
  static constexpr int kDefaultTimerMs = 800;

  DdpKeyboardController();
  ~DdpKeyboardController() override;

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Only character-picker keyboards.
  bool SetKeyboard(KeyboardBase* keyboard) override;
  KeyboardBase* GetKeyboard() override;
  int Init(int argument) override;
  void OnTimer() override { Step(); }

  void Step();
  void StopRepeat();
  bool IsRepeating() const { return running_; }
  int GetJumpSteps() const { return jumpSteps_; }

 private:
  void StartRepeat(int direction);

  DdpKeyboard* keyboard_ = nullptr;
  bool running_ = false;
  int direction_ = kForwards;
  int jumpSteps_ = 1;
};

class DdpKeyboard : public KeyboardBase {
 public:
  static constexpr int kType = 1;
  static constexpr int kMaxLength = 50;

  DdpKeyboard();
  ~DdpKeyboard() override;

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  bool Refresh(const char*) override { return false; }
  void SetText(const char* text) override;
  const char* GetText() override;
  int GetMaxLength() override { return kMaxLength; }
  bool Open(const char* text, const String* countryName, const int* countryNumbers,
            CountryAliasTable* aliasTable) override;
  void Close() override;
  const char* GetKeyboardName() const override { return "ddpkeyboard"; }
  SkinElement* CreateElement(SkinNode* node) override;

  void AppendChar(char c);
  bool SwitchBlock(const char* name);
  SkinElement* GetPicker() const { return picker_; }
  DdpKeybdDisplay* GetDisplay() const { return display_; }
  DdpKeyboardController* GetOwnController() { return &ownController_; }

 private:

  std::string blockKey1Skin_;
  std::string blockKey3Skin_;
  DdpKeyboardController ownController_;
  DdpKeybdDisplay* display_ = nullptr;
  SkinElement* picker_ = nullptr;
};

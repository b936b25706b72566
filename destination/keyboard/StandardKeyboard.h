// The standard keyboard ("standardkeyboard"): one key per character in its key-block forms, the
// text in a cursor element (a StandardKeybdDisplay of the keyboard form or an edit element the
// controller names), the owner's matches in a result list and their number in the label
// "NumberOfResults".
#pragma once

#include <string>
#include <vector>

#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/KeyboardController.h"
#include "skin/ListDataProvider.h"

class StandardKeyboard;

class StandardKeyboardController : public KeyboardController {
 public:
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Only standard keyboards.
  bool SetKeyboard(KeyboardBase* keyboard) override;
  KeyboardBase* GetKeyboard() override;

 private:
  StandardKeyboard* keyboard_ = nullptr;
  // The "blockskin" of each block-switch key, read from the key clicked first.
  std::string blocks_[4];
};

class StandardKeyboard : public KeyboardBase, public ListDataProvider {
 public:
  static constexpr int kType = 3;
  static constexpr int kMaxLength = 250;
  static constexpr int kCountryDropDownId = 68;

  StandardKeyboard();
  ~StandardKeyboard() override;

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  bool Refresh(const char* text) override;
  void SetText(const char* text) override;
  const char* GetText() override;
  int GetMaxLength() override { return kMaxLength; }
  bool Open(const char* text, const String* countryName, const int* countryNumbers,
            CountryAliasTable* aliasTable) override;
  void Close() override;
  const char* GetDefaultHardKeyLetters() override;
  const char* GetKeyboardName() const override { return "standardkeyboard"; }
  void SetAllowedLetters(const char* letters, int count, int matches, int further, int mode, bool verbatim) override;
  SkinElement* CreateElement(SkinNode* node) override;

  void SetCursorElement(SkinElement* element);
  SkinElement* GetCursorElement() const { return cursorElement_; }
  void SetCursorElementName(const char* name) { cursorElementName_ = name ? name : ""; }
  bool SwitchBlock(const char* name);
  void AppendChar(char c);
  void DeleteText(const char* mode);
  // A character of the device's keys: the hard key that has it types its letter (in the case
  // typed), whether or not the allowed letters offer it; other characters type nothing.
  void TypeCharacter(unsigned char c);
  // Gives the text the focus, so that the device's keys type into it after a key was tapped.
  void FocusText();

  // ListDataProvider
  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  int GetEntryCount() override;

 private:
  void ShowHint(const char* text);

  int backspaceKeyCode_ = 0;
  std::string cursorElementName_;
  bool blockOpen_ = false;
  std::string resultText_;
  bool filling_ = false;
  SkinElement* lastDisplay_ = nullptr;
  StandardKeyboardController ownController_;
  SkinElement* resultList_ = nullptr;
  SkinElement* cursorElement_ = nullptr;
};

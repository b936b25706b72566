// The phone keyboard ("phonekeyboard"): several letters on one key, as on a telephone keypad.
// Pressing a key again within the multi-tap time steps to its next letter; the letter becomes
// final when the time runs out, when another key is pressed, or on OK. The letter still being
// chosen shows after the text in its own colour, and the label "LettersLabel" shows the key's
// letters around it. User-interface thread; the multi-tap timer fires there too.
#pragma once

#include <string>

#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/KeyboardController.h"
#include "foundation/Timer.h"
#include "skin/ListDataProvider.h"

class PhoneKeyboard;
class PhoneKeybdDisplay;

// The key whose letter is being chosen: a key element (an n-state button) or a hardware key.
struct PhoneKeySelector {
  SkinElement* element = nullptr;
  HardKey* hardKey = nullptr;

  bool Empty() const { return !element && !hardKey; }
  bool Is(SkinElement* e, HardKey* h) const { return element == e && hardKey == h; }
  void Clear() { element = nullptr; hardKey = nullptr; }
  // Sets the state (repainting) or the hard key's letter index; the previous state of an element.
  int Select(int index);
  int GetCount() const;
};

class PhoneKeyboardController : public KeyboardController {
 public:
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Only phone keyboards.
  bool SetKeyboard(KeyboardBase* keyboard) override;
  KeyboardBase* GetKeyboard() override;

 private:
  PhoneKeyboard* keyboard_ = nullptr;
  std::string blocks_[3];
};

class PhoneKeyboard : public Timer, public ListDataProvider, public KeyboardBase {
 public:
  static constexpr int kType = 2;
  static constexpr int kDefaultMaxLength = 50;
  static constexpr int kDefaultTimerMs = 800;
  static constexpr int kCountryDropDownId = 68;
  // Room of the label's format, terminator included; longer label texts are cut.
  static constexpr int kLettersFormatSize = 130;

  PhoneKeyboard();
  ~PhoneKeyboard() override;

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  bool Refresh(const char*) override { return false; }
  void SetText(const char* text) override;
  const char* GetText() override;
  int GetMaxLength() override { return maxLength_; }
  bool Open(const char* text, const String* countryName, const int* countryNumbers,
            CountryAliasTable* aliasTable) override;
  void Close() override;
  const char* GetDefaultHardKeyLetters() override;
  const char* GetKeyboardName() const override { return "phonekeyboard"; }
  SkinElement* CreateElement(SkinNode* node) override;

  void OnTimer() override;

  void UpdateDisplay(const char* text);
  void AppendChar(char c);
  void SetPendingChar(char c, bool allowed);
  bool CommitPending(bool switchBlocks, bool* switchedToCapitals = nullptr);
  void DiscardPending();
  bool StopMultiTap(bool commit);
  bool SwitchBlock(const char* name);
  // kind: a tap (30) or a long press (32).
  void Backspace(int kind, bool clearAll = false);
  void PressKey(SkinElement* element, HardKey* hardKey, char letter);

  bool IsMultiTapActive() const { return multiTapActive_; }
  const char* GetPendingChar() const { return pendingChar_; }
  int GetPendingMode() const { return pendingMode_; }
  PhoneKeybdDisplay* GetDisplay() const { return display_; }
  const char* GetLettersFormat() const { return lettersFormat_; }

  // ListDataProvider
  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  int GetEntryCount() override;

 private:
  SkinElement* LettersLabel();
  void HideLettersLabel();
  void StartTimer();
  void StopTimer();
  void ClearPending();

  PhoneKeySelector pendingKey_;
  char pendingChar_[2] = {};
  int pendingMode_ = 0;
  std::string resultText_;
  int maxLength_ = kDefaultMaxLength;
  bool multiTapActive_ = false;
  bool filling_ = false;
  char lettersFormat_[kLettersFormatSize] = {};
  PhoneKeyboardController ownController_;
  SkinElement* resultList_ = nullptr;
  PhoneKeybdDisplay* display_ = nullptr;
};

// The label text: the letters of a key with the current one between those before and after it.
// Only the conversions "%s", "%c" and "%s", in that order, take the three values; "%%" prints "%"
// and every other "%" sequence prints as it stands, so that a skin text cannot read or write arguments that are not
// there. The result is cut to outSize - 1 characters.
void FormatPhoneLetters(char* out, int outSize, const char* format, const char* before, char letter,
                        const char* after);

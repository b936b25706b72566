// The common base of the on-screen keyboards: opening and closing the keyboard form and its
// key-block forms, the letters each key element types, the hardware-key letter groups, the
// allowed-letters filter that the owning unit's search sends, the country drop-down
// "CountryCodeData" and the match buttons of the address keyboards. A keyboard belongs to the
// KeyboardLayoutPool of one text-entry controller. User-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/NotifierList.h"
#include "destination/keyboard/HardKey.h"
#include "destination/keyboard/KeyboardInterfaces.h"
#include "skin/SkinExtElementFactory.h"
#include "skin/SkinMessageHandler.h"

class CountryAliasTable;
class KeyboardController;
class ScreenForm;
class String;

// The letters that can follow the typed text, as the owning unit's notifier list hands them on
// (its first value points to one of these, or is 0 when every letter is allowed).
struct AllowedLetters {
  const char* letters = nullptr;
  int count = 0;
};

class KeyboardBase : public SkinMessageHandler, public SkinExtElementFactory, public NotifierListener {
 public:
  // The filter keeps at most this many letters; longer sets are cut.
  static constexpr int kMaxFilterLetters = 256;
  static constexpr int kMaxHardKeys = 510;

  KeyboardBase();
  KeyboardBase(const KeyboardBase&) = delete;
  KeyboardBase& operator=(const KeyboardBase&) = delete;
  ~KeyboardBase() override;

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  virtual bool Refresh(const char* text) = 0;
  virtual void SetText(const char* text) = 0;
  virtual const char* GetText() = 0;
  virtual int GetMaxLength() = 0;
  // Prepares the keyboard form; false without form opener, when the form cannot be opened or
  // its root is not found.
  virtual bool Open(const char* text, const String* countryName, const int* countryNumbers,
                    CountryAliasTable* aliasTable);
  virtual void Close();
  virtual const char* GetDefaultHardKeyLetters() { return nullptr; }
  // The keyboard's name as keyboard specs write it ("standardkeyboard" ...).
  virtual const char* GetKeyboardName() const = 0;

  // The owner's FinishInput, then Close unless the keyboard stays open after OK.
  void Finish();
  // The Cancel key: the owner's CancelInput, then Close as Finish does.
  void Cancel();

  bool IsLetterAllowed(unsigned char letter, int mode) const;
  bool IsAnyLetterAllowed(const char* letters, int mode) const;
  void SetKeyLetters(const char* elementName, const char* letters);
  void RemoveKeyLetters(const char* elementName);
  const char* GetKeyLetters(const char* elementName) const;
  void AddHardKey(std::unique_ptr<HardKey> key);
  HardKey* FindHardKey(unsigned char letter) const;
  int GetHardKeyCount() const { return static_cast<int>(hardKeys_.size()); }
  HardKey* GetHardKey(int index) const { return hardKeys_[static_cast<std::size_t>(index)].get(); }
  void UpdateKeyElements();
  int UpdateHardKeys();

  // The notifier slot: a = AllowedLetters* (0: all allowed), b = number of matches, c = a
  // further value, kind = the filter mode, value = verbatim (letters copied unchanged).
  void Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, int kind, int value) override;
  virtual void SetAllowedLetters(const char* letters, int count, int matches, int further, int mode, bool verbatim);
  const char* GetAllowedLetters() const { return allowedLetters_; }
  int GetFilterMode() const { return filterMode_; }

  // Match buttons of the address keyboard forms.
  void HideMatchButtons();
  void ShowCityMatches(const char* t1, const char* t2, const char* t3);
  void ShowStreetMatches(const char* t1, const char* t2, const char* t3);
  void ShowCityCenterOnly();
  void ShowStreetCenterOnly();
  void ShowMoreHouseNumberMatches();
  void ShowCityCenterAndPoiMatches();

  // Wiring by the text-entry controller.
  void SetOwner(IKeyboardTextSink* owner) { owner_ = owner; }
  IKeyboardTextSink* GetOwner() const { return owner_; }
  void SetIdProvider(IKeyboardInput* provider) { idProvider_ = provider; }
  IKeyboardInput* GetIdProvider() const { return idProvider_; }
  void SetFormOpener(IFormOpener* opener) { formOpener_ = opener; }
  void SetFormOpenedByOwner(bool byOwner) { formOpenedByOwner_ = byOwner; }
  void SetKeepOpenAfterOk(bool keep) { keepOpenAfterOk_ = keep; }
  void SetFormName(const char* name);
  const char* GetFormName() const { return formName_.empty() ? nullptr : formName_.c_str(); }
  void SetBlockName(const char* name);
  const char* GetBlockName() const { return blockName_.empty() ? nullptr : blockName_.c_str(); }
  const char* GetCurrentBlock() const { return currentBlock_.empty() ? nullptr : currentBlock_.c_str(); }
  void SetHintText(const char* text) { hintText_ = text ? text : ""; hasHint_ = text != nullptr; }
  const char* GetHintText() const { return hasHint_ ? hintText_.c_str() : nullptr; }
  void SetAcceptEmpty(bool accept) { acceptEmpty_ = accept; }
  bool GetAcceptEmpty() const { return acceptEmpty_; }
  void SetCityCenterAllowed(bool allowed) { cityCenterAllowed_ = allowed; }
  void SetResultSource(IKeyboardResultSource* source) { resultSource_ = source; }
  void SetSubController(KeyboardTextListener* listener) { subController_ = listener; }
  void SetHardKeyLetters(const char* letters);
  void SetForm(ScreenForm* form) { form_ = form; }
  SkinElement* GetRoot() const { return root_; }
  int GetKeyboardType() const { return keyboardType_; }
  KeyboardController* GetController() const { return controller_; }

 protected:
  SkinElement* FindInRoot(int id);
  void ShowElement(int id, bool shown);
  // The country drop-down's messages (id 68): true when the message was one of them.
  bool HandleCountryMessage(SkinElement* element, SkinMessage* message);
  void ShowButtons(const char* const* names, int count, const bool* shown, const char* const* texts);
  // The result list (the contacts' names) gives way while match buttons are shown over its place:
  // they would cover a part of it and leave its rows to be read from the middle of a word. It
  // comes back when the last match button goes, unless it was hidden before them (a field
  // without results).
  void GiveWayToMatches(bool matchesShown);
  // Buttons firstButton to firstButton + 2 of the match-button table with the given texts (the
  // empty ones hidden), and the "more" button.
  void ShowMatches(int firstButton, int moreButton, const char* t1, const char* t2, const char* t3);
  // Each shown match of the three reaches to the next shown one or, the last, to the "more"
  // button: a long name alone ("Neubrandenburg") takes the room of the empty slots after it
  // instead of being cut at the width of one slot. The skin's slots stand side by side.
  void WidenMatches(int firstButton, int moreButton, const bool* shown);
  // A shown match takes the skin's "onelinefont" where its whole text stands on one line of the
  // button in it, and the button's own font (a smaller one, whose lines break) otherwise: a name
  // that has the room is not drawn smaller than it needs.
  void FitMatchFonts(int firstButton, const bool* shown);
  void FillCountryList(SkinElement* dropDown, const String& countryName, const int* countryNumbers,
                       CountryAliasTable* aliasTable);

  bool usesForm_ = true;
  bool resultListGaveWay_ = false;
  std::string hintText_;
  bool hasHint_ = false;
  std::string formName_;
  std::string currentBlock_;
  int keyboardType_ = 0;
  const char* allowedLetters_ = nullptr;
  int filterMode_ = 2;
  IFormOpener* formOpener_ = nullptr;
  IKeyboardTextSink* owner_ = nullptr;
  IKeyboardResultSource* resultSource_ = nullptr;
  ScreenForm* form_ = nullptr;
  IKeyboardInput* idProvider_ = nullptr;
  SkinElement* root_ = nullptr;
  KeyboardController* controller_ = nullptr;
  // Neither key nor letters are copied: both belong to the key element, which removes its entry
  // when it goes.
  std::map<std::string, const char*> keyLetters_;
  std::vector<std::unique_ptr<HardKey>> hardKeys_;
  char filterBuffer_[kMaxFilterLetters + 1] = {};
  bool createsOwnForm_ = false;
  std::string hardKeyLetters_;
  bool hasHardKeyLetters_ = false;
  std::string blockName_;
  bool keepOpenAfterOk_ = false;
  bool formOpenedByOwner_ = false;
  bool acceptEmpty_ = false;
  bool cityCenterAllowed_ = true;
  ScreenForm* ownForm_ = nullptr;
  KeyboardTextListener* subController_ = nullptr;
};

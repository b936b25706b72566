// The keyboard screen (settings area 50): the on-screen keyboards that the skin offers (texts
// 20460 and 20461, each "keyboard name,display name"), the stored one selected. A selection is
// stored at once in `CommonSettings` `Keyboard`; the destination input and the settings' own
// text entry open the keyboard it names.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"
#include "settings/NumberedTexts.h"
#include "skin/SkinMessageHandler.h"

class SettingsAccess;

class SelectKeyboard : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr int kListElement = 10218;
  static constexpr int kKeyboardTexts[] = {20460, 20461};
  static constexpr const char16_t* kDefaultKeyboard = u"standardkeyboard";

  explicit SelectKeyboard(SettingsAccess* settings, SkinTextLookup texts = SkinManagerText)
      : settings_(settings), texts_(std::move(texts)) {}

  int OnShow() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Event 24 (selection changed) of the list stores the keyboard whose display name the selected
  // entry shows, when it differs from the stored one (case ignored). True for that event even
  // without a list; false for every other event.
  bool OnElementEvent(SkinElement* element, int event);

  std::string StoredKeyboard() const;

 private:
  // Keyboard name and display name of a skin text; false when either is missing.
  bool Split(int text, std::string& keyboard, std::string& display) const;

  SettingsAccess* settings_;
  SkinTextLookup texts_;
  // The list is being filled: its selections are the stored state, not a choice.
  bool filling_ = false;
};

/*
 * Offers the keyboards named by a set of skin texts and stores the chosen one at once, without
 * waiting for the screen to close. Each text holds a keyboard name and a display name; the list
 * shows only the display name, so a selection is traced back by splitting the texts again and
 * comparing.
 */
#include "settings/SelectKeyboard.h"

#include <cstring>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "foundation/TextFunctions.h"
#include "settings/SettingsScreens.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"

namespace {

constexpr char16_t kCommon[] = u"CommonSettings";
constexpr char16_t kKeyboard[] = u"Keyboard";

}  // namespace

std::string SelectKeyboard::StoredKeyboard() const {
  // Starts as the default, which is the answer when there are no settings.
  std::u16string stored = kDefaultKeyboard;
  if (settings_) settings_->ReadString(kCommon, kKeyboard, stored, kDefaultKeyboard);
  return NarrowAnsi(stored);
}

// Cuts at the first comma: "abc,My keys" gives "abc" and "My keys", and "a,b,c" gives "a" and
// "b,c". A missing text or an empty half is refused, and the callers skip that keyboard.
bool SelectKeyboard::Split(int text, std::string& keyboard, std::string& display) const {
  const char* value = texts_ ? texts_(text) : nullptr;
  const char* comma = value ? std::strchr(value, ',') : nullptr;
  if (!comma || comma == value || !comma[1]) return false;
  keyboard.assign(value, comma);
  display.assign(comma + 1);
  return true;
}

int SelectKeyboard::OnShow() {
  const int shown = ScreenForm::OnShow();
  auto* list = dynamic_cast<ListBox*>(FindFormElement(this, kListElement));
  if (!list) return shown;
  // Selection messages that arrive while the list is being filled are taken without storing
  // anything.
  filling_ = true;
  list->Clear(false);
  const std::string stored = StoredKeyboard();
  int selected = 0;
  for (int text : kKeyboardTexts) {
    std::string keyboard, display;
    if (!Split(text, keyboard, display)) continue;
    // The count before AddEntry is the position this entry will get. If no name matches the stored
    // one, position 0 stays selected.
    if (StrCompareNoCasePos(keyboard.c_str(), stored.c_str()) == 0) selected = list->GetEntryCount();
    list->AddEntry(display.c_str(), false);
  }
  list->Refresh();
  if (list->GetEntryCount() > 0) list->Select(selected, true);
  filling_ = false;
  return shown;
}

bool SelectKeyboard::HandleMessage(SkinElement* element, SkinMessage* message) {
  return message && OnElementEvent(element, message->type);
}

bool SelectKeyboard::OnElementEvent(SkinElement* element, int event) {
  if (!element || element->GetId() != kListElement || event != SkinMessage::kSelection) return false;
  if (filling_) return true;
  auto* list = dynamic_cast<ListBox*>(FindFormElement(this, kListElement));
  const std::optional<std::string> chosen = list ? list->GetSelectedText(true) : std::nullopt;
  if (!chosen) return true;
  for (int text : kKeyboardTexts) {
    std::string keyboard, display;
    if (!Split(text, keyboard, display) || StrCompareNoCasePos(display.c_str(), chosen->c_str()) != 0) continue;
    // Names differing only in case count as the same, so choosing the current keyboard writes
    // nothing.
    if (settings_ && StrCompareNoCasePos(keyboard.c_str(), StoredKeyboard().c_str()) != 0) {
      settings_->WriteString(kCommon, kKeyboard, WidenAnsi(keyboard));
    }
    // The first text with this display name wins; two keyboards shown alike could not be told
    // apart.
    break;
  }
  return true;
}

/*
 * Runs the keyboard for a favourite's name. The entry supplies the text each time a keyboard is
 * prepared, and the confirmed text goes to the maintenance unit. Both are optional pointers and
 * have to be set before Init and the first input.
 */
#include "destination/favourites/TextEntryScreen.h"

#include <cstdlib>

#include "app/screen/ISkinHost.h"
#include "destination/favourites/FavouriteEntry.h"
#include "destination/favourites/ListMaintenance.h"
#include "destination/keyboard/KeyboardBase.h"
#include "foundation/StringTokenizer.h"
#include "skin/SkinElement.h"

void TextEntryScreen::Init() {
  KeyboardInputBase::Init();
  if (entry_ != nullptr) entry_->SetKeyboardListener(&GetOpenKeyboardListener());
}

void TextEntryScreen::SetBlockMode(const char* blockSpec) {
  if (entry_ != nullptr) SetText(entry_->GetName().c_str());
  KeyboardInputBase::SetBlockMode(blockSpec);
  StringTokenizer tokens(kMaxSpecTokens + 1);
  const int count = blockSpec != nullptr ? tokens.Split(blockSpec) : 0;
  for (int i = 1; i <= 2 && i < count; ++i) {
    // Token 0 is the block. "3,0,512" skips the 0 and shows text 512; with both numbers above 0
    // the second is set last.
    const int hint = std::atoi(tokens.GetToken(i));
    if (hint > 0 && keyboard_ != nullptr && skinHost_ != nullptr) keyboard_->SetHintText(skinHost_->GetSkinText(hint));
  }
}

SkinForm* TextEntryScreen::OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) {
  if (entry_ != nullptr) SetText(entry_->GetName().c_str());
  SkinForm* form = KeyboardInputBase::OpenKeyboardArea(request, rect);
  if (skinHost_ != nullptr) {
    // Hidden only after the base has opened the form, since the list is looked up in it.
    if (SkinElement* list = skinHost_->FindElement(kKeyboardForm, kResultList)) list->Hide(true);
  }
  return form;
}

void TextEntryScreen::AcceptText(const char* text) {
  if (text == nullptr) return;
  // The unit saves at once unless the name belongs to another favourite; then it asks.
  if (maintenance_ != nullptr) maintenance_->SaveTypedName(text);
  SetText(text);
}

/*
 * Fills and empties a keyboard's table of key letters as the key elements of a block come and go.
 * ReadKeyBlock registers letters on kLoaded, removes them on kDestroyed, and applies the filter on
 * kFormShown. It works on whatever GetKeyboard returns and does nothing while that is null.
 */
#include "destination/keyboard/KeyboardController.h"

#include <cstdlib>
#include <string>

#include "destination/keyboard/KeyboardBase.h"
#include "foundation/MapNameText.h"
#include "foundation/SkinManager.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

const char* TextOfProperty(SkinElement* element, const char* name) {
  const char* id = element->GetProperty(name);
  if (!id) return nullptr;
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(std::atoi(id)) : nullptr;
}

// Must name the same four properties that ReadKeyBlock reads, or entries of destroyed keys would
// remain in the table.
bool HasLetterProperty(SkinElement* element) {
  return element->HasProperty("letter") || element->HasProperty("letters") || element->HasProperty("letterid") ||
         element->HasProperty("lettersid");
}

}  // namespace

// Only a provider that was found is kept; until then each call asks the keyboard again.
IKeyboardInput* KeyboardController::IdProvider() {
  if (!idProvider_ && GetKeyboard()) idProvider_ = GetKeyboard()->GetIdProvider();
  return idProvider_;
}

bool KeyboardController::ReadKeyBlock(SkinElement* element, SkinMessage* message) {
  KeyboardBase* keyboard = GetKeyboard();
  if (!keyboard || !message) return false;
  switch (message->type) {
    case SkinMessage::kLoaded: {
      if (!element) return false;
      const char* letters = element->GetProperty("letter");
      if (!letters) letters = element->GetProperty("letters");
      if (!letters) letters = TextOfProperty(element, "letterid");
      if (!letters) letters = TextOfProperty(element, "lettersid");
      if (!letters) return false;
      // An empty property ends the search for letters but registers nothing.
      if (*letters) keyboard->SetKeyLetters(element->GetName(), letters);
      // A key types the map's letter; its face shows that letter in the device's code page.
      if (const char* face = element->GetText(); face && *face) {
        const std::string shown = ScreenTextOfMapName(face);
        if (shown != face) element->SetText(shown.c_str(), false);
      }
      return false;
    }
    case SkinMessage::kDestroyed:
      if (element && HasLetterProperty(element)) keyboard->RemoveKeyLetters(element->GetName());
      return false;
    case SkinMessage::kFormShown:
      // A filter set earlier reached only the keys registered by then, so it is applied again now.
      keyboard->UpdateKeyElements();
      return true;
    default:
      return false;
  }
}

// Once filled, the cache wins over the "blockskin" of later keys. The returned pointer is valid
// until the cache string changes.
const char* KeyboardController::CachedBlockName(std::string& cache, SkinElement* key) {
  if (cache.empty() && key) {
    const char* block = key->GetProperty("blockskin");
    if (block) cache = block;
  }
  return cache.empty() ? nullptr : cache.c_str();
}

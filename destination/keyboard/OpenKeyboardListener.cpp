/*
 * Turns focus changes and the end of edit elements into calls of the owner, which must be set
 * first.
 */
#include "destination/keyboard/OpenKeyboardListener.h"

#include "app/screen/IFunctionUnit.h"
#include "destination/keyboard/KeyboardInputBase.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

bool OpenKeyboardListener::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!owner_ || !element || !message) return false;
  if (message->type == SkinMessage::kFocusGained) {
    const char* blockSpec = element->GetProperty("OpenKeyboard");
    if (blockSpec) {
      SkinElement* parent = element->GetParent();
      const char* keyboardSpec = parent ? parent->GetProperty("keyboard") : nullptr;
      IFunctionUnit* unit = owner_->GetUnit();
      const bool shown = unit && unit->GetKeyboardRequest().show;
      // Mode 1 posts the showing, so it does not happen inside this focus message. The element is
      // remembered to recognise a later change of focus.
      if (!shown) {
        current_ = element;
        owner_->OpenKeyboard(keyboardSpec, blockSpec, 1, element);
      } else if (element != current_) {
        // The text left behind is handed over before SetText replaces it, and RetargetKeyboard
        // comes last because it shows the owner's text.
        if (current_) owner_->AcceptText(current_->GetText());
        owner_->SetText(element->GetText());
        owner_->RetargetKeyboard(blockSpec, element);
        current_ = element;
      }
    } else if (current_ && current_ != element) {
      owner_->AcceptText(current_->GetText());
      owner_->CloseKeyboard(1);
    }
  } else if (message->type == SkinMessage::kDestroyed && element == current_) {
    // The element is going, so the owner's own text is used instead of asking the element.
    owner_->AcceptText(owner_->GetText());
    owner_->CloseKeyboard(1);
  }
  return false;
}

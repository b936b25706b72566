/*
 * Asks the frame to move the focus when one of two configured keys is released.
 */
#include "skin/FocusElement.h"

#include "skin/KeyNames.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"

namespace {
int KeyOf(const char* name) { return name && *name ? KeyNameToCode(name) : 0; }
}  // namespace

FocusElement::FocusElement() { kind_ = kKind; }

FocusElement::FocusElement(SkinNode* node) : SkinElement(node) {
  kind_ = kKind;
  focusNextKey_ = KeyOf(GetProperty("kfocusnext"));
  focusPrevKey_ = KeyOf(GetProperty("kfocusprev"));
}

bool FocusElement::HandleMessage(SkinMessage* message) {
  if (!message || message->type != SkinMessage::kKey || !frame_) return false;
  // The type test above is what justifies this unchecked cast.
  auto* key = static_cast<KeyMessage*>(message);
  // Presses are left unconsumed.
  if (key->down != 0) return false;
  // Code 0 means no key was configured, so it must not match a message.
  if (focusNextKey_ && key->key == focusNextKey_) {
    frame_->FocusNext(this);
    return true;
  }
  if (focusPrevKey_ && key->key == focusPrevKey_) {
    frame_->FocusPrevious(this);
    return true;
  }
  return false;
}

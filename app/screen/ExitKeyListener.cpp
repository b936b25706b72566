#include "app/screen/ExitKeyListener.h"

#include "foundation/SkinManager.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

// Turns the tap action of one element into an exit request, and consumes the tap even when there
// is no skin manager.
bool ExitKeyListener::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!element || !message || message->type != SkinMessage::kTapAction || element->GetId() != kExitElementId) {
    return false;
  }
  if (SkinManager* manager = SkinManager::Instance()) manager->RequestExit(0);
  return true;
}

/*
 * Turns pointer messages into down and up calls on group handlers, and makes those handlers by
 * kind. The base class and the plain group accept members without recording them.
 */
#include "skin/SkinMessageHandler.h"

#include "skin/RadioGroupHandler.h"
#include "skin/SkinMessage.h"

bool PointerMessageHandler::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  // Only the pointer kinds carry coordinates; a bare message of the same type is not for us.
  auto* pointer = dynamic_cast<PointerMessage*>(message);
  if (!pointer) return false;
  switch (message->type) {
    case SkinMessage::kPointerDown:
      return OnPointerDown(element, pointer->x, pointer->y);
    case SkinMessage::kPointerUp:
      return OnPointerUp(element, pointer->x, pointer->y);
    // Other pointer kinds, such as a double click, are reported as not consumed.
    default:
      return false;
  }
}

int PointerMessageHandler::AddMember(SkinElement*, int, int) { return 0; }

void PointerMessageHandler::RemoveMember(SkinElement*) {}

bool PointerGroupHandler::OnPointerDown(SkinElement*, int, int) { return false; }

bool PointerGroupHandler::OnPointerUp(SkinElement*, int, int) { return false; }

int PointerGroupHandler::AddMember(SkinElement*, int, int) { return 0; }

void PointerGroupHandler::RemoveMember(SkinElement*) {}

// The caller owns the new handler; SkinFrameImpl::JoinGroup keeps it in a unique_ptr.
PointerMessageHandler* EventHandlerFactory::Create(int kind) {
  switch (kind) {
    case kPointerGroup:
      return new PointerGroupHandler();
    case kRadioGroup:
      return new RadioGroupHandler();
    default:
      return nullptr;
  }
}

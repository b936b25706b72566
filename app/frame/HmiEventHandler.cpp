/*
 * Turns hot keys nobody else took into a main menu call or a repeated announcement; returning 1
 * marks the key as handled, 0 passes it on.
 */
#include "app/frame/HmiEventHandler.h"

#include "navengine/NavEngineApi.h"
#include "skin/SkinMessage.h"

int HmiEventHandler::OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) {
  if (element || !message || phase != 1 || message->type != SkinMessage::kHotKey) return 0;
  const auto* hotKey = dynamic_cast<HotKeyMessage*>(message);
  if (!hotKey) return 0;
  switch (hotKey->key) {
    case kMainMenuKey:
      // Key 9 counts as handled even without a skin manager.
      if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MainMenu", "214", nullptr);
      return 1;
    case kEnterKey:
      if (!suppressRepeat_ && engine_) engine_->RepeatLastAnnouncement();
      return 0;
    default:
      return 0;
  }
}

/*
 * Replays a named key as two posted events, the press before the release.
 */
#include "app/screen/KeyEventActionTarget.h"

#include "foundation/SkinManager.h"
#include "skin/KeyNames.h"
#include "skin/SkinEvents.h"

bool KeyEventActionTarget::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  const int key = KeyNameToCode(action);
  SkinManager* manager = SkinManager::Instance();
  // Without a skin manager nothing is posted, yet the action counts as handled.
  if (!manager) return true;
  for (const int down : {1, 0}) {
    auto* event = new SEV_KEY();
    event->key = key;
    event->down = down;
    event->flag = 0;
    manager->PostEvent(event, 0);
  }
  return true;
}

/*
 * Looks up the tapped element's id in the area map and has the owner show the mapped area; a
 * mapped tap without an owner is consumed with no effect.
 */
#include "app/screen/ClickDispatcher.h"

#include "app/screen/FunctionUnit.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

bool ClickDispatcher::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message || message->type != SkinMessage::kTapAction) return false;
  // A tap without an element counts as id 0.
  const int id = element ? element->GetId() : 0;
  auto entry = areas_.find(id);
  if (entry != areas_.end()) {
    if (owner_) owner_->SetArea(entry->second);
  } else {
    OnUnmappedClick(id);
  }
  return true;
}

int ClickDispatcher::FindElementForArea(int areaType) const {
  for (const auto& [id, type] : areas_) {
    if (type == areaType) return id;
  }
  return 0;
}

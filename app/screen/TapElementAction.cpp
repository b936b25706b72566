/*
 * Resolves the action text to an element and posts a pointer tap for it. The tap goes to the
 * element's parent container, which is told the target by its element number; a lookup that fails
 * on the way ends the action quietly with true.
 */
#include "app/screen/TapElementAction.h"

#include <cstdlib>
#include <string>

#include "app/screen/IScreenManager.h"
#include "foundation/SkinManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"

bool TapElementAction::OnAction(const char* action, SkinElement*) {
  if (!action) return true;
  const char* name = action;
  // atoi yields 0 for "Second" as well as for "0", so both are looked up as names.
  const int number = std::atoi(action);
  if (number > 0) {
    SkinElement* menu = screenManager_ ? screenManager_->GetMenuFormElement() : nullptr;
    if (!menu) return true;
    const std::string property = kPropertyPrefix + std::to_string(number);
    name = menu->GetProperty(property.c_str());
  }
  if (!name) return true;
  SkinManager* manager = SkinManager::Instance();
  SkinElement* target = manager ? manager->FindElement(name) : nullptr;
  SkinElement* parent = target ? target->GetParent() : nullptr;
  if (!parent || !parent->IsContainer()) return true;
  auto* container = static_cast<SkinContainer*>(parent);
  const int elementNumber = target->GetNumber();
  container->PostPointerMove(0, 0, elementNumber);
  container->PostPointerDown(0, 0, elementNumber);
  container->PostPointerUp(0, 0, elementNumber);
  return true;
}

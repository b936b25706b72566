/*
 * Keeps the state that describes what a unit shows and tells the screen manager after a change.
 * Setters store first and notify second, so the manager reads the new values when it is called;
 * with no manager bound the values are merely stored. Form names are remembered by index, so that
 * focus can return later.
 */
#include "app/screen/FunctionUnit.h"

#include "app/screen/IScreenManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinForm.h"

void FunctionUnit::Deactivate() {
  menuType_ = -1;
  areaType_ = -1;
  formFactory_ = nullptr;
  screenManager_ = nullptr;
}

void FunctionUnit::Refresh() {
  if (screenManager_) screenManager_->RefreshScreen(this);
}

void FunctionUnit::SetMenuAndArea(int menuType, int areaType) {
  // Compared before areaType_ is overwritten: going from area 1 to 2 drops a shared keyboard,
  // setting 1 again keeps it.
  if (areaType != areaType_ && !keyboardRequest_.ownArea) keyboardRequest_.show = false;
  areaType_ = areaType;
  menuType_ = menuType;
  Refresh();
}

void FunctionUnit::SetMenu(int menuType) {
  menuType_ = menuType;
  Refresh();
}

void FunctionUnit::SetArea(int areaType) {
  if (areaType != areaType_ && !keyboardRequest_.ownArea) keyboardRequest_.show = false;
  areaType_ = areaType;
  Refresh();
}

void FunctionUnit::SetOverlay(int priority, bool modal) {
  if (priority < 0) return;
  overlay_.modal = modal;
  overlay_.priority = priority;
  if (screenManager_) screenManager_->UpdateOverlay(this);
}

void FunctionUnit::ClearOverlay() {
  overlay_.modal = false;
  // Priority 0 passes the check for negative values, so the manager is told as well.
  SetOverlay(0, false);
}

const char* FunctionUnit::FirstFormElementName(SkinForm* form) {
  SkinElement* element = form ? form->GetElement() : nullptr;
  while (element) {
    auto* container = dynamic_cast<SkinContainer*>(element);
    if (!container) return element->GetName();
    if (container->GetChildCount() == 0) return nullptr;
    element = container->GetChild(0);
  }
  return nullptr;
}

const char* FunctionUnit::RememberFormName(int index, SkinForm* form) {
  const char* name = FirstFormElementName(form);
  if (!name) return nullptr;
  // The pointer belongs to the map's string and holds until the entry is replaced or erased.
  return (formNames_[index] = name).c_str();
}

void FunctionUnit::ReleaseFormName(int index, SkinForm* form) {
  auto entry = formNames_.find(index);
  if (entry == formNames_.end() || !form) return;
  auto* root = dynamic_cast<SkinContainer*>(form->GetElement());
  if (!root) return;
  if (SkinElement* child = root->FindChildByName(entry->second.c_str())) child->SetFocus();
  // Forgotten even when no child has the name, but kept when the form or its container is missing.
  formNames_.erase(entry);
}

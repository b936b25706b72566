/*
 * Carries out a skin action of the form "name,number" on a drop-down or a text list, where 1
 * confirms and 0 cancels. The element is looked up by name at each call, and false is returned
 * when nothing was done.
 */
#include "skin/ListBoxActionTarget.h"

#include <cstdlib>
#include <string>

#include "foundation/SkinManager.h"
#include "skin/DropDown.h"
#include "skin/HardKeyListBox.h"
#include "skin/PopupListInterface.h"
#include "skin/TextListBox.h"
#include "skin/VirtualDataTextListBox.h"

bool ListBoxActionTarget::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  const std::string text(action);
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string name = text.substr(0, comma);
  const std::string rest = text.substr(comma + 1);
  // Text after a second comma is ignored: "list1,1,x" gives 1. A text that isn't a number gives 0
  // and so counts as cancel.
  const int number = std::atoi(rest.substr(0, rest.find(',')).c_str());

  SkinManager* manager = SkinManager::Instance();
  SkinElement* element = manager ? manager->FindElement(name.c_str()) : nullptr;
  if (!element) return false;
  const int kind = element->GetKind();
  if (kind == DropDown::kKind) {
    auto* dropDown = dynamic_cast<DropDown*>(element);
    if (!dropDown || (number != 0 && number != 1)) return false;
    // Cancel goes back to the entry of the opening; confirm keeps the row chosen in the popup.
    if (number == 0) {
      dropDown->Cancel();
    } else {
      dropDown->Close();
    }
    return true;
  }
  if (kind != TextListBox::kKind && kind != VirtualDataTextListBox::kKind) return false;
  auto* list = dynamic_cast<HardKeyListBox*>(element);
  if (!list) return false;
  if (number == 1) {
    list->Execute(true);
    return true;
  }
  PopupListInterface* owner = list->GetPopupOwner();
  // Cancel needs a popup owner, because the row to return to is the owner's value; a list without
  // one refuses.
  if (number != 0 || !owner) return false;
  list->Select(owner->GetValue(), false);
  owner->OnFocusMoved(nullptr, 0);
  return true;
}

/*
 * Connects the list to this screen as its row source and places it at the model's remembered
 * entry.
 */
#include "destination/agents/StopOverListScreen.h"

#include "destination/agents/StopOverListModel.h"
#include "skin/ListBox.h"
#include "skin/SkinContainer.h"

void StopOverListScreen::OnLoad() {
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  if (root == nullptr) return;
  list_ = dynamic_cast<ListBox*>(root->FindChildByName(kListName));
  if (list_ != nullptr) {
    list_->SetDataProvider(this);
    list_->SetFirstVisible(model_.firstVisible);
    list_->Select(model_.selectedIndex, false);
    list_->Refresh();
    // The list may settle on another row than the one asked for, so the model takes over the row
    // it really holds.
    model_.selectedIndex = list_->GetSelected();
  }
  if (SkinElement* title = root->FindChildByName("Title")) title->SetText(kTitle, true);
}

bool StopOverListScreen::GetEntryText(int index, std::string& text) {
  if (index < 0 || index >= kEntryCount) return false;
  // Index 0 gives Loreley1 and index 9 Loreley10.
  text = "Loreley" + std::to_string(index + 1);
  return true;
}

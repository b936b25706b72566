#include "destination/agents/AgentListScreen.h"

#include "destination/agents/AgentListModel.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "skin/TextListBox.h"

void AgentListScreen::OnLoad() {
  SkinForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  list_ = root != nullptr ? dynamic_cast<TextListBox*>(root->FindChildByName(kListName)) : nullptr;
  if (list_ == nullptr) return;
  const ObjectIdMap::Map& map = model_.requests.GetMap();
  int count = 0;
  for (MapPosition position = map.GetStartPosition(); position != nullptr; ++count) {
    std::int32_t id = 0;
    RouteJobBase* job = nullptr;
    map.GetNextAssoc(position, id, job);
    const char* name = job != nullptr ? root->GetTextById(kNameTextBase + job->GetId()) : nullptr;
    list_->AddEntry(name, true);
  }
  // A remembered line the list no longer has (past its end, or none at all) gives way to the
  // first: the list shows a selection, so the model must hold the same one.
  const int line = model_.selectedIndex >= 0 && model_.selectedIndex < count ? model_.selectedIndex : 0;
  list_->Select(line, false);
}

bool AgentListScreen::OnListSelection(SkinElement* element, SkinMessage* message) {
  if (message == nullptr || message->type != TextListBox::kSelectionMessage || element == nullptr ||
      element->GetId() != kListId) {
    return false;
  }
  auto* list = dynamic_cast<TextListBox*>(element);
  const bool empty = list == nullptr || list->GetStore().empty();
  model_.selectedIndex = empty ? -1 : list->GetSelected();
  model_.selectedRequestId = model_.GetRequestIdAt(model_.selectedIndex);
  return true;
}

// The choice among the route requests offered for a destination ("SelectAgentArea"): a line per
// request, named by the skin text 1000 + the request's id, with the model's remembered line
// selected. Every change of the selection goes straight into the model, where the controller
// reads the chosen request when the user goes on. User-interface thread.
#pragma once

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class AgentListModel;
class TextListBox;

class AgentListScreen : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr const char* kFormName = "SelectAgentArea";
  static constexpr const char* kListName = "AgentList";
  static constexpr int kListId = 67;
  // A request's name is the skin text of this number plus its id.
  static constexpr int kNameTextBase = 1000;

  explicit AgentListScreen(AgentListModel& model) : model_(model) {}

  void OnLoad() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override { return OnListSelection(element, message); }
  // The list's selection message (24 from element 67): the line and its request into the model.
  bool OnListSelection(SkinElement* element, SkinMessage* message);
  TextListBox* GetList() const { return list_; }

 private:
  AgentListModel& model_;
  TextListBox* list_ = nullptr;
};

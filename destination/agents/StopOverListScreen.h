// The stop-over list ("StopOverArea"): the list "StopOverList" under the title "Aktuelle Route",
// fed row by row with the ten fixed entries Loreley1 to Loreley10. It starts at the model's first
// visible and selected entry and consumes no message. User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "skin/ListDataProvider.h"
#include "skin/SkinMessageHandler.h"

class ListBox;
class StopOverListModel;

class StopOverListScreen : public SkinMessageHandler, public ListDataProvider, public ScreenForm {
 public:
  static constexpr const char* kListName = "StopOverList";
  static constexpr const char* kTitle = "Aktuelle Route";
  static constexpr int kEntryCount = 10;

  explicit StopOverListScreen(StopOverListModel& model) : model_(model) {}

  bool HandleMessage(SkinElement*, SkinMessage*) override { return false; }
  // The list's own loading is all there is: the form has no texts of its own to apply.
  void OnLoad() override;
  void OnUnload() override {}

  int GetEntryCount() override { return kEntryCount; }
  bool GetEntryText(int index, std::string& text) override;
  // Rows come one at a time.
  int GetEntries(int, int, std::vector<std::string>&) override { return 0; }
  ListBox* GetList() const { return list_; }

 private:
  StopOverListModel& model_;
  ListBox* list_ = nullptr;
};

// The tour plan list screen: the elements of the trip in order (the start as "your position" while
// it is a placeholder, the final destination numbered 16), on which the user moves, deletes and
// optimises stops. The destination controller makes it for its area 10 and drives it through the
// tour commands; the start button shows only while every stop is a destination.
// User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"
#include "skin/ListDataProvider.h"
#include "skin/SkinMessageHandler.h"

class DestinationSC;
class ListBox;
class PositionManager;
class TourPlanModel;

class TourPlanList : public ScreenForm, public ListDataProvider, public SkinMessageHandler {
 public:
  static constexpr const char* kFormName = "TourPlanElementSelectionArea";
  // The start while it stands for the vehicle's position.
  static constexpr int kPositionText = 51206;
  // The entry number of the final destination.
  static constexpr int kLastEntryNumber = 16;
  // The address template when the form has none.
  static constexpr const char* kDefaultTemplate =
      "%7;(%7&(1|2|3|4|5|6);,.)%1;(%2&1;/)%2;(%(1|2)&(3|4|5|6);-)%3;(%3&(4|5|6); )%4;(%4&5;/)%5;"
      "(%(4|5)&6;, )%6;";

  TourPlanList(TourPlanModel& model, PositionManager* positions) : model_(model), positions_(positions) {}
  void SetController(DestinationSC* controller) { controller_ = controller; }

  void OnLoad() override;
  void OnStore() override { Refresh(); }

  int GetEntries(int first, int count, std::vector<std::string>& texts) override;
  int GetEntryCount() override;
  bool GetEntryText(int index, std::string& text) override;
  // The row's text: the start placeholder as "0#" and text 51206, else the formatted address.
  std::string EntryText(int index);
  bool HandleMessage(SkinElement*, SkinMessage*) override { return false; }

  void MoveSelectedUp();
  void MoveSelectedDown();
  void DeleteSelected();
  void Refresh();
  ListBox* GetList() const { return list_; }
  SkinElement* GetStartButton() const { return startButton_; }

 private:
  void SelectAndReload(int index);

  TourPlanModel& model_;
  PositionManager* positions_;
  SkinElement* startButton_ = nullptr;
  ListBox* list_ = nullptr;
  DestinationSC* controller_ = nullptr;
};

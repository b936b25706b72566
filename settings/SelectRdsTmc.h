// The RDS-TMC settings screen: the receiver's mode (automatic or manual station choice, with the
// tuning buttons shown only for a manual choice), the station selection policy, the live station
// text with its reception and signal icons, and the way traffic messages change the route. The
// mode and the selection are stored as soon as a drop-down closes; the traffic policy when the
// screen closes, when the destination input's route options are there.
#pragma once

#include <optional>
#include <string>

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class SelectRdsTmcController;

class SelectRdsTmc : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr int kTuneUpButton = 10162;
  static constexpr int kTuneDownButton = 10163;
  static constexpr int kModeDropDown = 10186;
  static constexpr int kUnusedDropDown = 10217;
  static constexpr int kDynamicDropDown = 10252;
  static constexpr int kSelectionDropDown = 10293;
  // A drop-down's list has closed.
  static constexpr int kListClosed = 23;

  explicit SelectRdsTmc(SelectRdsTmcController& controller) : controller_(controller) {}

  int OnShow() override;
  // Stores the traffic policy of drop-down 10252 and hands it to the running route request.
  void OnStore() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  std::string StoredMode();
  void ShowTuning(const std::string& mode);
  void ModeChosen(SkinElement* dropDown);
  void SelectionChosen(SkinElement* dropDown);

  SelectRdsTmcController& controller_;
};

// The offboard route options screen. Its toggles show an option as on in state 0 and report a
// change as message 34 (now on) or 33 (now off); the toll-road toggle is a check box that avoids
// toll roads, so its sense is the other way round. The seven stored options show an on or off
// text beside their toggle. The options are edited in the controller directly, and stored when
// the screen closes.
#pragma once

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class AbroadConfigAreaController;

class AbroadConfigArea : public ScreenForm, public SkinMessageHandler {
 public:
  explicit AbroadConfigArea(AbroadConfigAreaController& controller) : controller_(controller) {}

  int OnShow() override;
  void OnHide() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  AbroadConfigAreaController& controller_;
};

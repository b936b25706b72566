// The connection screen: automatic configuration (toggle 105), GPRS allowed (106), GPRS kept up
// (103, on in state 0) and the drop-downs of the dial-up (100) and GPRS (102) entries with their
// labels. The lists show only while the configuration is manual, the GPRS list only while GPRS is
// allowed. The values live in the controller until the screen closes.
#pragma once

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class CommConfigAreaController;

class CommConfigArea : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr int kDialUpList = 100, kGprsList = 102, kAlwaysOn = 103, kAutoConfig = 105, kUseGprs = 106;

  explicit CommConfigArea(CommConfigAreaController& controller) : controller_(controller) {}

  int OnShow() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  void SendOwn(SkinElement* element, int type);
  void ShowElement(const char* name, bool show);
  void SetTitle(int text);
  void FillList(const char* name, bool gprs);

  CommConfigAreaController& controller_;
};

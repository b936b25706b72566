// The texts a voice recognition returned ("VoicInputResultScreen"): the list "ResultList"
// (element 10266) with the first entry picked; every change of the pick goes to the voice input
// controller. User-interface thread.
#pragma once

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class ListBox;
class VoiceInputController;

class VoiceResultListScreen : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr const char* kListName = "ResultList";
  static constexpr int kListId = 10266;

  explicit VoiceResultListScreen(VoiceInputController* controller) : controller_(controller) {}

  void OnLoad() override;
  // The selection message (24) of the result list: the newly picked text to the controller.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  ListBox* GetList() const { return list_; }

 private:
  void TakeSelection();

  VoiceInputController* controller_;
  ListBox* list_ = nullptr;
};

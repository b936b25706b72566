// The shell's MP3 popup screen ("MP3PopupSettingsScreen"): the list "MP3PopupListBox" of the skin
// texts 41000 on shows the navigator's `AllowMP3Popup`; the action "SaveMP3PopupSettings" writes
// the chosen value straight into the navigator's settings file and registry key and returns to
// the main screen.
#pragma once

#include "foundation/ActionTarget.h"
#include "skin/SkinMessageHandler.h"

class MP3PopupSettingsScreen : public SkinMessageHandler, public ActionTarget {
 public:
  static constexpr const char* kTargetName = "SaveMP3PopupSettings";
  static constexpr int kFirstText = 41000;

  // Fills the list when the form opens (consumed).
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Any action text; false without the list.
  bool OnAction(const char* action, SkinElement* element) override;
};

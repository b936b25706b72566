/*
 * Maps action names to areas of the settings unit and opens them there; unknown names return
 * false.
 */
#include "settings/RdsTmcCommands.h"

#include <cstring>

#include "app/screen/FunctionUnit.h"
#include "app/screen/IScreenManager.h"

bool RdsTmcCommands::OnAction(const char* action, SkinElement*) {
  if (action == nullptr) return false;
  if (std::strcmp(action, "selectMode") == 0) {
    Open(kModeArea);
    return true;
  }
  if (std::strcmp(action, "selectPort") == 0) {
    Open(kPortArea);
    return true;
  }
  for (const char* accepted : {"frequenzUp", "frequenzDown", "modeChanged", "portChanged"}) {
    if (std::strcmp(action, accepted) == 0) return true;
  }
  return false;
}

void RdsTmcCommands::Open(int area) {
  if (settings_ == nullptr) return;
  // The unit's own manager is asked for at each opening, as it may not exist yet when this object
  // is made.
  IScreenManager* screens = screens_ != nullptr ? screens_ : settings_->GetScreenManager();
  if (screens != nullptr) screens->Activate(settings_, false, true);
  settings_->SetMenuAndArea(kMenu, area);
}

/*
 * Turns a button press into a repeat of the last announcement, either at once or only after the
 * menu form has been asked for a numbered property.
 */
#include "guidanceui/LastPromptRepeatHandler.h"

#include <cstdlib>
#include <string>

#include "app/screen/IScreenManager.h"
#include "navengine/NavEngineApi.h"
#include "skin/SkinElement.h"

bool LastPromptRepeatHandler::OnAction(const char* action, SkinElement*) {
  if (action == nullptr) {
    if (engine_ != nullptr) engine_->RepeatLastAnnouncement();
    return true;
  }
  // Text that does not start with a number gives 0 and so repeats nothing.
  const int n = std::atoi(action);
  if (n <= 0 || screenManager_ == nullptr) return true;
  SkinElement* menu = screenManager_->GetMenuFormElement();
  if (menu == nullptr) return true;
  std::string property(kPropertyPrefix);
  property += std::to_string(n);
  const char* value = menu->GetProperty(property.c_str());
  if (value != nullptr && *value != '\0' && engine_ != nullptr) engine_->RepeatLastAnnouncement();
  return true;
}

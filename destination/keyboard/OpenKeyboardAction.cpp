/*
 * Takes an action text apart, finds the unit's input area and opens its keyboard at once, the
 * keyboard coming from the action, the parent element or the setting.
 */
#include "destination/keyboard/OpenKeyboardAction.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/AnsiText.h"
#include "app/SettingsAccess.h"
#include "app/screen/IFunctionUnit.h"
#include "app/screen/IInputArea.h"
#include "app/screen/IScreenManager.h"
#include "skin/SkinElement.h"

bool OpenKeyboardAction::OnAction(const char* action, SkinElement* element) {
  if (!screenManager_ || !action) return false;
  // For "12,numeric.standardkeyboard" atoi stops at the comma and gives id 12; the block spec is
  // then "numeric" and the keyboard spec "standardkeyboard". Without a dot the whole rest is the
  // block spec.
  auto* owner = static_cast<IFunctionUnit*>(screenManager_->GetObjectById(std::atoi(action)));
  IInputArea* input = owner ? owner->GetUserData() : nullptr;
  if (!input) return false;
  const char* comma = std::strchr(action, ',');
  const std::string specs = comma ? comma + 1 : "";
  const std::size_t dot = specs.find('.');
  const std::string blockSpec = specs.substr(0, dot);
  std::string keyboardSpec = dot == std::string::npos ? std::string() : specs.substr(dot + 1);
  bool hasKeyboardSpec = dot != std::string::npos;
  if (element && element->GetParent()) {
    const char* property = element->GetParent()->GetProperty("keyboard");
    // An element with a parent overrides the action's keyboard spec even when the property is
    // missing; null is then passed and OpenKeyboard follows the setting.
    hasKeyboardSpec = property != nullptr;
    keyboardSpec = property ? property : "";
    if (keyboardSpec == "regCont" || keyboardSpec == "reg") {
      std::u16string setting = u"standardkeyboard";
      if (settings_) settings_->ReadString(u"CommonSettings", u"Keyboard", setting, u"standardkeyboard");
      const std::string keyboard = NarrowAnsi(setting);
      const bool cont = keyboardSpec == "regCont";
      if (keyboard == "standardkeyboard") {
        keyboardSpec = cont ? "standardkeyboard,VLMContInputKeyboard" : "standardkeyboard";
      } else if (keyboard == "phonekeyboard") {
        keyboardSpec = cont ? "phonekeyboard,PhoneContInputKeyboard" : "phonekeyboard";
      }
    }
  }
  input->OpenKeyboard(hasKeyboardSpec ? keyboardSpec.c_str() : nullptr, blockSpec.c_str(), 0, nullptr);
  return true;
}

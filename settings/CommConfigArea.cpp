/*
 * Fills the connection screen from the controller and keeps the visible elements in line with the
 * toggles. OnShow sets each toggle and, in most cases, passes the matching message to the form's
 * own HandleMessage, so that opening the screen and pressing a button run through the same showing
 * and hiding code. The handler changes only the controller's copies of the switches; the
 * controller writes them to the connection settings when the screen closes.
 */
#include "settings/CommConfigArea.h"

#include <string>

#include "app/AnsiText.h"
#include "settings/CommConfigAreaController.h"
#include "settings/SettingsScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

constexpr int kToggledOn = 33, kToggledOff = 34;
constexpr int kListOpened = DropDown::kOpened, kListClosed = DropDown::kClosing;
constexpr int kAlwaysOnText = 20033, kAlwaysOffText = 20034;
constexpr int kListTitle = 30037, kScreenTitle = 30008;

// Manual configuration cannot be chosen on these platforms' devices.
bool FixedConfiguration(int platform) { return platform == 0 || platform == 1 || platform == 4; }

}  // namespace

int CommConfigArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  if (GetRootContainer() == nullptr) return texts;
  if (auto* autoConfig = dynamic_cast<ToggleButton*>(FindFormElement(this, "AutoConfigButton"))) {
    if (controller_.GetAutoConfig()) {
      autoConfig->SetState(1, true);
      SendOwn(autoConfig, kToggledOn);
    } else {
      autoConfig->SetState(0, true);
      if (FixedConfiguration(controller_.GetPlatformId())) autoConfig->Disable(true);
    }
  }
  // This comes after automatic configuration because the handler asks the controller for that
  // switch to decide whether the GPRS list may show.
  if (auto* useGprs = dynamic_cast<ToggleButton*>(FindFormElement(this, "UseGPRSButton"))) {
    const bool on = controller_.GetUseGprs();
    useGprs->SetState(on ? 1 : 0, true);
    SendOwn(useGprs, on ? kToggledOn : kToggledOff);
  }
  FillList("SkinnedConnectionList", false);
  FillList("SkinnedGPRSConnectionList", true);
  if (auto* alwaysOn = dynamic_cast<ToggleButton*>(FindFormElement(this, "GPRSAlwaysOn"))) {
    // This toggle works in reverse: a stored true gives state 0 and message 34, for which the
    // handler sets text 20033 and stores true again.
    const bool on = controller_.GetGprsAlwaysOn();
    // The state first: a toggle's state shows the state's own text, which this one has not, so
    // the text of the value is set after it.
    alwaysOn->SetState(on ? 0 : 1, true);
    SendOwn(alwaysOn, on ? kToggledOff : kToggledOn);
  }
  return texts;
}

void CommConfigArea::FillList(const char* name, bool gprs) {
  auto* list = dynamic_cast<DropDown*>(FindFormElement(this, name));
  if (list == nullptr) return;
  const auto& names = gprs ? controller_.GetGprsNames() : controller_.GetDialUpNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string text = NarrowAnsi(names[i].GetWide() != nullptr ? names[i].GetWide() : u"");
    list->AddEntry(text.c_str(), 0, nullptr, 0, i + 1 == names.size(), 0);
  }
  // The selection follows the filling because the index refers to the entries just added. List
  // positions match positions in the controller's name vector, which its Store relies on to turn
  // the selection back into a name.
  if (ListBox* box = list->GetList()) {
    box->Select(gprs ? controller_.GetGprsIndex() : controller_.GetDialUpIndex(), true);
  }
  list->UpdateDisplay();
}

// The message lives on the stack and is handled before this returns.
void CommConfigArea::SendOwn(SkinElement* element, int type) {
  SkinMessage message(type);
  HandleMessage(element, &message);
}

void CommConfigArea::ShowElement(const char* name, bool show) {
  SkinElement* element = FindFormElement(this, name);
  if (element == nullptr) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

void CommConfigArea::SetTitle(int text) {
  SkinElement* title = FindFormElement(this, "Title");
  const char* value = controller_.SkinText(text);
  // The old title stays when the skin has no such text.
  if (title != nullptr && value != nullptr) title->SetText(value, true);
}

bool CommConfigArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr) return false;
  const int id = element->GetId();
  const int type = message->type;
  // Opening or closing a list only swaps the title. The chosen entry is not taken here; the
  // controller's Store reads it from the list box.
  if (id == kDialUpList || id == kGprsList) {
    if (type == kListOpened) SetTitle(kListTitle);
    if (type == kListClosed) SetTitle(kScreenTitle);
    return type == kListOpened || type == kListClosed;
  }
  if (type != kToggledOn && type != kToggledOff) return false;
  const bool on = type == kToggledOn;
  switch (id) {
    case kAlwaysOn:
      if (const char* text = controller_.SkinText(on ? kAlwaysOffText : kAlwaysOnText)) element->SetText(text, true);
      controller_.SetGprsAlwaysOn(!on);
      return true;
    case kAutoConfig:
      ShowElement("SkinnedConnectionList", !on);
      ShowElement("ConnectionLabel", !on);
      // Switching to automatic hides the GPRS elements in either case; switching to manual brings
      // them back only if GPRS is allowed.
      if (on || controller_.GetUseGprs()) {
        ShowElement("GPRSConnectionLabel", !on);
        ShowElement("SkinnedGPRSConnectionList", !on);
      }
      controller_.SetAutoConfig(on);
      return false;
    case kUseGprs:
      // The switch is kept even under automatic configuration, where the lists stay hidden; it
      // takes effect on them once manual is chosen.
      controller_.SetUseGprs(on);
      if (!controller_.GetAutoConfig()) {
        ShowElement("SkinnedGPRSConnectionList", on);
        ShowElement("GPRSConnectionLabel", on);
      }
      return false;
    default:
      return false;
  }
}

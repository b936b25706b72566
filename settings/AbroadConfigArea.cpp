#include "settings/AbroadConfigArea.h"

#include <cstdint>

#include "settings/AbroadConfigAreaController.h"
#include "settings/SettingsScreens.h"
#include "skin/NStateButton.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

constexpr int kToggledOff = 33, kToggledOn = 34;
constexpr int kAutoSwitchId = 211;
constexpr int kTollRoadsId = 197;

// One toggle of the screen: its option (`inverted`: the toggle is on when the option is off) and
// the text element beside it with its on and off texts (none: 0).
struct Toggle {
  const char* name;
  int id;
  std::uint8_t AbroadConfigAreaController::*option;
  const char* textElement;
  int onText, offText;
  bool inverted;
};

// In the order the screen sets them when it opens. The raster-map switch is not an 8-bit option
// and is handled by its id.
constexpr Toggle kToggles[] = {
    {"RequestKorridorInfoInland", 205, &AbroadConfigAreaController::useCorridor, "RequestKorridorInfoTextInland", 6016,
     6017, false},
    {"RequestKorridorInfoAusland", 208, &AbroadConfigAreaController::useCorridorAbroad,
     "RequestKorridorInfoTextAusland", 6018, 6019, false},
    {"RequestStartRegionMap", 200, &AbroadConfigAreaController::requestStartRegionMap, "RequestStartRegionMapText",
     6030, 6031, false},
    {"RequestDestinationRegionMap", 202, &AbroadConfigAreaController::requestDestinationRegionMap,
     "RequestDestinationRegionMapText", 6032, 6033, false},
    {"RequestOverviewMap", 204, &AbroadConfigAreaController::requestOverviewMap, "RequestOverviewMapText", 6034, 6035,
     false},
    {"AutoSwitch", kAutoSwitchId, nullptr, "AutoSwitchText", 6036, 6037, false},
    {"RequestPois", 213, &AbroadConfigAreaController::requestPois, "RequestPoisText", 6038, 6039, false},
    {"Ferries", 220, &AbroadConfigAreaController::ferries, nullptr, 0, 0, false},
    {"RoadClass0", 222, &AbroadConfigAreaController::roadClass0, nullptr, 0, 0, false},
    {"OmitTollRoadsCheckBox", kTollRoadsId, &AbroadConfigAreaController::tollRoads, nullptr, 0, 0, true},
};

bool OptionOn(const AbroadConfigAreaController& controller, const Toggle& toggle) {
  return toggle.option == nullptr ? controller.GetAutoSwitchToRasterMap() != 0 : controller.*toggle.option != 0;
}

}  // namespace

int AbroadConfigArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  controller_.Load();
  for (const Toggle& toggle : kToggles) {
    auto* button = dynamic_cast<ToggleButton*>(FindFormElement(this, toggle.name));
    if (button == nullptr) continue;
    const bool shownOn = OptionOn(controller_, toggle) != toggle.inverted;
    SkinMessage message(shownOn ? kToggledOn : kToggledOff);
    HandleMessage(button, &message);
    button->SetState(shownOn ? 0 : 1, true);
  }
  return texts;
}

void AbroadConfigArea::OnHide() {
  controller_.Save();
  ScreenForm::OnHide();
}

bool AbroadConfigArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || message == nullptr) return false;
  if (message->type != kToggledOn && message->type != kToggledOff) return false;
  const bool on = message->type == kToggledOn;
  const int id = element->GetId();
  for (const Toggle& toggle : kToggles) {
    if (toggle.id != id) continue;
    const std::uint8_t value = on != toggle.inverted ? 1 : 0;
    // A toggle shows two states, the raster-map switch has three (2: the turn-by-turn view, chosen on
    // the map configuration screen). A message that agrees with what is stored, as the screen sends
    // when it opens, keeps the stored value: only a switch by the user replaces it.
    if (OptionOn(controller_, toggle) != (value != 0)) {
      if (toggle.option == nullptr) {
        controller_.SetAutoSwitchToRasterMap(value);
      } else {
        controller_.*toggle.option = value;
      }
    }
    if (toggle.textElement != nullptr) {
      SkinElement* text = FindFormElement(this, toggle.textElement);
      const char* shownText = controller_.SkinText(on ? toggle.onText : toggle.offText);
      if (text != nullptr) text->SetText(shownText != nullptr ? shownText : "", true);
    }
    return true;
  }
  return false;
}

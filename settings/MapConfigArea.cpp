/*
 * Carries settings between skin elements and the objects that keep them. OnShow turns stored
 * values into drop-down positions or button states; HandleMessage passes element events to
 * OnElementEvent, which turns them back and sets the value at once; OnHide saves. Both directions
 * share the static conversion functions, so a changed mapping must be changed in each of the pair.
 */
#include "settings/MapConfigArea.h"

#include "app/frame/UnitManager.h"
#include "mapview/MapConfigStore.h"
#include "settings/OffboardRasterSwitch.h"
#include "settings/SettingsScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/NStateButton.h"
#include "skin/SkinMessage.h"

namespace {

constexpr std::int32_t kRotations[] = {5, 9, 17, 10};
constexpr std::uint8_t kDesignsByState[] = {1, 2, 3, 0};
constexpr int kClosed = DropDown::kClosing;  // 23: a drop-down's list closed on a choice
constexpr int kFirstState = SkinMessage::kFirstStateAction;  // 33

}  // namespace

// Position -1, which SelectedPosition returns without a list, also gives mode 5.
std::int32_t MapConfigArea::RotationOfPosition(int position) {
  return position >= 0 && position < 4 ? kRotations[position] : kRotations[0];
}

// Mode 5 needs no case of its own, as it belongs to position 0, the default.
int MapConfigArea::PositionOfRotation(std::int32_t rotation) {
  switch (rotation) {
    case 9: return 1;
    case 17: return 2;
    case 10: return 3;
    default: return 0;
  }
}

std::uint8_t MapConfigArea::DesignOfPosition(int position) {
  return position >= 0 && position < 3 ? static_cast<std::uint8_t>(position + 1) : 0;
}

std::uint8_t MapConfigArea::DesignOfState(int state) { return state >= 0 && state < 4 ? kDesignsByState[state] : 0; }

int MapConfigArea::PositionOfDesign(std::int32_t design) {
  switch (design) {
    case 2: return 1;
    case 3: return 2;
    default: return 0;
  }
}

// Subtracting 32 gives the state after the one left. With four states, 33 gives 1 and 35 gives 3,
// while 36 gives 4, which wraps to 0.
int MapConfigArea::NewStateOfMessage(int message, int states) {
  const int state = message - (kFirstState - 1);
  return state >= states ? 0 : state;
}

int MapConfigArea::SelectedPosition(SkinElement* dropDown) {
  auto* box = dynamic_cast<DropDown*>(dropDown);
  ListBox* list = box ? box->GetList() : nullptr;
  return list ? list->GetSelected() : -1;
}

void MapConfigArea::SelectPosition(SkinElement* dropDown, int position) {
  auto* box = dynamic_cast<DropDown*>(dropDown);
  ListBox* list = box ? box->GetList() : nullptr;
  if (!list) return;
  list->Select(position, true);
  box->UpdateDisplay();
}

// A null element or one of another type fails the cast and is ignored, so callers can pass the
// result of Find unchecked.
void MapConfigArea::SelectState(SkinElement* button, int state) {
  if (auto* states = dynamic_cast<NStateButton*>(button)) states->SetState(state, true);
}

SkinElement* MapConfigArea::Find(int id) { return FindFormElement(this, id); }
SkinElement* MapConfigArea::Find(const char* name) { return FindFormElement(this, name); }

int MapConfigArea::OnShow() {
  const int texts = ScreenForm::OnShow();
  if (SkinElement* list = Find(kRotationList)) {
    SelectPosition(list, PositionOfRotation(store_.GetRotation()));
  } else {
    SelectState(Find("RotateToggleButton"), PositionOfRotation(store_.GetRotation()));
  }
  if (SkinElement* list = Find(kDesignList)) {
    SelectPosition(list, PositionOfDesign(store_.GetDesign()));
  } else {
    SelectState(Find("DesignButton"), PositionOfDesign(store_.GetDesign()));
  }
  const int autoSwitch = offboard_ ? offboard_->GetAutoSwitch() : 0;
  if (SkinElement* list = Find(kAutoSwitchList)) {
    SelectPosition(list, autoSwitch);
  } else {
    SelectState(Find("AutoSwitch"), autoSwitch);
  }
  UnitManager* units = store_.GetUnitManager();
  // The unit choice is offered only when the unit manager has an English voice; otherwise, or
  // without a unit manager, the element is hidden.
  const bool unitChoice = units && units->HasEnglishVoice();
  const bool imperial = units && units->GetUnitMode() != 0;
  SkinElement* unitList = Find(kUnitList);
  SkinElement* unitElement = unitList ? unitList : Find("MetricImperialUnits");
  if (unitElement) {
    if (unitChoice) {
      if (unitList) {
        SelectPosition(unitList, imperial ? 1 : 0);
      } else {
        // The button counts the other way round from the list: imperial is list position 1 but
        // button state 0. The toggle branch of OnElementEvent relies on this order.
        SelectState(unitElement, imperial ? 0 : 1);
      }
      unitElement->Show(true);
    } else {
      unitElement->Hide(true);
    }
  }
  // Position or state 0 means on, here and for smart centring below; OnElementEvent reads them
  // back the same way.
  const int powerSave = store_.IsPowerSaveOn() ? 0 : 1;
  if (SkinElement* list = Find(kPowerSaveList)) {
    SelectPosition(list, powerSave);
  } else {
    SelectState(Find("PowersaveMode"), powerSave);
  }
  if (SkinElement* list = Find(kTimeFormatList); list && units) SelectPosition(list, units->Is24HourClock() ? 0 : 1);
  SelectState(Find("SmartCenterToggleButton"), store_.IsSmartCenterOn() ? 0 : 1);
  return texts;
}

void MapConfigArea::OnHide() {
  store_.Save();
  if (offboard_) offboard_->Save();
  ScreenForm::OnHide();
}

bool MapConfigArea::HandleMessage(SkinElement* element, SkinMessage* message) {
  return message && OnElementEvent(element, message->type);
}

bool MapConfigArea::OnElementEvent(SkinElement* element, int message) {
  if (!element) return false;
  const int id = element->GetId();
  UnitManager* units = store_.GetUnitManager();
  if (message == kClosed) {
    // The list already holds the new choice when it closes, so the position is read from the
    // element and not from the message.
    const int position = SelectedPosition(element);
    switch (id) {
      case kRotationList: store_.SetRotation(RotationOfPosition(position)); break;
      case kDesignList: store_.SetDesign(DesignOfPosition(position)); break;
      case kAutoSwitchList:
        if (offboard_) offboard_->SetAutoSwitch(position);
        break;
      case kUnitList:
        // Repeats the condition under which OnShow makes the unit element visible.
        if (units && units->HasEnglishVoice()) units->SetUnitMode(position != 0 ? 1 : 0);
        break;
      case kPowerSaveList: store_.SetPowerSave(position == 0); break;
      case kTimeFormatList:
        if (units) units->Set24HourClock(position == 0);
        break;
      default: break;
    }
    return true;
  }
  auto* button = dynamic_cast<NStateButton*>(element);
  // An element that is not an N-state button is treated as having two states, so it may send 33 or
  // 34.
  const int states = button ? button->GetStateCount() : 2;
  switch (id) {
    case kAutoSwitchButton:
    case kRotationButton:
    case kDesignButton: {
      // Every state the button can leave: a four-state button leaving its last state sends 36, and
      // ignoring it would keep the value of that state while the button shows the first one.
      if (message < kFirstState || message >= kFirstState + states) return false;
      const int state = NewStateOfMessage(message, states);
      if (id == kAutoSwitchButton) {
        if (offboard_) offboard_->SetAutoSwitch(state);
      } else if (id == kRotationButton) {
        store_.SetRotation(RotationOfPosition(state));
      } else {
        store_.SetDesign(DesignOfState(state));
      }
      return true;
    }
    case kSmartCenterToggle:
    case kPowerSaveToggle:
    case kUnitToggle: {
      if (message != kFirstState && message != kFirstState + 1) return false;
      // The message names the state being left, so the new value is the opposite one. Leaving
      // state 0 (on) with 33 turns smart centring or power saving off, and for the units it goes
      // from imperial to mode 0.
      const bool first = message == kFirstState;
      if (id == kSmartCenterToggle) {
        store_.SetSmartCenter(!first);
        return true;
      }
      if (id == kPowerSaveToggle) {
        store_.SetPowerSave(!first);
      } else if (units) {
        units->SetUnitMode(first ? 0 : 1);
      }
      // Power saving and units report false although the change was applied; only smart centring
      // reports true.
      return false;
    }
    default: return false;
  }
}

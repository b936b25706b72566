/*
 * Translates the number in a main-menu action into a screen switch or a command. The unit is
 * looked up in screens_, prepared through the interface it implements, and then activated by the
 * screen manager. Preparation comes before the switch, so tour mode and area type are set when the
 * unit is shown. A number whose unit is not registered mostly ends in false.
 */
#include "app/screen/MainMenuHandler.h"

#include <cstdlib>

#include "app/screen/DestinationController.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IScreenManager.h"
#include "navengine/NavEngineApi.h"
#include "foundation/SkinManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFrame.h"

namespace {

// Null for a unit that does not implement the interface; callers then skip the preparation and
// still show it.
DestinationController* AsDestination(IFunctionUnit* unit) { return dynamic_cast<DestinationController*>(unit); }

void SetArea(IFunctionUnit* unit, int area) {
  if (auto* base = dynamic_cast<FunctionUnit*>(unit)) base->SetArea(area);
}

}  // namespace

IFunctionUnit* MainMenuHandler::FindUnit(int id) const {
  auto entry = screens_.find(id);
  return entry == screens_.end() ? nullptr : entry->second;
}

bool MainMenuHandler::IsStartScreenOpen() {
  SkinManager* skin = SkinManager::Instance();
  SkinFrame* frame = skin ? skin->GetMainFrame() : nullptr;
  return frame && frame->FindFormNode("SettingStartScreen") != nullptr;
}

bool MainMenuHandler::Show(IFunctionUnit* unit, bool push) {
  // Switches at once, without deferring to overlays; the result is true even when no screen
  // manager is set.
  if (screenManager_) screenManager_->Activate(unit, false, push);
  return true;
}

bool MainMenuHandler::ShowMainMenuArea(int area, SkinElement*) {
  IFunctionUnit* unit = FindUnit(kMainMenuArea);
  if (!unit) return false;
  // Set before the switch, so the unit already names the wanted area when it becomes current.
  SetArea(unit, area);
  return Show(unit);
}

bool MainMenuHandler::OnAction(const char* action, SkinElement* element) {
  // A missing text counts as the number 0, as a text without digits does.
  const int n = action ? std::atoi(action) : 0;
  SkinManager* skin = SkinManager::Instance();
  IFunctionUnit* current = screenManager_ ? screenManager_->GetCurrentScreen() : nullptr;
  switch (n) {
    case 1:
      if (skin) skin->RequestExit(0);
      return true;
    case 2:
    case 9: {
      IFunctionUnit* unit = FindUnit(2);
      if (!unit) return false;
      // Nothing is restarted when the screen is already shown; for 9 this also means that action
      // 27 is not sent.
      if (unit == current) return true;
      if (DestinationController* destination = AsDestination(unit)) {
        destination->SetTourMode(0, true);
        destination->RestartWorkflowIfIdle();
      }
      Show(unit);
      if (n == 9) {
        if (DestinationController* destination = AsDestination(unit); destination && destination->GetActionTarget()) {
          destination->GetActionTarget()->OnAction("27", element);
        }
      }
      return true;
    }
    case 3: {
      IFunctionUnit* unit = FindUnit(3);
      if (!unit) return false;
      if (engine_) engine_->LeaveStoppedMode();
      return Show(unit);
    }
    case 5: {
      IFunctionUnit* unit = FindUnit(5);
      if (!unit) return false;
      // With the start screen open, the settings remember the present unit as the one to return to
      // and open with area 31 and its matching menu.
      if (IsStartScreenOpen()) {
        auto* settings = dynamic_cast<SettingsController*>(unit);
        if (unit != current && settings) {
          settings->SetReturnUnit(current);
          if (auto* base = dynamic_cast<FunctionUnit*>(unit)) base->SetMenuAndArea(settings->GetStartArea(31), 31);
        }
      }
      return Show(unit);
    }
    case 7: {
      IFunctionUnit* unit = FindUnit(7);
      if (!unit) return false;
      if (DestinationController* destination = AsDestination(unit)) destination->SetTourMode(2, true);
      return Show(unit);
    }
    case 8: {
      // Looks up unit 7 just to reach its controller; the screen itself is not activated here.
      IFunctionUnit* unit = FindUnit(7);
      if (!unit) return false;
      if (DestinationController* destination = AsDestination(unit)) {
        destination->MarkTourStart();
        destination->SwitchSimulationOff();
      }
      if (skin) skin->InvokeAction("MapTurnToggle", "Map", nullptr);
      return true;
    }
    case 10: {
      IFunctionUnit* unit = FindUnit(2);
      if (!unit) return false;
      DestinationController* destination = AsDestination(unit);
      if (destination) destination->SetTourMode(0, true);
      // Unlike 9, an already current screen still gets action 27, and the switch is not recorded
      // in the back history.
      if (unit != current) {
        if (destination) destination->RestartWorkflowIfIdle();
        Show(unit, false);
      }
      // Cleared after the switch, so the user cannot go back from here to an earlier screen.
      if (screenManager_) screenManager_->ClearHistory();
      if (destination && destination->GetActionTarget()) destination->GetActionTarget()->OnAction("27", element);
      return true;
    }
    case 211:
      return ShowMainMenuArea(0, element);
    case 212:
      return ShowMainMenuArea(2, element);
    case 213:
      // Checked before the engine is touched, so a missing unit does not leave it in stopped mode.
      if (!FindUnit(kMainMenuArea)) return false;
      if (engine_) engine_->EnterStoppedMode();
      return ShowMainMenuArea(1, element);
    case 214:
      // In stopped mode this returns to area 1 of the main menu, otherwise to screen 3.
      if (engine_ && engine_->IsStoppedMode()) return ShowMainMenuArea(1, element);
      if (IFunctionUnit* unit = FindUnit(3)) return Show(unit);
      return false;
    case 215:
      return ShowMainMenuArea(3, element);
    case 216: {
      if (skin) skin->InvokeAction("CancelMenu", nullptr, nullptr);
      IFunctionUnit* unit = FindUnit(kMainMenuArea);
      if (!unit) return false;
      SkinElement* parent = element ? element->GetParent() : nullptr;
      // The focus moves to the first shown child of the pressed element's container, which may be
      // that element itself; the loop ends there.
      if (parent && parent->IsContainer()) {
        auto* container = static_cast<SkinContainer*>(parent);
        for (int i = 0; i < container->GetChildCount(); ++i) {
          SkinElement* child = container->GetChild(i);
          if (child && child->IsShown()) {
            child->SetFocus();
            break;
          }
        }
      }
      if (screenManager_) screenManager_->ClearHistory();
      return ShowMainMenuArea(1, element);
    }
    case 217: {
      IFunctionUnit* unit = FindUnit(217);
      if (!unit) return false;
      // Switches without a history entry, and an already current unit is left alone.
      if (unit != current) Show(unit, false);
      return true;
    }
    default: {
      // Here the number is the screen id itself; a null text arrives as 0 and fails unless a unit
      // is registered under 0.
      IFunctionUnit* unit = FindUnit(n);
      if (!unit) return false;
      return Show(unit);
    }
  }
}

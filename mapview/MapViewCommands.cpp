/*
 * Carries out the action strings of the map screen's skin elements: Dispatch splits a string into
 * name and parameter and calls the handler the table gives for the name. Handlers reach the
 * controller, state and item search through the map unit in parts_, where a part may be null and
 * its step is then skipped. OpenUnit pushes the present view on history_ before it shows another
 * unit, and Back pops it. Leave is the common way out: it drops the history, returns to the plain
 * map and restores the tour snapshot, so commands that change the tour must mind their order
 * around it.
 */
#include "mapview/MapViewCommands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/SettingsAccess.h"
#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/PositionManager.h"
#include "app/screen/DestinationController.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IScreenManager.h"
#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "engine/layers/MapQueryProvider8.h"
#include "engine/map/MapFeature.h"
#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "mapview/DynMapItemSearch.h"
#include "mapview/FastPoiCategory.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/MapAreaForm.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewElement.h"
#include "mapview/MapViewState.h"
#include "mapview/PoiCategoryTree.h"
#include "navengine/NavEngineApi.h"
#include "render/MapViewSettings.h"
#include "routing/DestinationRecord.h"
#include "routing/PoiTypeRangeList.h"
#include "routing/request/RouteRequestManager.h"
#include "search/DynMapItem.h"
#include "skin/NStateButton.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"

namespace {

// Menu types of the map unit the commands switch between.
constexpr int kMenuAutozoom = 1, kMenuLocation = 3, kMenuSelection = 4, kMenuFree = 5, kMenuLocationSelection = 6;
// These are the types MapViewArea::MenuFormName switches on: 7, 23 and 25 share the form MapMenu
// and differ in the container that is shown.
constexpr int kMenuSubform = 7, kMenuItems = 25, kMenuView = 23;
// Must equal MapViewArea::kAreaType, the area for which CreateArea builds the map area form.
constexpr int kMapArea = 10;
// The tap square: 38 pixels.
constexpr int kTapPixels = 38;
// MapViewArea::CreateMenu looks up the same name when it opens menu 25, so the two spellings have
// to agree.
constexpr const char* kItemView = "DynMapItemViewSubform";
// The tour modes the destination input runs in: a single destination, a tour, a search around.
constexpr int kTourModeSingle = 0;
constexpr int kTourModeTour = 2;
constexpr int kTourModeSearchAround = 3;
// The engine's one route request, which the destination records name as their origin.
constexpr std::int32_t kEngineRouteRequest = 7;
// A state of the destination input, not a menu type, although kMenuItems has the same number.
constexpr int kPoiAroundState = 25;

// Null without a map unit and also while the unit has no controller, before its Activate and after
// its Deactivate, so callers need a single test.
MapViewController* ControllerOf(MapViewArea* map) { return map != nullptr ? map->GetController() : nullptr; }

}  // namespace

// ---- The settings menu stack.

void SettingsMenuStack::Push(int menuType, int areaType) {
  // The pair is kept even without a settings unit, so a later Pop still matches this Push.
  pairs_.emplace_back(menuType, areaType);
  if (settings_ != nullptr) settings_->SetMenuAndArea(menuType, areaType);
}

// Goes back to the pair below the top one: with (13, 20) under (13, 39), a Pop sets menu 13 and
// area 20. Popping the last pair returns true as well but leaves the unit as it is, since there is
// nothing to go back to. False means the stack was empty already.
bool SettingsMenuStack::Pop() {
  if (pairs_.empty()) return false;
  pairs_.pop_back();
  if (!pairs_.empty() && settings_ != nullptr) settings_->SetMenuAndArea(pairs_.back().first, pairs_.back().second);
  return true;
}

// On an empty stack both outputs keep the values the caller gave them.
bool SettingsMenuStack::Top(int& menuType, int& areaType) const {
  if (pairs_.empty()) return false;
  menuType = pairs_.back().first;
  areaType = pairs_.back().second;
  return true;
}

// ---- The command table, searched in order.

const MapViewCommands::Command MapViewCommands::kCommands[] = {
    {"zoomIn", &MapViewCommands::ZoomIn},
    {"zoomOut", &MapViewCommands::ZoomOut},
    {"moveLeft", &MapViewCommands::MoveLeft},
    {"moveRight", &MapViewCommands::MoveRight},
    {"moveUp", &MapViewCommands::MoveUp},
    {"moveDown", &MapViewCommands::MoveDown},
    {"move", &MapViewCommands::MoveDone},
    {"changeDirection", &MapViewCommands::ChangeDirection},
    {"moveUpRight", &MapViewCommands::MoveUpRight},
    {"moveDownLeft", &MapViewCommands::MoveDownLeft},
    {"autozoom", &MapViewCommands::Autozoom},
    {"alongTheRoute", &MapViewCommands::AlongTheRoute},
    {"acPos", &MapViewCommands::VehiclePosition},
    {"dest", &MapViewCommands::Destination},
    {"overview", &MapViewCommands::Overview},
    {"3d", &MapViewCommands::ThreeD},
    {"open", &MapViewCommands::Open},
    {"close", &MapViewCommands::Close},
    {"openLocationMenu", &MapViewCommands::OpenLocationMenu},
    {"selectionview", &MapViewCommands::SelectionView},
    {"main", &MapViewCommands::Main},
    {"selectiondestination", &MapViewCommands::SelectionDestination},
    {"selectionroute", &MapViewCommands::SelectionRoute},
    {"selectionsettings", &MapViewCommands::SelectionSettings},
    {"settings1", &MapViewCommands::Settings1},
    {"settings2", &MapViewCommands::Settings2},
    {"settings3", &MapViewCommands::Settings3},
    {"goto", &MapViewCommands::Goto},
    {"leave", &MapViewCommands::Leave},
    {"back", &MapViewCommands::Back},
    {"openNavMenu", &MapViewCommands::OpenNavMenu},
    {"turntoggle", &MapViewCommands::TurnToggle},
    {"gpsinfo", &MapViewCommands::GpsInfo},
    {"tripinfo", &MapViewCommands::TripInfo},
    {"locationplan", &MapViewCommands::LocationPlan},
    {"tmcoverview", &MapViewCommands::TmcOverview},
    {"trafficinfodetail", &MapViewCommands::TrafficInfoDetail},
    {"telephone", &MapViewCommands::Telephone},
    {"exit", &MapViewCommands::Exit},
    {"managedestinations", &MapViewCommands::ManageDestinations},
    {"touroptions", &MapViewCommands::TourOptions},
    {"routeoptions", &MapViewCommands::RouteOptions},
    {"stopguidance", &MapViewCommands::StopGuidance},
    {"startguidance", &MapViewCommands::StartGuidance},
    {"savelocation", &MapViewCommands::SaveLocation},
    {"saveposition", &MapViewCommands::SaveLocation},
    {"positioning", &MapViewCommands::Positioning},
    {"newdestination", &MapViewCommands::NewDestination},
    {"newtour", &MapViewCommands::NewTour},
    {"changetour", &MapViewCommands::ChangeTour},
    {"ambitsearch", &MapViewCommands::AmbitSearch},
    {"poiambitsearch", &MapViewCommands::AmbitSearch},
    {"fastsearch", &MapViewCommands::FastSearch},
    {"backPoiAmbitSearch", &MapViewCommands::BackPoiAmbitSearch},
    {"presentation", &MapViewCommands::Presentation},
    {"volume", &MapViewCommands::Volume},
    {"language", &MapViewCommands::Language},
    {"maxvelocity", &MapViewCommands::MaxVelocity},
    {"choosemap", &MapViewCommands::ChooseMap},
    {"keyboard", &MapViewCommands::Keyboard},
    {"timezone", &MapViewCommands::TimeZone},
    {"favouredgarage", &MapViewCommands::FavouredGarage},
    {"fastcategory", &MapViewCommands::FastCategory},
    {"info", &MapViewCommands::Info},
    {"tmcsender", &MapViewCommands::TmcSender},
    {"help", &MapViewCommands::NoEffect},
    {"music", &MapViewCommands::NoEffect},
    {"video", &MapViewCommands::NoEffect},
    {"opensubform", &MapViewCommands::NoEffect},
    {"stopover", &MapViewCommands::NoEffect},
    {"routesimulation", &MapViewCommands::NoEffect},
    {"dynMapStartSearch", &MapViewCommands::DynMapStartSearch},
    {"dynMapSearchComplete", &MapViewCommands::DynMapSearchComplete},
    {"dynMapNextItem", &MapViewCommands::DynMapNextItem},
    {"dynMapPrevItem", &MapViewCommands::DynMapPrevItem},
    {"dynMapBack", &MapViewCommands::DynMapBack},
    {"dynMapInfo", &MapViewCommands::DynMapInfo},
    {"dynMapAddStopover", &MapViewCommands::DynMapAddStopover},
};

// The settings stack has its own pointer to the settings unit, so it is renewed together with
// parts_.
void MapViewCommands::SetParts(const Parts& parts) {
  parts_ = parts;
  settingsStack_.SetUnit(parts.settingsUnit);
}

bool MapViewCommands::OnAction(const char* action, SkinElement* element) { return Dispatch(action, element); }

// The name ends at the first space or comma, and what follows that one character is the parameter:
// "dynMapSearchComplete 5000,300" calls its handler with "5000,300". The comparison is exact,
// upper and lower case included. False means that the name is unknown or that the handler refused
// the action.
bool MapViewCommands::Dispatch(const char* action, SkinElement* element) {
  if (action == nullptr) return false;
  const char* end = action + std::strcspn(action, " ,");
  const std::string name(action, end);
  const std::string parameter = *end != '\0' ? std::string(end + 1) : std::string();
  for (const Command& command : kCommands) {
    if (name == command.name) return (this->*command.handler)(parameter, element);
  }
  return false;
}

// ---- Shared steps.

void MapViewCommands::PushCurrentView() {
  // Notes what Back needs to return here: the unit with its menu and area, the sub-form of the map
  // and the selection button that is checked. A current screen that is not a FunctionUnit leaves
  // no entry. The entry holds a bare pointer, so the unit must live as long as the history does.
  IFunctionUnit* current = Screens() != nullptr ? Screens()->GetCurrentScreen() : nullptr;
  auto* unit = dynamic_cast<FunctionUnit*>(current);
  if (unit == nullptr) return;
  MapMenuState state;
  state.unit = unit;
  state.menuType = unit->GetMenuType();
  state.areaType = unit->GetAreaType();
  MapAreaForm* form = parts_.mapUnit != nullptr ? parts_.mapUnit->GetAreaForm() : nullptr;
  // Code 1 stands in when no map area form exists to ask.
  state.subform = form != nullptr ? form->GetLastSubformCode() : 1;
  // The first checked button ends the search. If none is checked the name stays empty, and Back
  // selects no button.
  for (const char* name : kSelectionButtons) {
    auto* button = dynamic_cast<RadioButton*>(FindMapAreaElement(name));
    if (button != nullptr && button->IsChecked()) {
      state.selectionButton = name;
      break;
    }
  }
  history_.push_back(state);
}

// The screen is switched first, then the unit gets its menu and area. The history is left alone;
// OpenUnit is the variant that records the way back.
void MapViewCommands::ActivateUnit(FunctionUnit* unit, int menuType, int areaType) {
  if (unit == nullptr) return;
  if (Screens() != nullptr) Screens()->Activate(unit, false, false);
  unit->SetMenuAndArea(menuType, areaType);
}

// A missing unit is caught before the push, so the history gets no entry for a change that did not
// happen. The push has to precede the activation, because it reads the screen that is current at
// that moment.
void MapViewCommands::OpenUnit(FunctionUnit* unit, int menuType, int areaType) {
  if (unit == nullptr) return;
  PushCurrentView();
  ActivateUnit(unit, menuType, areaType);
}

void MapViewCommands::ActivateMap() {
  if (parts_.mapUnit != nullptr && Screens() != nullptr) Screens()->Activate(parts_.mapUnit, false, false);
}

// Brings the map to the front before showing the sub-form. The menu is a separate matter:
// SelectionRoute, for example, shows sub-form 19 here and then sets menu 7 itself.
void MapViewCommands::OpenMapSubform(int code) {
  ActivateMap();
  if (parts_.mapUnit == nullptr) return;
  // The go-to view (area 8) stands where the map area form was: a sub-form of the map needs the
  // map back first, or the command would open the sub-form's menu over the go-to view.
  if (parts_.mapUnit->GetAreaType() != kMapArea) parts_.mapUnit->SetArea(kMapArea);
  parts_.mapUnit->ShowSubform(code);
}

// The sub-form is hidden on the way, so a command that wants both a new menu and a sub-form has to
// call this before OpenMapSubform.
void MapViewCommands::OpenMapMenu(int menuType) {
  if (parts_.mapUnit == nullptr) return;
  parts_.mapUnit->HideSubform();
  ActivateMap();
  parts_.mapUnit->SetMenu(menuType);
}

// Gives type 1 while the autozoom flag is set, and type 5 when it is clear or there is no
// controller. Mind the names on the other side: MapViewArea shows the container MapMenuDefault for
// type 1 and MapMenuAutozoom for type 5.
int MapViewCommands::MenuByAutozoom() {
  MapViewController* controller = ControllerOf(parts_.mapUnit);
  return controller != nullptr && (controller->GetViewFlags() & MapViewController::kAutozoom) != 0 ? kMenuAutozoom
                                                                                                 : kMenuFree;
}

// Without a map unit the result is -1, which equals none of the menu constants, so the comparisons
// in the callers simply fail.
int MapViewCommands::MapMenuType() { return parts_.mapUnit != nullptr ? parts_.mapUnit->GetMenuType() : -1; }

void MapViewCommands::SetMapMenu(int menuType) {
  if (parts_.mapUnit != nullptr) parts_.mapUnit->SetMenu(menuType);
}

// Brings the menu into line with a map moved by hand: menu 1 becomes 5 once the autozoom flag is
// clear. The location and selection menus stay, and so does the menu of the three-dimensional
// view.
void MapViewCommands::RefreshMoveMenu() {
  MapViewController* controller = ControllerOf(parts_.mapUnit);
  if (controller == nullptr) return;
  const int menu = MapMenuType();
  if ((menu == kMenuFree || menu == kMenuAutozoom) && controller->GetRotationMode() != MapViewController::kHeadingUp3d &&
      (controller->GetViewFlags() & MapViewController::kAutozoom) == 0) {
    SetMapMenu(kMenuFree);
  }
}

// Searches the map area form and nothing else of the skin, so the result is null while that form
// is not open.
SkinElement* MapViewCommands::FindMapAreaElement(const char* name) {
  MapAreaForm* form = parts_.mapUnit != nullptr ? parts_.mapUnit->GetAreaForm() : nullptr;
  auto* root = form != nullptr ? dynamic_cast<SkinContainer*>(form->GetElement()) : nullptr;
  return root != nullptr ? root->FindChildByName(name) : nullptr;
}

void MapViewCommands::ShowMapAreaElement(const char* name, bool show) {
  SkinElement* element = FindMapAreaElement(name);
  if (element == nullptr) return;
  if (show) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

bool MapViewCommands::TmcAvailable() {
  TmcComponent* tmc = parts_.tmc != nullptr ? parts_.tmc : parts_.mapUnit != nullptr ? parts_.mapUnit->GetTmcComponent() : nullptr;
  return tmc != nullptr && tmc->IsTrafficAvailable();
}

// A screen manager set in parts_ takes precedence; otherwise the map unit's is used, which its
// Activate fetches from the skin host. Engine and TmcAvailable fall back in the same way.
IScreenManager* MapViewCommands::Screens() {
  if (parts_.screens != nullptr) return parts_.screens;
  return parts_.mapUnit != nullptr ? parts_.mapUnit->GetScreenManager() : nullptr;
}

NavEngineApi* MapViewCommands::Engine() {
  if (parts_.engine != nullptr) return parts_.engine;
  return parts_.mapUnit != nullptr ? parts_.mapUnit->GetEngine() : nullptr;
}

// ---- Map view.

bool MapViewCommands::ZoomIn(const std::string&, SkinElement*) {
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) controller->ZoomIn();
  // Menus 3 and 6 belong to the location view, and zooming ends in its menu 3. From the other
  // menus it ends in 5, the menu for a view without autozoom. ZoomOut follows the same rule.
  const int menu = MapMenuType();
  SetMapMenu(menu == kMenuLocationSelection || menu == kMenuLocation ? kMenuLocation : kMenuFree);
  return true;
}

bool MapViewCommands::ZoomOut(const std::string&, SkinElement*) {
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) controller->ZoomOut();
  const int menu = MapMenuType();
  SetMapMenu(menu == kMenuLocationSelection || menu == kMenuLocation ? kMenuLocation : kMenuFree);
  return true;
}

// The three-dimensional view is not moved, yet the action still counts as handled.
bool MapViewCommands::Move(int dx, int dy) {
  MapViewController* controller = ControllerOf(parts_.mapUnit);
  if (controller != nullptr && controller->GetRotationMode() != MapViewController::kHeadingUp3d) {
    controller->MoveByPixels(dx, dy);
  }
  RefreshMoveMenu();
  return true;
}

bool MapViewCommands::MoveDone(const std::string&, SkinElement*) {
  RefreshMoveMenu();
  return true;
}

// Steps through the three meanings of the key pair: 0 moves up and down, 1 moves right and left, 2
// zooms in and out, and (2 + 1) % 3 leads back to 0.
bool MapViewCommands::ChangeDirection(const std::string&, SkinElement*) {
  twoKeyMode_ = (twoKeyMode_ + 1) % 3;
  return true;
}

bool MapViewCommands::MoveUpRight(const std::string& parameter, SkinElement* element) {
  if (twoKeyMode_ == 0) return MoveUp(parameter, element);
  if (twoKeyMode_ == 1) return MoveRight(parameter, element);
  return ZoomIn(parameter, element);
}

// Has to stay the exact opposite of MoveUpRight in each mode, since the two keys work as a pair.
bool MapViewCommands::MoveDownLeft(const std::string& parameter, SkinElement* element) {
  if (twoKeyMode_ == 0) return MoveDown(parameter, element);
  if (twoKeyMode_ == 1) return MoveLeft(parameter, element);
  return ZoomOut(parameter, element);
}

bool MapViewCommands::Autozoom(const std::string&, SkinElement*) {
  ActivateMap();
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) {
    // Tracking is switched on in either case, and autozoom is added when the controller permits
    // it. The flags are added to the present ones, so the other bits keep their values. Menu 1
    // follows whether or not autozoom was permitted.
    std::uint8_t flags = static_cast<std::uint8_t>(controller->GetViewFlags() | MapViewController::kTracking);
    if (controller->IsAutozoomPermitted()) flags = static_cast<std::uint8_t>(flags | MapViewController::kAutozoom);
    controller->ApplyViewMode(flags);
  }
  SetMapMenu(kMenuAutozoom);
  return true;
}

bool MapViewCommands::AlongTheRoute(const std::string&, SkinElement*) {
  OpenMapMenu(kMenuAutozoom);
  return true;
}

bool MapViewCommands::VehiclePosition(const std::string& parameter, SkinElement* element) {
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) controller->ShowPosition(nullptr);
  return Leave(parameter, element);
}

bool MapViewCommands::Destination(const std::string& parameter, SkinElement* element) {
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) {
    MapPoint destination;
    // Without a destination the view stays where it is, and the command still leaves the menus.
    if (controller->GetDestinationPoint(destination)) controller->ShowPosition(&destination);
  }
  return Leave(parameter, element);
}

bool MapViewCommands::Overview(const std::string& parameter, SkinElement* element) {
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) controller->ShowRouteOverview();
  return Leave(parameter, element);
}

bool MapViewCommands::ThreeD(const std::string& parameter, SkinElement* element) {
  if (MapViewState* state = parts_.mapUnit != nullptr ? parts_.mapUnit->GetMapViewState() : nullptr) {
    state->SetForceRender();
  }
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) {
    // Works as a toggle. The rotation mode is saved on the way in, while it is not yet the
    // three-dimensional one, so the way out finds the mode used before. Going in also sets the
    // tracking flag; going out applies the flags as they stand.
    if (controller->GetRotationMode() == MapViewController::kHeadingUp3d) {
      controller->SetMode(savedRotationMode_);
      controller->ApplyViewMode(controller->GetViewFlags());
    } else {
      savedRotationMode_ = controller->GetRotationMode();
      controller->SetMode(MapViewController::kHeadingUp3d);
      controller->ApplyViewMode(static_cast<std::uint8_t>(controller->GetViewFlags() | MapViewController::kTracking));
    }
  }
  return Leave(parameter, element);
}

// ---- Menus and sub-forms of the map screen.

bool MapViewCommands::Open(const std::string&, SkinElement*) {
  ActivateMap();
  bool route = false;
  if (GuidanceInfo* info = Engine() != nullptr ? Engine()->GetGuidanceInfo() : nullptr) {
    // The guidance info is read under its lock. The lock ends with this block, before the sub-form
    // and the menu are opened.
    ScopedLock hold(info->lock);
    route = screen_readings::IsRoutePresent(*info);
  }
  // Sub-form 11 is for a map with a route and 12 for one without; a missing engine or guidance
  // info counts as no route.
  OpenMapSubform(route ? 11 : 12);
  SetMapMenu(kMenuSelection);
  return true;
}

bool MapViewCommands::Close(const std::string&, SkinElement*) {
  const int menu = MapMenuType();
  // Goes back by one level: menu 6 leads to 3, menu 3 to 1, and the others to 1 or 5 depending on
  // the autozoom flag. OpenMapMenu hides the sub-form as well.
  OpenMapMenu(menu == kMenuLocationSelection ? kMenuLocation : menu == kMenuLocation ? kMenuAutozoom : MenuByAutozoom());
  return true;
}

bool MapViewCommands::OpenLocationMenu(const std::string&, SkinElement*) {
  // Pushed before the sub-form and the menu change, so Back returns to the view from which the
  // location menu was opened.
  PushCurrentView();
  OpenMapSubform(14);
  SetMapMenu(kMenuLocationSelection);
  return true;
}

bool MapViewCommands::SelectionView(const std::string&, SkinElement*) {
  OpenMapSubform(16);
  // The button shows state 0 for the three-dimensional view and 1 otherwise, also when there is no
  // controller. It is set at each opening because ThreeD changes the mode without touching the
  // button.
  if (auto* button = dynamic_cast<NStateButton*>(FindMapAreaElement("MapButton"))) {
    MapViewController* controller = ControllerOf(parts_.mapUnit);
    const bool tilted = controller != nullptr && controller->GetRotationMode() == MapViewController::kHeadingUp3d;
    button->SetState(tilted ? 0 : 1, true);
  }
  SetMapMenu(kMenuView);
  return true;
}

// Opens the same sub-form and menu as SelectionDestination and also selects the destination
// button, so the row of buttons matches the page shown.
bool MapViewCommands::Main(const std::string&, SkinElement*) {
  RefreshFastSearchButton();
  OpenMapSubform(18);
  SetMapMenu(kMenuSubform);
  if (auto* button = dynamic_cast<RadioButton*>(FindMapAreaElement("MapMenuSelectionDestinationButton"))) {
    button->Select(true);
  }
  return true;
}

bool MapViewCommands::SelectionDestination(const std::string&, SkinElement*) {
  RefreshFastSearchButton();
  OpenMapSubform(18);
  SetMapMenu(kMenuSubform);
  return true;
}

bool MapViewCommands::SelectionRoute(const std::string&, SkinElement*) {
  OpenMapSubform(19);
  SetMapMenu(kMenuSubform);
  return true;
}

bool MapViewCommands::SelectionSettings(const std::string&, SkinElement*) {
  OpenMapSubform(20);
  SetMapMenu(kMenuSubform);
  return true;
}

bool MapViewCommands::Goto(const std::string&, SkinElement*) {
  // The map unit opens itself here, with area 8 in place of the map. The push still happens, so
  // Back restores the menu and area that the map had before.
  OpenUnit(parts_.mapUnit, 24, 8);
  return true;
}

// Restoring the tour snapshot is the step to watch: a command that wants to keep a changed tour
// must save a snapshot before it calls this, or make its change afterwards. StopGuidance does the
// former and NewDestination the latter.
bool MapViewCommands::Leave(const std::string&, SkinElement*) {
  history_.clear();
  if (parts_.mapUnit != nullptr) parts_.mapUnit->HideSubform();
  ActivateUnit(parts_.mapUnit, MenuByAutozoom(), kMapArea);
  if (parts_.navigation != nullptr) parts_.navigation->ClearViewHistory();
  if (Screens() != nullptr) Screens()->ClearHistory();
  if (parts_.destinationOps != nullptr) {
    parts_.destinationOps->ClearStateHistory();
    parts_.destinationOps->RestoreTourSnapshot();
  }
  return true;
}

// The plain map is the current screen with menu 1 or 5, area 10 and no menu open in its form. A
// missing form counts as having no menu open.
bool MapViewCommands::ShowsPlainMap() {
  IScreenManager* screens = Screens();
  if (parts_.mapUnit == nullptr || screens == nullptr || screens->GetCurrentScreen() != parts_.mapUnit) return false;
  const int menu = MapMenuType();
  if ((menu != kMenuAutozoom && menu != kMenuFree) || parts_.mapUnit->GetAreaType() != kMapArea) return false;
  MapAreaForm* form = parts_.mapUnit->GetAreaForm();
  return form == nullptr || !form->IsMenuOpen();
}

bool MapViewCommands::Back(const std::string& parameter, SkinElement* element) {
  if (history_.empty() && ShowsPlainMap()) {
    // The plain map has no view of its own to return to: Back leaves it for the screen it was
    // opened from, or for the main menu when nothing came before it (the map is the home screen).
    IScreenManager* screens = Screens();
    screens->Back(false);
    // The map being still current means that the screen manager had no earlier screen to go to.
    if (screens->GetCurrentScreen() == parts_.mapUnit) {
      if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MainMenu", "211", element);
    }
    return true;
  }
  // Inside a menu or sub-form without history, Back closes it and shows the plain map. The next
  // Back then takes the branch above.
  if (history_.empty()) return Leave(parameter, element);
  // A copy, because pop_back destroys the entry while its values are still needed below.
  const MapMenuState state = history_.back();
  history_.pop_back();
  // Restores in the order the view is built: the unit, its menu and area, the sub-form. The radio
  // button comes last, when the sub-form it belongs to is showing again.
  if (Screens() != nullptr) Screens()->Activate(state.unit, false, false);
  state.unit->SetMenuAndArea(state.menuType, state.areaType);
  if (MapAreaForm* form = parts_.mapUnit != nullptr ? parts_.mapUnit->GetAreaForm() : nullptr) {
    form->ShowSubform(state.subform);
  }
  if (parts_.navigation != nullptr) parts_.navigation->ClearViewHistory();
  if (Screens() != nullptr) Screens()->ClearHistory();
  if (!state.selectionButton.empty()) {
    if (auto* button = dynamic_cast<RadioButton*>(FindMapAreaElement(state.selectionButton.c_str()))) {
      button->Select(true);
    }
  }
  return true;
}

// ---- Other units.

bool MapViewCommands::OpenNavMenu(const std::string&, SkinElement*) {
  // Puts the map on menu 1 or 5 first, so the view that OpenUnit pushes is that one and Back does
  // not return to the menu from which the command came.
  OpenMapMenu(MenuByAutozoom());
  OpenUnit(parts_.navigationUnit, 10, 10);
  return true;
}

bool MapViewCommands::TurnToggle(const std::string&, SkinElement*) {
  // The navigation unit numbers its pages alike for menu and area, as the pairs here and in the
  // next three commands show.
  OpenUnit(parts_.navigationUnit, 2, 2);
  return true;
}

bool MapViewCommands::GpsInfo(const std::string&, SkinElement*) {
  OpenUnit(parts_.navigationUnit, 3, 3);
  return true;
}

bool MapViewCommands::TripInfo(const std::string&, SkinElement*) {
  OpenUnit(parts_.navigationUnit, 9, 9);
  return true;
}

bool MapViewCommands::LocationPlan(const std::string&, SkinElement*) {
  OpenUnit(parts_.navigationUnit, 5, 5);
  return true;
}

bool MapViewCommands::TmcOverview(const std::string&, SkinElement*) {
  // Without traffic reception nothing opens, but the result is true: the action is known and needs
  // no other handler.
  if (!TmcAvailable()) return true;
  // The overview starts at its first message, not at a selection left from an earlier visit.
  if (parts_.navigation != nullptr) parts_.navigation->StartTrafficListAtTop();
  OpenUnit(parts_.navigationUnit, 6, 6);
  return true;
}

bool MapViewCommands::TrafficInfoDetail(const std::string&, SkinElement* element) {
  // The navigation unit has to be on the screen before its own action for the details runs.
  OpenUnit(parts_.navigationUnit, 6, 6);
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("NavigationMenu", "trafficInfoDetail", element);
  return true;
}

bool MapViewCommands::Telephone(const std::string&, SkinElement* element) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("Dialer", "", element);
  return true;
}

bool MapViewCommands::Exit(const std::string&, SkinElement*) {
  if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(0);
  return true;
}

bool MapViewCommands::ManageDestinations(const std::string&, SkinElement* element) {
  // The list is opened by a skin action and not by OpenUnit, so the way back has to be recorded
  // here.
  PushCurrentView();
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("ListMaintenance", "0", element);
  return true;
}

bool MapViewCommands::TourOptions(const std::string&, SkinElement*) {
  OpenUnit(parts_.destinationUnit, 48, 48);
  return true;
}

bool MapViewCommands::RouteOptions(const std::string& parameter, SkinElement* element) {
  // Leave empties the history first, so OpenUnit pushes the plain map as the sole entry and Back
  // from the options leads straight to it.
  Leave(parameter, element);
  OpenUnit(parts_.destinationUnit, 3, 19);
  return true;
}

bool MapViewCommands::StartGuidance(const std::string&, SkinElement* element) {
  ShowMapAreaElement("VanishingStartGuidanceButton", false);
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MainMenu", "8", element);
  return true;
}

bool MapViewCommands::StopGuidance(const std::string& parameter, SkinElement* element) {
  // Both requests are looked up under the lock, and either may be null. They are stopped after the
  // block has released the lock, so Stop and ClearRoute do not run while it is held.
  RouteRequestManager* inProgress = nullptr;
  RouteRequestManager* followed = nullptr;
  if (GuidanceInfo* info = Engine() != nullptr ? Engine()->GetGuidanceInfo() : nullptr) {
    ScopedLock hold(info->lock);
    inProgress = screen_readings::GetRequestInProgress(*info);
    followed = screen_readings::GetActiveRouteRequest(*info);
  }
  // The calculation in progress is cancelled; guidance on the followed route ends.
  if (inProgress != nullptr) inProgress->Stop();
  if (followed != nullptr) followed->ClearRoute();
  if (parts_.navigation != nullptr) parts_.navigation->GoBackOneView();
  if (parts_.destination != nullptr) parts_.destination->SwitchSimulationOff();
  // The plan starts afresh as a search around; "leave" restores this new snapshot.
  if (parts_.destinationOps != nullptr) parts_.destinationOps->DiscardTourSnapshot();
  if (parts_.destination != nullptr) {
    parts_.destination->SetTourMode(kTourModeSingle, true);
    parts_.destination->SetTourMode(kTourModeSearchAround, true);
  }
  // Has to stand between the change of mode and Leave, which restores the snapshot: saved earlier,
  // it would hold the plan from before the change.
  if (parts_.destinationOps != nullptr) parts_.destinationOps->SaveTourSnapshot();
  return Leave(parameter, element);
}

bool MapViewCommands::SaveLocation(const std::string&, SkinElement* element) {
  // A cold start may have no fix yet: the record would be stored wherever the position holds,
  // such as (0, 0). Without a valid fix no keyboard opens.
  PositionManager* positions = parts_.mapUnit != nullptr ? parts_.mapUnit->GetPositionManager() : nullptr;
  if (positions == nullptr || positions->GetLastValidPosition().fixStatus != PositionRecord::kValidFix) return false;
  // The map goes back to menu 1 or 5 before the keyboard opens over it.
  SetMapMenu(MenuByAutozoom());
  std::u16string keyboard = u"standardkeyboard";
  // parts_.mapUnit needs no test here, because the position manager checked above came from it.
  SettingsAccess* settings = parts_.settings != nullptr ? parts_.settings : parts_.mapUnit->GetSettings();
  // The default stays in place when there are no settings. A stored name other than
  // "standardkeyboard" selects the phone keyboard, so a new keyboard type needs its own case
  // below.
  if (settings != nullptr) settings->ReadString(u"CommonSettings", u"Keyboard", keyboard, u"standardkeyboard");
  const char* spec = keyboard == u"standardkeyboard" ? "3,AlphaBig,savePos,904"
                                                     : "3,PhoneAlphaBig,savePos,904.phonekeyboard,PhoneInputKeyboard";
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("OpenKeyboard", spec, element);
  return true;
}


bool MapViewCommands::NewDestination(const std::string& parameter, SkinElement* element) {
  MapCommandsDestination* ops = parts_.destinationOps;
  // Saved before Leave, which would otherwise restore an older snapshot over the present plan.
  if (ops != nullptr) ops->SaveTourSnapshot();
  Leave(parameter, element);
  if (parts_.destination != nullptr) {
    // The mode is changed after Leave, so that restoring the snapshot cannot undo it.
    parts_.destination->SetTourMode(kTourModeSingle, true);
    parts_.destination->RestartWorkflowIfIdle();
  }
  if (ops != nullptr) {
    ops->CancelRunningJob();
    ops->SetListEntryFlag();
  }
  // The history is empty since Leave, so Back from the destination input leads to the plain map.
  OpenUnit(parts_.destinationUnit, 3, 11);
  return true;
}

bool MapViewCommands::NewTour(const std::string&, SkinElement*) {
  // The present plan is saved before a new tour is begun. ChangeTour goes on with the same plan:
  // it takes no snapshot and passes false to SetTourMode where this passes true.
  if (parts_.destinationOps != nullptr) parts_.destinationOps->SaveTourSnapshot();
  if (parts_.destination != nullptr) parts_.destination->SetTourMode(kTourModeTour, true);
  OpenUnit(parts_.destinationUnit, 3, 10);
  return true;
}

bool MapViewCommands::ChangeTour(const std::string&, SkinElement*) {
  if (parts_.destination != nullptr) parts_.destination->SetTourMode(kTourModeTour, false);
  OpenUnit(parts_.destinationUnit, 3, 10);
  return true;
}

bool MapViewCommands::AmbitSearch(const std::string&, SkinElement*) {
  MapCommandsDestination* ops = parts_.destinationOps;
  if (ops != nullptr) {
    ops->SaveTourSnapshot();
    // The two sides are brought into line before the mode changes to the search around.
    // BackPoiAmbitSearch later hands the destination controller the mode that GetTourMode returns.
    ops->SyncTourMode();
  }
  if (parts_.destination != nullptr) parts_.destination->SetTourMode(kTourModeSearchAround, true);
  // The unit is activated without a menu and area, and without a push on the history: GotoState
  // below decides what it shows.
  if (parts_.destinationUnit != nullptr && Screens() != nullptr) Screens()->Activate(parts_.destinationUnit, false, false);
  if (ops != nullptr) ops->GotoState(kPoiAroundState);
  return true;
}

bool MapViewCommands::FastSearch(const std::string& parameter, SkinElement* element) {
  MapCommandsDestination* ops = parts_.destinationOps;
  // The order is the point here: save the plan, leave the menus, which restores it, and then
  // change the mode. Swapping the last two would expose the new mode to the restore.
  if (ops != nullptr) ops->SaveTourSnapshot();
  Leave(parameter, element);
  if (ops != nullptr) ops->SyncTourMode();
  if (parts_.destination != nullptr) parts_.destination->SetTourMode(kTourModeSearchAround, true);
  if (parts_.destinationUnit != nullptr && Screens() != nullptr) Screens()->Activate(parts_.destinationUnit, false, false);
  // The search around starts from the category, not from an address typed first.
  if (ops != nullptr) ops->ClearAssistedInputFlag();
  const PoiCategoryNode* category = parts_.fastCategory ? parts_.fastCategory() : nullptr;
  // Without a chosen category the destination input still opens, but no search starts. The type
  // ranges are collected afresh each time, so a changed category takes effect at the next tap.
  if (category != nullptr && ops != nullptr) {
    PoiTypeRangeList ranges;
    category->CollectTypeRanges(ranges);
    ops->StartPoiSearchAround(ranges);
  }
  return true;
}

// Puts the button's own text before the category's: "Find" and "Fuel" give "Find^n^Fuel", and
// "Find" with "12#Fuel" gives "12#Find^n^Fuel". If one text is null the other is returned
// unchanged, number included, and two nulls give an empty label. The part before the first '#'
// goes through atoi, so "012#" becomes "12#" and a prefix without digits becomes 0.
std::string MapViewCommands::FastSearchLabel(const char* buttonText, const char* categoryText) {
  if (categoryText == nullptr) return buttonText != nullptr ? buttonText : "";
  if (buttonText == nullptr) return categoryText;
  std::string label;
  if (const char* hash = std::strchr(categoryText, '#')) {
    // The number in front of the '#' keeps its place in front of the whole label.
    label = std::to_string(std::atoi(std::string(categoryText, hash).c_str())) + "#" + buttonText + "^n^" + (hash + 1);
  } else {
    label = std::string(buttonText) + "^n^" + categoryText;
  }
  return label;
}

void MapViewCommands::RefreshFastSearchButton() {
  const PoiCategoryNode* category = parts_.fastCategory ? parts_.fastCategory() : nullptr;
  SkinElement* button = FindMapAreaElement("FastSearchButton");
  if (category == nullptr || button == nullptr) return;
  SkinManager* skin = SkinManager::Instance();
  // The label is built from the skin text behind TextId and not from what the button shows now, so
  // repeated refreshes do not add one category name after another. Without a TextId the category
  // name stands alone.
  const int textId = button->GetIntProperty("TextId", 0);
  const char* buttonText = textId > 0 && skin != nullptr ? skin->GetText(textId) : nullptr;
  const PoiCategoryItem* item = category->GetCategoryItem();
  const char* categoryText = item != nullptr ? item->GetText() : nullptr;
  button->SetText(FastSearchLabel(buttonText, categoryText).c_str(), true);
}

bool MapViewCommands::Positioning(const std::string&, SkinElement*) {
  // Neither of the two calls below records the view, so it is pushed here for Back.
  PushCurrentView();
  if (parts_.settingsUnit != nullptr) parts_.settingsUnit->SetOverlay(2147483646, false);
  if (parts_.settingsController != nullptr) parts_.settingsController->StartupStep(7);
  return true;
}

bool MapViewCommands::BackPoiAmbitSearch(const std::string& parameter, SkinElement* element) {
  Leave(parameter, element);
  if (parts_.destination != nullptr && parts_.destinationOps != nullptr) {
    // Set after Leave has restored the tour snapshot, so the mode belongs to the plan that is now
    // in force.
    parts_.destination->SetTourMode(parts_.destinationOps->GetTourMode(), true);
  }
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("DestinationSC", "83", element);
  return true;
}

// The settings pages share menu 13, and the area type picks the page.
bool MapViewCommands::SettingsScreen(int areaType) {
  OpenUnit(parts_.settingsUnit, 13, areaType);
  return true;
}

bool MapViewCommands::TmcSender(const std::string&, SkinElement*) {
  // The page is left closed without traffic reception, and the action still counts as handled.
  if (TmcAvailable()) OpenUnit(parts_.settingsUnit, 13, 39);
  return true;
}

// ---- Items under a tap.

void MapViewCommands::RemoveHighlight() {
  // The marker has the fixed key that DynMapSearchComplete gives it, so it can be removed without
  // remembering where it was put.
  MapItemEditor* items = Engine() != nullptr ? Engine()->GetProvider8Interface() : nullptr;
  if (items != nullptr) items->RemoveByKey(kHighlightKey);
}

// Has to run after each change of the result list or of the current index. With three items, index
// 0 disables "previous" and enables "next", since 0 < 2; index 2 does the reverse.
void MapViewCommands::RefreshItemButtons() {
  DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr;
  if (search == nullptr) return;
  const int count = search->GetCount();
  const int index = search->GetCurrentIndex();
  const int list = search->GetListOf(index);
  auto enable = [this](const char* name, bool on) {
    if (SkinElement* button = FindMapAreaElement(name)) button->SetEnabled(on, true);
  };
  enable("DynMapItemSelMenuPrevItemButton", index > 0);
  enable("DynMapItemSelMenuInfoButton", count >= 1);
  enable("DynMapItemSelMenuNextItemButton", index < count - 1);
  DynMapItem item;
  // The range test comes first, so no item is fetched for a list that cannot give a stop-over. The
  // fetched item is not used here; what counts is whether there is one.
  enable("DynMapItemSelMenuAddStopoverButton", list >= 1 && list <= 4 && StopoverItem(item));
}

// Shared by the button and the command, so that both follow one rule: the item comes from lists 1
// to 4, can be read, and the tour has room for it. The item may be filled in even when the result
// is false, so use it after true alone.
bool MapViewCommands::StopoverItem(DynMapItem& item) {
  DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr;
  if (search == nullptr) return false;
  const int index = search->GetCurrentIndex();
  // List 0 holds traffic messages, which are no place to drive to.
  const int list = search->GetListOf(index);
  if (list < 1 || list > 4 || !search->GetItem(index, item)) return false;
  return parts_.destinationOps != nullptr && parts_.destinationOps->CanAddTourElement();
}

bool MapViewCommands::DynMapAddStopover(const std::string& parameter, SkinElement* element) {
  DynMapItem item;
  if (!StopoverItem(item)) return true;
  // Not null here: StopoverItem returns true just when destinationOps exists.
  MapCommandsDestination* ops = parts_.destinationOps;
  DestinationRecord record = item.destination;
  record.geocodeType = 0;
  // The engine's route request, which resolves the stop-over like any typed destination.
  record.origin = kEngineRouteRequest;
  ops->UpdateTourPositions();
  const int index = ops->AddTourDestination(record);
  // A negative index means the destination was not added. Nothing is saved then, and the item view
  // stays open.
  if (index < 0) return true;
  // DynMapBack ends in Leave, which restores the snapshot, so the new stop-over has to be in it by
  // then.
  ops->SaveTourSnapshot();
  // The stop-over goes where the trip lengthens least, not necessarily at the end.
  ops->SelectTourElement(index);
  ops->SaveTourPlan();
  if (parts_.destination != nullptr) parts_.destination->SetTourMode(kTourModeTour, false);
  ops->CancelRunningJob();
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("DestinationSC", "10068", element);
  return DynMapBack(parameter, element);
}

bool MapViewCommands::DynMapStartSearch(const std::string&, SkinElement* element) {
  // The tap point is read from the map element itself, so an action sent by another kind of
  // element is refused.
  auto* map = dynamic_cast<MapViewElement*>(element);
  if (map == nullptr) return false;
  const int menu = MapMenuType();
  // In the location menus a tap does not look for items; the action is taken as handled.
  if (menu == kMenuLocationSelection || menu == kMenuLocation) return true;
  DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr;
  MapViewState* state = parts_.mapUnit != nullptr ? parts_.mapUnit->GetMapViewState() : nullptr;
  if (search == nullptr || state == nullptr) return true;
  MapViewSettings rendered;
  // The rendered settings and not the wanted ones: the user tapped the map as it was drawn, and
  // the wanted view may already have moved on.
  state->GetRenderedSettings(rendered);
  search->Search(TapRect(static_cast<int>(map->GetSearchPoint().x), static_cast<int>(map->GetSearchPoint().y),
                         rendered.resolution),
                 MapItemScale{rendered.resolution, rendered.scale});
  return true;
}

// Builds a square of 38 pixels in map units around the tap, with y growing upwards. At resolution
// 3 the side is 114 and half of it 57, so a tap at (1000, 2000) gives left 943, top 2057, right
// 1057 and bottom 1943. The side is an even number, which keeps the tap exactly in the middle.
IntRect MapViewCommands::TapRect(int x, int y, int resolution) {
  const int left = x - (kTapPixels * resolution + 1) / 2;
  const int top = y + (kTapPixels * resolution + 1) / 2;
  return IntRect(left, top, left + kTapPixels * resolution, top - kTapPixels * resolution);
}

bool MapViewCommands::DynMapSearchComplete(const std::string& parameter, SkinElement* element) {
  DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr;
  if (search == nullptr) return false;
  // The marker of the previous tap goes first, since the new one uses the same key.
  RemoveHighlight();
  if (!search->HasItems()) {
    // An empty list during a running search is not final, so the view stays as it is until the
    // search has ended.
    if (search->IsBusy()) return true;
    SkinElement* view = FindMapAreaElement(kItemView);
    // Closes the view left from an earlier tap. If it is not showing, the map is left alone and a
    // tap on empty ground has no effect on the menus.
    if (view != nullptr && view->IsVisible()) DynMapBack(parameter, element);
    RemoveHighlight();
    return true;
  }
  // Skipped when the item menu is already open, as with a second tap. OpenMapMenu hides the
  // sub-form, so sub-form 25 is opened after it.
  if (MapMenuType() != kMenuItems) {
    ShowMapAreaElement(kItemView, true);
    OpenMapMenu(kMenuItems);
    OpenMapSubform(25);
  }
  // The centre of the searched square, "x,y" after the command's name.
  char* end = nullptr;
  // "5000,-300" gives x 5000 and y -300. Without a comma y becomes 0, and a parameter that does
  // not begin with a number gives 0 for both.
  const long x = std::strtol(parameter.c_str(), &end, 10);
  const long y = end != nullptr && *end == ',' ? std::strtol(end + 1, nullptr, 10) : 0;
  if (MapItemEditor* items = Engine() != nullptr ? Engine()->GetProvider8Interface() : nullptr) {
    MapItem highlight;
    highlight.key = kHighlightKey;
    highlight.secondKey = 0;
    highlight.x = static_cast<std::int32_t>(x);
    highlight.y = static_cast<std::int32_t>(y);
    items->AddItem(highlight);
  }
  if (MapViewState* state = parts_.mapUnit->GetMapViewState()) state->SetForceRender();
  // Flags 0 contain neither tracking nor autozoom, so the map does not follow the vehicle away
  // from the items being looked at.
  if (MapViewController* controller = ControllerOf(parts_.mapUnit)) controller->ApplyViewMode(0);
  RefreshItemButtons();
  return true;
}

// The buttons depend on the current index, so they are refreshed after the step. DynMapPrevItem
// works in the same way.
bool MapViewCommands::DynMapNextItem(const std::string&, SkinElement*) {
  if (DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr) {
    search->ShowNext();
    RefreshItemButtons();
  }
  return true;
}

bool MapViewCommands::DynMapPrevItem(const std::string&, SkinElement*) {
  if (DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr) {
    search->ShowPrevious();
    RefreshItemButtons();
  }
  return true;
}

// Undoes what the tap set up: the search is cancelled, the marker and the item view go, and Leave
// brings back the plain map. The redraw is forced last, so it shows the map without the marker.
bool MapViewCommands::DynMapBack(const std::string& parameter, SkinElement* element) {
  if (DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr) {
    search->Cancel();
  }
  RemoveHighlight();
  ShowMapAreaElement(kItemView, false);
  Leave(parameter, element);
  if (MapViewState* state = parts_.mapUnit != nullptr ? parts_.mapUnit->GetMapViewState() : nullptr) {
    state->SetForceRender();
    state->Update();
  }
  return true;
}

bool MapViewCommands::DynMapInfo(const std::string&, SkinElement*) {
  DynMapItemSearch* search = parts_.mapUnit != nullptr ? parts_.mapUnit->GetDynMapItemSearch() : nullptr;
  if (search == nullptr) return true;
  DynMapItem item;
  return search->GetItem(search->GetCurrentIndex(), item);
}

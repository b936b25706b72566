/*
 * Decides whether the map or the turn-by-turn view is in front and carries the change out on the
 * screen manager, the map unit and the navigation menu. Commands arrive in OnAction and act at
 * once. Snapshot changes arrive in Update, which only compares and posts, and continue in
 * OnCallback, which looks at the current screen before it switches. Both paths write turnShown_,
 * hence the atomic, while lastView_ tells BackFromGPS where to return.
 */
#include "guidanceui/GuidanceViewSwitchHandler.h"

#include <cstring>

#include "app/frame/AutoSwitchSetting.h"
#include "app/screen/IScreenManager.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/TextFunctions.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidanceui/NavigationMenu.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewState.h"
#include "navengine/NavEngineApi.h"

namespace {

constexpr std::int32_t kShowTurnCall = 0;
constexpr std::int32_t kShowMapCall = 1;
// A mask of only the approach and the road straight on: the road just goes on.
constexpr std::uint16_t kStraightOnMask = 257;

bool Is(const char* action, const char* command) { return CompareTextsNoCase(action, command) == 0; }

}  // namespace

// Leaving the snapshot comes first, so that no later change posts a switch after the queue has
// been cleared.
GuidanceViewSwitchHandler::~GuidanceViewSwitchHandler() {
  Listen(nullptr);
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

// Asking again for the snapshot already listened to changes nothing, so repeated calls do not
// register this handler twice.
void GuidanceViewSwitchHandler::Listen(GuidanceInfo* info) {
  GuidanceInfo* old = guidanceInfo_.exchange(info);
  if (old == info) return;
  if (old != nullptr) old->RemoveListener(this);
  if (info != nullptr) info->AddListener(this);
}

std::int32_t GuidanceViewSwitchHandler::Mode() const {
  return switchSettings_ != nullptr ? switchSettings_->GetAutoSwitchToRasterMap() : AutoSwitchSetting::kPreferMap;
}

void GuidanceViewSwitchHandler::SetLastView(const char* view) {
  std::strncpy(lastView_, view, kViewSize - 1);
  lastView_[kViewSize - 1] = '\0';
}

void GuidanceViewSwitchHandler::ShowTurn() {
  turnShown_ = 1;
  if (screenManager_ != nullptr) screenManager_->Activate(navigationMenu_, false, true);
  if (navigationMenu_ != nullptr) navigationMenu_->SwitchView(2, true);
}

void GuidanceViewSwitchHandler::ShowMap() {
  turnShown_ = 0;
  if (screenManager_ != nullptr) screenManager_->Activate(mapUnit_, false, true);
  if (mapUnit_ != nullptr) {
    const MapViewState* state = mapUnit_->GetMapViewState();
    const bool autozoom = state != nullptr && state->IsAutozoom();
    mapUnit_->SetMenuAndArea(autozoom ? 1 : 5, MapViewArea::kAreaType);
  }
  if (navigationMenu_ != nullptr) navigationMenu_->ClearViewHistory();
}

void GuidanceViewSwitchHandler::ShowMapLocation() {
  if (screenManager_ != nullptr) screenManager_->Activate(mapUnit_, false, false);
  if (mapUnit_ != nullptr) mapUnit_->SetMenuAndArea(3, MapViewArea::kAreaType);
  if (navigationMenu_ != nullptr) navigationMenu_->ClearViewHistory();
}

bool GuidanceViewSwitchHandler::OnAction(const char* action, SkinElement*) {
  bool selectButton = true;
  // Without a command the mode decides: automatic repeats the choice last left in turnShown_,
  // kPreferTurn gives the turn view and another mode the map. An unknown command switches nothing
  // but still selects the screen button.
  if (action == nullptr) {
    const std::int32_t mode = Mode();
    const bool turn = mode == AutoSwitchSetting::kAutomatic ? IsTurnShown() : mode == AutoSwitchSetting::kPreferTurn;
    if (turn) {
      ShowTurn();
      SetLastView("turn");
    } else {
      ShowMap();
      SetLastView("map");
    }
  } else if (Is(action, "turn")) {
    ShowTurn();
    SetLastView("turn");
  } else if (Is(action, "map")) {
    ShowMap();
    SetLastView("map");
  } else if (Is(action, "mapLocation")) {
    ShowMapLocation();
    SetLastView("mapLocation");
  } else if (Is(action, "list")) {
    if (screenManager_ != nullptr) screenManager_->Activate(navigationMenu_, false, true);
    if (navigationMenu_ != nullptr) navigationMenu_->SwitchView(5, true);
    SetLastView("list");
  } else if (Is(action, "gps")) {
    // The GPS view is not recorded in lastView_, so that BackFromGPS still finds the view asked
    // for before it.
    if (screenManager_ != nullptr) screenManager_->Activate(navigationMenu_, false, false);
    if (navigationMenu_ != nullptr) navigationMenu_->SwitchView(3, true);
  } else if (Is(action, "stopguidance")) {
    if (engine_ != nullptr) engine_->EnterStoppedMode();
    SetLastView("stopguidance");
    selectButton = false;
  } else if (Is(action, "BackFromGPS")) {
    // lastView_ holds only the literals written in this method, so an exact comparison is enough.
    // After "list", "stopguidance" or no earlier command the map comes up.
    if (std::strcmp(lastView_, "mapLocation") == 0) {
      ShowMapLocation();
    } else if (std::strcmp(lastView_, "turn") == 0) {
      ShowTurn();
    } else {
      ShowMap();
    }
    selectButton = false;
  }
  if (selectButton && screenManager_ != nullptr) screenManager_->SelectScreenButton(kGuidanceScreenButton);
  return true;
}

void GuidanceViewSwitchHandler::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  // Clearing the pointer keeps a later Listen or the destructor from calling RemoveListener on a
  // snapshot that is gone.
  if (source == nullptr && changes == nullptr) {
    // The snapshot goes away and forgets its listeners.
    guidanceInfo_ = nullptr;
    return;
  }
  // This return comes before the manoeuvre is remembered, so changes seen in the other modes leave
  // lastIndex_ and lastMask_ untouched.
  if (source == nullptr || changes == nullptr || Mode() != AutoSwitchSetting::kAutomatic) return;
  if (!screen_readings::NextManoeuvreChanged(*changes) && !screen_readings::LegMaskChanged(*changes)) return;
  // Within one update the engine may write a field twice (the junction's mask, then the
  // straight-on mask while the manoeuvre is far), which flags it although it ends as it was: only
  // a manoeuvre or mask that differs from the last one seen switches, or the user could not stay
  // in the turn-by-turn view on a straight road.
  const std::int32_t index = source->manoeuvreIndex;
  const std::uint16_t mask = screen_readings::GetLegMask(*source);
  const bool changed = !seenManoeuvre_ || index != lastIndex_ || mask != lastMask_;
  seenManoeuvre_ = true;
  lastIndex_ = index;
  lastMask_ = mask;
  if (!changed) return;
  // Mask 257 (bits 0 and 8) and mask 0 lead to the map; 4097 (bits 0 and 12) counts as a junction.
  // turnShown_ takes the result even if OnCallback then leaves the screen alone, so a later action
  // without a command follows it.
  const bool junction = mask != 0 && mask != kStraightOnMask;
  turnShown_ = junction ? 1 : 0;
  MainThreadInvoker::Instance()->Post(this, 0, junction ? kShowTurnCall : kShowMapCall, 0, nullptr);
}

void GuidanceViewSwitchHandler::OnCallback(std::int32_t, std::int32_t firstArgument, std::int32_t, void*) {
  if (screenManager_ == nullptr) return;
  IFunctionUnit* current = screenManager_->GetCurrentScreen();
  if (firstArgument == kShowTurnCall) {
    // The user may have changed screens since the post, so the test is made now. The null check on
    // current also keeps a unit that was not set from matching.
    if (current != nullptr && current == static_cast<IFunctionUnit*>(mapUnit_)) ShowTurn();
  } else if (firstArgument == kShowMapCall) {
    if (current != nullptr && current == static_cast<IFunctionUnit*>(navigationMenu_) &&
        navigationMenu_->GetAreaType() == 2) {
      ShowMap();
    }
  }
}

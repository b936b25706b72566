/*
 * Carries out the text commands of the skin on the navigation menu, mostly by bringing it to the
 * front and switching its view. OnCommand checks the menu pointer once, and the private methods it
 * calls rely on that. What belongs to the guidance information is read or marked under its lock,
 * while view switches and calls on route requests come after the release. The traffic commands
 * work on the menu's selected message, which StoreTrafficListSelection is called for beforehand.
 */
#include "guidanceui/GuidanceCommandHandler.h"

#include "app/screen/DestinationController.h"
#include "app/screen/IScreenManager.h"
#include "engine/ScopedLock.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidance/ScreenRequestOperations.h"
#include "guidanceui/NavigationMenu.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

// The navigation unit's view types the commands show.
constexpr int kGpsStatusView = 3;
constexpr int kRouteOverviewView = 5;
constexpr int kTrafficListView = 6;
constexpr int kTrafficDetailView = 7;
constexpr int kTrafficWarningView = 8;
constexpr int kGuidanceMainMenuView = 10;
constexpr int kGuidanceInformationView = 14;
// Passed to SwitchView like a view number, but with false as second argument where the views pass
// true.
constexpr int kStepBack = 22;
// The request event that recalculates around a traffic message.
constexpr std::int32_t kAvoidTrafficEvent = 3;

// Compares the whole text and ignores case, so "trafficInfo" does not catch "trafficInfoDetail"
// and the order of the tests does not matter.
bool Is(const char* action, const char* command) { return CompareTextsNoCase(action, command) == 0; }

// The selected message is the current warning when it is the next message on the route: the same
// id, or both located at the same location code.
bool IsSameMessage(const TrafficMessage& next, const TrafficMessage& selected) {
  if (next.id == selected.id) return true;
  // A negative key never matches, so two messages that both carry -1 are not taken for the same
  // one.
  return next.detail != nullptr && selected.detail != nullptr && next.detail->situationKey >= 0 &&
         next.detail->situationKey == selected.detail->situationKey;
}

void Invoke(const char* target, const char* action) {
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction(target, action, nullptr);
}

}  // namespace

GuidanceCommandHandler::GuidanceCommandHandler()
    : requests_{screen_readings::CancelRequest, screen_readings::StopGuidance} {}

void GuidanceCommandHandler::BringUp() {
  if (screenManager_ != nullptr) screenManager_->Activate(navigationMenu_, false, true);
}

void GuidanceCommandHandler::StepBack() {
  BringUp();
  // Tests the menu itself, unlike the other private methods.
  if (navigationMenu_ != nullptr) navigationMenu_->SwitchView(kStepBack, false);
}

// Returns 0 for a null action, a missing menu or an unknown command. A known command returns 1
// even when it does nothing, as with "weatherInfo" or a traffic warning without a next message.
int GuidanceCommandHandler::OnCommand(const char* action) {
  if (action == nullptr || navigationMenu_ == nullptr) return 0;
  NavigationMenu& unit = *navigationMenu_;
  if (Is(action, "open")) {
    BringUp();
    unit.SwitchView(kGuidanceMainMenuView, true);
  } else if (Is(action, "info")) {
    BringUp();
    unit.SwitchView(kGuidanceInformationView, true);
  } else if (Is(action, "disSection") || Is(action, "enSection") || Is(action, "weatherInfo")) {
    // Offered by skins for services this device has not.
  } else if (Is(action, "rList")) {
    BringUp();
    unit.SwitchView(kRouteOverviewView, true);
  } else if (Is(action, "update")) {
    BringUp();
    unit.RequestRouteUpdate();
  } else if (Is(action, "trafficInfo")) {
    // Called before the selection and the top are set to 0, so it still works on the selection as
    // the user left it.
    unit.StoreTrafficListSelection();
    unit.SetTrafficListSelection(0);
    unit.SetTrafficListTop(0);
    BringUp();
    unit.SwitchView(kTrafficListView, true);
  } else if (Is(action, "trafficInfoDetail")) {
    ShowTrafficDetail();
  } else if (Is(action, "trafficWarning")) {
    ShowTrafficWarning();
  } else if (Is(action, "calcAltRoute")) {
    CalculateAlternativeRoute();
  } else if (Is(action, "gpsInfo")) {
    BringUp();
    unit.SwitchView(kGpsStatusView, true);
  } else if (Is(action, "prev") || Is(action, "cancel")) {
    StepBack();
  } else if (Is(action, "stopGuidance")) {
    StopGuidance();
  } else {
    return 0;
  }
  return 1;
}

void GuidanceCommandHandler::ShowTrafficDetail() {
  NavigationMenu& unit = *navigationMenu_;
  // Select opens the detail of the message chosen in the open traffic list, or of the warning on
  // screen. The guidance menu shares the list's menu: there the stored selection is an old one,
  // and its detail would show a message that is not chosen, or a blank page.
  if (unit.GetTrafficListView() == nullptr && unit.GetCurrentView() != kTrafficWarningView) return;
  unit.StoreTrafficListSelection();
  // A negative selection means that no message is chosen, and the current view stays.
  if (unit.GetTrafficListSelection() < 0) return;
  // Stays false without guidance information, a store or a next message; the plain detail view is
  // then shown.
  bool warning = false;
  if (GuidanceInfo* info = unit.GetGuidanceInfo()) {
    ScopedLock hold(info->lock);
    TrafficMessageStore* store = screen_readings::GetTrafficStore(*info);
    TrafficMessage* next = store != nullptr ? store->nextOnRoute : nullptr;
    if (next != nullptr) {
      unit.StoreTrafficListSelection();
      const auto remaining = static_cast<std::uint32_t>(screen_readings::GetLegRemainingDistance(*info));
      // Both have to hold: the chosen message is the next one on the route, and the store finds it
      // within the distance left on this leg. Otherwise the detail view opens and the message is
      // not marked as shown.
      warning = IsSameMessage(*next, unit.GetSelectedMessage()) && store->IsNextMessageWithin(remaining);
      if (warning) next->shown = 1;
    }
  }
  unit.SwitchView(warning ? kTrafficWarningView : kTrafficDetailView, true);
  BringUp();
}

void GuidanceCommandHandler::ShowTrafficWarning() {
  NavigationMenu& unit = *navigationMenu_;
  bool copied = false;
  if (GuidanceInfo* info = unit.GetGuidanceInfo()) {
    ScopedLock hold(info->lock);
    TrafficMessageStore* store = screen_readings::GetTrafficStore(*info);
    TrafficMessage* next = store != nullptr ? store->nextOnRoute : nullptr;
    // Marking and copying happen under the lock because the message belongs to the store.
    if (next != nullptr) {
      next->shown = 1;
      unit.StoreTrafficListSelection();
      // Assigned after the call above, so the selected message ends up as the next one on the
      // route whatever the list selection was. The view then works from this copy.
      unit.GetSelectedMessage() = *next;
      copied = true;
    }
  }
  // Without a next message neither the view nor the active screen changes.
  if (!copied) return;
  unit.SwitchView(kTrafficWarningView, true);
  BringUp();
}

void GuidanceCommandHandler::CalculateAlternativeRoute() {
  NavigationMenu& unit = *navigationMenu_;
  RouteRequestManager* request = nullptr;
  if (GuidanceInfo* info = unit.GetGuidanceInfo()) {
    // Covers only the reading of the pointer; the event is sent after the release, so the request
    // does not handle it under this lock.
    ScopedLock hold(info->lock);
    request = screen_readings::GetActiveRouteRequest(*info);
  }
  // Without an active request there is nothing to recalculate, and the command ends as "prev"
  // does.
  if (request == nullptr) {
    StepBack();
    return;
  }
  unit.StoreTrafficListSelection();
  // The event carries the selected message's id as its value, so the selection has to be stored
  // before this call.
  unit.SendEventToRequest(*request, kAvoidTrafficEvent, unit.GetSelectedMessage().id);
  unit.SwitchView(kStepBack, false);
  Invoke("MapTurnToggle", "Map");
}

void GuidanceCommandHandler::StopGuidance() {
  NavigationMenu& unit = *navigationMenu_;
  RouteRequestManager* followed = nullptr;
  RouteRequestManager* pending = nullptr;
  if (GuidanceInfo* info = unit.GetGuidanceInfo()) {
    // Both requests are read under one hold, so they come from the same state of the guidance
    // information.
    ScopedLock hold(info->lock);
    followed = screen_readings::GetActiveRouteRequest(*info);
    pending = screen_readings::GetRequestInProgress(*info);
  }
  // The request in progress is cancelled first, then the followed one is stopped. Either may be
  // missing, and an empty function in requests_ is skipped.
  if (pending != nullptr && requests_.cancel) requests_.cancel(*pending);
  if (followed != nullptr && requests_.stop) requests_.stop(*followed);
  // From here on the steps run even when there was no request, so the command still leaves the
  // view, ends the simulation and invokes the main menu action.
  unit.SwitchView(kStepBack, false);
  if (destinationUnit_ != nullptr) destinationUnit_->SwitchSimulationOff();
  Invoke("MainMenu", "216");
}

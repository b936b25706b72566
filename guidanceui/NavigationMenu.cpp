/*
 * Runs the guidance unit's screens: SwitchView turns a view type into a menu type and an area
 * type, for which CreateMenu and CreateArea build the forms and DestroyMenu and DestroyArea take
 * them down. Activate fills in the collaborators still unset, fixes the start area and begins
 * listening to the guidance; Deactivate ends that and drops the pointers into the forms. A
 * guidance change reaches Update, which stores the fix under lock_ and posts the rest, and
 * OnCallback then sets the route update button and feeds the trip computer. Pushed views form a
 * history that GoBack unwinds.
 */
#include "guidanceui/NavigationMenu.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "app/frame/AppCore.h"
#include "app/frame/TmcServiceInterface.h"
#include "app/frame/NavAppObject.h"
#include "app/screen/DestinationController.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/ScreenForm.h"
#include "engine/ScopedLock.h"
#include "foundation/MainThreadInvoker.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidance/ScreenRequestOperations.h"
#include "guidanceui/RouteOverviewView.h"
#include "guidanceui/TrafficMessageListView.h"
#include "guidanceui/TrafficMessageView.h"
#include "guidanceui/TripInfoView.h"
#include "guidanceui/TurnByTurnView.h"
#include "navengine/NavEngine.h"
#include "skin/NStateButton.h"
#include "skin/RadioButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

using namespace screen_readings;

namespace {

// The buttons of the radio menu and the area types they show.
constexpr std::pair<int, int> kClickMap[] = {{21, 2}, {24, 3}, {25, 4}, {22, 5}};
// Relies on a state button's actions being numbered consecutively, the first state first.
constexpr int kSecondStateAction = SkinMessage::kFirstStateAction + 1;
// The guidance information view and its menu's Select button.
constexpr int kInformationView = 14;
constexpr int kInformationSelectButton = 2;

// Does nothing when the root is null, the id is not found or the element is no radio button.
void ClearRadioGroup(SkinContainer* root, int id) {
  if (auto* radio = root != nullptr ? dynamic_cast<RadioButton*>(root->FindChildById(id)) : nullptr) radio->ClearGroup();
}

}  // namespace

bool NavigationMenuClickDispatcher::HandleMessage(SkinElement* element, SkinMessage* message) {
  const int id = element != nullptr ? element->GetId() : 0;
  // This button passes on taps alone; its other messages come back as not handled.
  if (id == kGpsStatusButton) {
    return message != nullptr && message->type == SkinMessage::kTapAction && ClickDispatcher::HandleMessage(element, message);
  }
  if (id == kRouteUpdateButton) {
    if (message == nullptr || (message->type != SkinMessage::kFirstStateAction && message->type != kSecondStateAction)) {
      return false;
    }
    // Disabled before the request goes out, so that a second press does not repeat it; OnCallback
    // enables the button again once an update is offered.
    element->Disable(true);
    unit_.RequestRouteUpdate();
    return true;
  }
  return ClickDispatcher::HandleMessage(element, message);
}

bool NavigationMainMenuHandler::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (element == nullptr || element->GetId() != kTripButton || message == nullptr ||
      message->type != SkinMessage::kTapAction) {
    return false;
  }
  // Pushed, so that from the main menu, view 10, the history takes 10 and GoBack reopens that
  // menu.
  unit_.SwitchView(9, true);
  return true;
}

NavigationMenu::NavigationMenu() : sendRequestEvent_(SendRequestEvent) {}

NavigationMenu::~NavigationMenu() {
  // The listener goes before the posted callbacks are cancelled: an Update arriving between the
  // two in the other order could post a callback to a destroyed object.
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

// Moves the attached view from the old computer to the new one, so that just one of them drives
// it. Null falls back to the unit's own computer, which keeps tripComputer_ from becoming null
// here. The lock is the one OnCallback holds while it uses the computer.
void NavigationMenu::SetTripComputer(TripComputer* computer) {
  std::lock_guard<std::mutex> hold(lock_);
  TripInfoView* view = tripComputer_->GetView();
  tripComputer_->SetView(nullptr);
  tripComputer_ = computer != nullptr ? computer : &ownTrip_;
  tripComputer_->SetView(view);
}

void* NavigationMenu::Activate(void* context) {
  // What the program has not handed in comes from its running components.
  AppCore* core = NavAppObject::Get() != nullptr ? NavAppObject::Get()->GetCore() : nullptr;
  if (engine_ == nullptr && core != nullptr && core->GetNavigation() != nullptr) {
    NavEngineHost* engineHost = core->GetNavigation()->GetEngineHost();
    engine_ = engineHost != nullptr ? engineHost->GetEngine() : nullptr;
  }
  // Comes after the engine lookup because it may depend on the engine found there.
  if (guidanceInfo_.load() == nullptr && engine_ != nullptr) guidanceInfo_ = engine_->GetGuidanceInfo();
  if (positionSource_ == nullptr && core != nullptr && core->GetPosition() != nullptr) {
    positionSource_ = core->GetPosition()->GetPositionManager();
  }
  if (eventTypes_ == nullptr && core != nullptr && core->GetNavigation() != nullptr) {
    NavEngineHost* engineHost = core->GetNavigation()->GetEngineHost();
    eventTypes_ = engineHost != nullptr ? engineHost->GetTtiEventCatalog() : nullptr;
  }
  if (tmc_ == nullptr && core != nullptr) tmc_ = core->GetTmc();
  screenManager_ = host_ != nullptr ? host_->GetScreenManager() : nullptr;
  menuType_ = kStartMenu;
  const char* start = host_ != nullptr ? host_->GetSkinText(kNoTurnByTurnText) : nullptr;
  // Area 5 is the route overview and 2 the turn-by-turn view; a missing text, or one that differs
  // in any character, gives 2.
  startArea_ = start != nullptr && std::strcmp(start, "NOTURNBYTURN") == 0 ? 5 : 2;
  areaType_ = startArea_;
  formFactory_ = this;
  dispatcher_.SetOwner(this);
  menuArea_.Configure(host_, kMenuForm, &dispatcher_, nullptr, nullptr);
  menuArea_.Bind();
  menuArea_.DisableButton(kDisabledButton);
  for (const auto& [element, area] : kClickMap) dispatcher_.MapElement(element, area);
  // The flag keeps a second Activate from registering the unit twice.
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && !listening_) {
    info->AddListener(this);
    listening_ = true;
  }
  return context;
}

void NavigationMenu::Deactivate() {
  // The screen is left first if it is this one. Then the updates stop before the callbacks already
  // posted are cancelled, and the button pointer is cleared so that nothing reaches into the menu
  // form afterwards.
  if (screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this) screenManager_->Activate(nullptr, false, true);
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  listening_ = false;
  MainThreadInvoker::Instance()->CancelForTarget(this);
  menuArea_.Reset();
  routeUpdateButton_ = nullptr;
  dispatcher_.SetMenuRoot(nullptr);
  FunctionUnit::Deactivate();
}

void NavigationMenu::OnEnter() {
  if (engine_ != nullptr) engine_->ResumeGuidanceUpdates();
}

// ---- Views.

void NavigationMenu::SwitchView(int viewType, bool push) {
  // Asking for the view already showing changes nothing, and pushes nothing either. Types 21 and
  // 22 are exempt because they mean "back", which may be asked for several times running.
  if (viewType == currentView_ && viewType != 21 && viewType != 22) return;
  // A view from 3 to 20 is remembered by its number alone, since its menu and area types equal
  // that number.
  if (push && currentView_ >= 3 && currentView_ <= 20) {
    viewHistory_.push_back(currentView_);
  } else if (push && MenuFormName(viewType) != nullptr && ShowsRadioPage()) {
    // A menu, list or detail opened over the page of the unit's radio menu (the turn-by-turn view,
    // the GPS status, the simulation, the route overview) goes back to that page, not out of the
    // unit: the history keeps the page's area above the view type 2.
    viewHistory_.push_back(areaType_ << 16 | 2);
  }
  // Set before the switch because GoBack, reached through 21 and 22, sets the view it lands on and
  // must have the last word.
  currentView_ = viewType;
  switch (viewType) {
    case 1:
    // Both types open the turn-by-turn area, even where the unit's start area is the route
    // overview.
    case 2:
      SetMenuAndArea(2, 2);
      break;
    case 3: case 5: case 6: case 7: case 8: case 9: case 10: case 14:
      SetMenuAndArea(viewType, viewType);
      break;
    // Opens no form of this unit; the map is asked to toggle through a posted action.
    case 11:
      if (host_ != nullptr) host_->PostAction("MapTurnToggle", "Map");
      break;
    case 21:
    case 22:
      GoBack();
      break;
    default:
      break;
  }
}

void NavigationMenu::GoBack() {
  if (viewHistory_.empty()) {
    if (screenManager_ != nullptr) screenManager_->Back(false);
    // Once left, the unit comes back on its start view: the view it left by has no way back any
    // more, and a driver entering the guidance screens again expects the guidance, not a menu
    // or a detail whose history is gone.
    if (screenManager_ == nullptr || screenManager_->GetCurrentScreen() != this) {
      // Set directly, since SwitchView(1) would open area 2 even when startArea_ is 5.
      currentView_ = 1;
      SetMenuAndArea(kStartMenu, startArea_);
    }
    return;
  }
  const int entry = viewHistory_.back();
  viewHistory_.pop_back();
  // An entry made over the radio page carries two numbers. With the route overview showing it is 5
  // << 16 | 2 = 327682: the low half, 2, names the view and the high half, 5, the area to reopen.
  // A high half of 0 means area 2.
  if ((entry & 0xFFFF) == 2) {
    currentView_ = 2;
    SetMenuAndArea(2, entry >> 16 != 0 ? entry >> 16 : 2);
    return;
  }
  // Not pushed, or going back would add to the history it is unwinding.
  SwitchView(entry & 0xFFFF, false);
}

bool NavigationMenu::ShowsRadioPage() {
  // A menu type without a form name of its own is one that menuArea_ builds, so this is true for
  // type 2 and false for 9, and false for any type while another screen is current.
  return screenManager_ != nullptr && screenManager_->GetCurrentScreen() == this && MenuFormName(menuType_) == nullptr;
}

void NavigationMenu::ClearViewHistory() {
  viewHistory_.clear();
  viewHistory_.shrink_to_fit();
  // Zero equals no view type that SwitchView opens, so the next request is not dropped as already
  // showing.
  currentView_ = 0;
}

// ---- Route update.

void NavigationMenu::RequestRouteUpdate() {
  GuidanceInfo* info = guidanceInfo_.load();
  if (info == nullptr) return;
  RouteRequestManager* request = nullptr;
  {
    // The lock covers the lookup only; the event below runs after its release, without the
    // guidance lock held.
    ScopedLock hold(info->lock);
    request = GetActiveRouteRequest(*info);
  }
  if (request != nullptr && sendRequestEvent_) sendRequestEvent_(*request, 0, 0);
}

int NavigationMenu::OnCommand(const char* action) {
  // Returns 0 for a command that is not this unit's, and 1 for the route update command even when
  // no update is offered and nothing is sent.
  if (action == nullptr || std::atoi(action) != kRouteUpdateCommand) return 0;
  bool offered = false;
  if (GuidanceInfo* info = guidanceInfo_.load()) {
    // Confined to this scope because RequestRouteUpdate takes the same lock itself.
    ScopedLock hold(info->lock);
    offered = IsRouteUpdateOffered(*info);
  }
  if (offered) RequestRouteUpdate();
  return 1;
}

// ---- Guidance updates.

void NavigationMenu::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  // Two nulls make the unit forget the source. With listening_ cleared, neither Deactivate nor the
  // destructor calls RemoveListener on it afterwards.
  if (source == nullptr && changes == nullptr) {
    guidanceInfo_ = nullptr;
    listening_ = false;
    return;
  }
  if (source == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The fix is kept in a member, not in the posted message: if two updates come before a
    // callback runs, both callbacks see the newer fix.
    lastFix_ = GetRawFix(*source);
  }
  // Without a change set this is 0, and OnCallback then leaves the button alone but still feeds
  // the trip computer.
  const std::int32_t changed = changes != nullptr ? changes->approachChanged : 0;
  // Bit 0 says an update is offered, bit 1 that the vehicle is off the route: both together give 1
  // + 2 = 3.
  const std::int32_t state = (IsRouteUpdateOffered(*source) ? 1 : 0) + 2 * (IsOffRoute(*source) ? 1 : 0);
  MainThreadInvoker::Instance()->Post(this, 0, changed, state, nullptr);
}

void NavigationMenu::OnCallback(std::int32_t, std::int32_t firstArgument, std::int32_t secondArgument, void*) {
  // The menu may have been closed between the post and this call, so the button, its form and its
  // loaded state are checked anew.
  if (firstArgument != 0 && routeUpdateButton_ != nullptr && menuArea_.GetForm() != nullptr &&
      routeUpdateButton_->IsLoaded()) {
    if ((secondArgument & 1) != 0) {
      routeUpdateButton_->Enable(true);
      routeUpdateButton_->SelectState(secondArgument, true);
    } else {
      routeUpdateButton_->Disable(true);
    }
  }
  // Runs for every callback, whatever became of the button, since the position can change without
  // the approach changing.
  std::lock_guard<std::mutex> hold(lock_);
  if (tripComputer_ != nullptr) tripComputer_->OnPosition(lastFix_);
}

// ---- Forms.

const char* NavigationMenu::MenuFormName(int type) {
  // Null marks a type whose menu comes from menuArea_; ShowsRadioPage, CreateMenu and DestroyMenu
  // branch on that. A type named here must not reach menuArea_.
  switch (type) {
    case 3: case 5: case 7: case 9:
      return "NavigationBackMenu";
    case 6: case 8: case 10:
      return "NavigationSelectCancelMenu";
    case 14:
      return "NavigationSelectBackMenu";
    default:
      return nullptr;
  }
}

const char* NavigationMenu::AreaFormName(int type) {
  switch (type) {
    case 2:
      return TurnByTurnView::kFormName;
    case 3:
      return "GPSView";
    case 4:
      return "GPSSimulationArea";
    case 5:
      return "RouteOverviewArea";
    case 6:
      return TrafficMessageListView::kFormName;
    case 7:
      return TrafficMessageView::kDetailFormName;
    case 8:
      return TrafficMessageView::kWarningFormName;
    case 9:
      return TripInfoView::kFormName;
    case 10:
      return "NavigationMainMenu";
    case 14:
      return "NavigationInforamtionMenu";
    default:
      return nullptr;
  }
}

SkinContainer* NavigationMenu::MenuRoot() { return dynamic_cast<SkinContainer*>(menuArea_.GetFormContainer()); }

SkinForm* NavigationMenu::OpenForm(const char* name, SkinForm* form, const AreaRect& rect, SkinMessageHandler* handler) {
  // A null form is the result of a failed allocation in the caller, which therefore need not check
  // for it.
  if (form == nullptr) return nullptr;
  // Takes over the form: if the host is missing or refuses it, the form is deleted here and null
  // returned. A caller must not touch its own pointer to the view after a null result.
  if (host_ == nullptr || !host_->OpenForm(name, form, &rect, handler, nullptr, nullptr, 1)) {
    delete form;
    return nullptr;
  }
  return form;
}

void NavigationMenu::CloseForm(const char* name, SkinForm* form) {
  // The host lets go of the form before it is deleted.
  if (host_ != nullptr) host_->CloseForm(name, 0);
  delete form;
}

SkinForm* NavigationMenu::CreateMenu(int type, const AreaRect& rect) {
  if (const char* name = MenuFormName(type)) {
    SkinForm* form = OpenForm(name, new (std::nothrow) ScreenForm, rect, nullptr);
    // The guidance information is a page of text: its menu's Select has nothing to pick there.
    if (form != nullptr && type == kInformationView && host_ != nullptr) {
      host_->EnableElement(name, kInformationSelectButton, false, true);
    }
    return form;
  }
  SkinForm* form = menuArea_.CreateForm(type, rect);
  // Only menu type 2 holds the route update button, so other types skip the lookup.
  if (type != 2 || form == nullptr) return form;
  SkinContainer* root = MenuRoot();
  routeUpdateButton_ = root != nullptr ? dynamic_cast<NStateButton*>(root->FindChildById(kRouteUpdateButton)) : nullptr;
  dispatcher_.SetMenuRoot(root);
  GuidanceInfo* info = guidanceInfo_.load();
  // Gives the new button its state at once, because OnCallback touches it only when a later update
  // reports a change. Both readings are taken under one lock, so they describe the same moment.
  if (routeUpdateButton_ != nullptr && info != nullptr) {
    ScopedLock hold(info->lock);
    if (IsRouteUpdateOffered(*info)) {
      routeUpdateButton_->Enable(true);
    } else {
      routeUpdateButton_->Disable(true);
    }
    routeUpdateButton_->SelectState(IsOffRoute(*info) ? 1 : 0, true);
  }
  return form;
}

void NavigationMenu::DestroyMenu(int type, SkinForm* form) {
  if (const char* name = MenuFormName(type)) {
    CloseForm(name, form);
    return;
  }
  if (type == 2) {
    // Cleared before the form goes, so that neither OnCallback nor the dispatcher reaches into a
    // destroyed menu.
    routeUpdateButton_ = nullptr;
    dispatcher_.SetMenuRoot(nullptr);
  }
  menuArea_.DestroyForm(type, form);
}

SkinForm* NavigationMenu::CreateArea(int type, const AreaRect& rect) {
  GuidanceInfo* info = guidanceInfo_.load();
  switch (type) {
    case 2: {
      menuArea_.SelectButton(kTurnByTurnButton);
      auto* view = new (std::nothrow) TurnByTurnView(info);
      if (view != nullptr) {
        view->SetPositionSource(positionSource_);
        if (DestinationController* destination = destination_) {
          // The query keeps a copy of the pointer, so the controller must live at least as long as
          // the view.
          view->SetSimulationQuery([destination] { return destination->IsPositionSimulated(); });
        }
      }
      SkinForm* form = OpenForm(AreaFormName(type), view, rect, nullptr);
      // The indicator is lit only once the form is open; DestroyArea puts it back to state 0.
      if (form != nullptr) {
        SkinContainer* root = MenuRoot();
        if (auto* indicator = root != nullptr ? dynamic_cast<NStateButton*>(root->FindChildById(kTurnByTurnIndicator)) : nullptr) {
          indicator->SelectState(1, true);
        }
        ClearRadioGroup(root, kRouteOverviewButton);
        ClearRadioGroup(root, kGpsButton);
      }
      return form;
    }
    case 3:
    case 4: {
      menuArea_.SelectButton(type == 3 ? kGpsButton : kSimulationButton);
      // A factory that is set builds the GPS and simulation areas, and DestroyArea returns them to
      // it. It must therefore not be exchanged while one of them is open.
      if (areaFactory_ != nullptr) return areaFactory_->CreateArea(type, rect, *this);
      return OpenForm(AreaFormName(type), new (std::nothrow) ScreenForm, rect, nullptr);
    }
    case 5: {
      menuArea_.SelectButton(kRouteOverviewButton);
      auto* view = new (std::nothrow) RouteOverviewView(info, engine_);
      // The view is both the form and its own message handler.
      return OpenForm(AreaFormName(type), view, rect, view);
    }
    case 9: {
      auto* view = new (std::nothrow) TripInfoView(*tripComputer_);
      SkinForm* form = OpenForm(AreaFormName(type), view, rect, view);
      if (form != nullptr) {
        std::lock_guard<std::mutex> hold(lock_);
        // Attached only after opening succeeded, since OpenForm deletes a view it could not open;
        // under lock_, because OnCallback works with the computer under it.
        tripComputer_->SetView(view);
      }
      return form;
    }
    case 6: {
      // The three pointers lead to members of this unit, so list position and selection outlive
      // the view. Cases 7 and 8 read the same selectedMessage_, which is how the detail shows the
      // message picked in the list.
      auto* view = new (std::nothrow) TrafficMessageListView(
          info, eventTypes_, TrafficListSelection{&trafficListSelection_, &trafficListTop_, &selectedMessage_});
      if (view == nullptr) return nullptr;
      ITmcService* service = tmc_ != nullptr ? tmc_->GetTmcService() : nullptr;
      // A service can only have come from a tmc_ that is set, so tmc_ needs no check of its own
      // here.
      if (service != nullptr) view->SetReceiverState(static_cast<int>(tmc_->GetReceiverState()));
      SkinForm* form = OpenForm(AreaFormName(type), view, rect, view);
      if (form == nullptr) return nullptr;
      trafficListView_ = view;
      // Registered last, so that a list that failed to open is never left behind as a listener.
      if (service != nullptr) service->AddListener(view);
      return form;
    }
    case 7:
    case 8:
      return OpenForm(AreaFormName(type), new (std::nothrow) TrafficMessageView(info, &selectedMessage_, eventTypes_), rect,
                      nullptr);
    case 10:
      return OpenForm(AreaFormName(type), new (std::nothrow) ScreenForm, rect, &mainMenuHandler_);
    case 14:
      return OpenForm(AreaFormName(type), new (std::nothrow) ScreenForm, rect, nullptr);
    default:
      return nullptr;
  }
}

void NavigationMenu::DestroyArea(int type, SkinForm* form) {
  if ((type == 3 || type == 4) && areaFactory_ != nullptr) {
    areaFactory_->DestroyArea(type, form);
    return;
  }
  if (type == 2) {
    // The area may be closed while the menu is already gone; then there is no indicator to reset.
    SkinContainer* root = MenuRoot();
    if (auto* indicator = root != nullptr ? dynamic_cast<NStateButton*>(root->FindChildById(kTurnByTurnIndicator)) : nullptr) {
      indicator->SelectState(0, true);
    }
  }
  if (type == 6) {
    if (ITmcService* service = tmc_ != nullptr ? tmc_->GetTmcService() : nullptr) {
      // Unregistered before CloseForm deletes the view, or the service would keep a dangling
      // listener.
      service->RemoveListener(dynamic_cast<TrafficMessageListView*>(form));
    }
    trafficListView_ = nullptr;
  }
  if (type == 9) {
    std::lock_guard<std::mutex> hold(lock_);
    // Detached only if the computer still shows this form: a newer trip view that has taken its
    // place stays attached.
    if (tripComputer_->GetView() == form) tripComputer_->SetView(nullptr);
  }
  // CloseForm deletes the form as well, so each branch frees it exactly once.
  if (const char* name = AreaFormName(type)) {
    CloseForm(name, form);
  } else {
    delete form;
  }
}

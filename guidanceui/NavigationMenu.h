// The function unit of the guidance screens (screen 3, object 2, action target "NavigationSC"):
// the radio menu "NavigationMenu" and the guidance views it switches between by view type, with a
// history of the views shown so that going back returns through them.
//
// View types: 1 and 2 the turn-by-turn view, 3 GPS status, 4 GPS simulation, 5 the route
// overview, 6 the traffic list, 7 and 8 a traffic message's detail, 9 the trip computer, 10 and 14 plain skin menus; 11 hands the screen to the map, 21 and 22 go back. The
// area types 3 and 4 are opened by a form factory the program may install (the GPS screens);
// without one the default skin's stand-in forms "GPSView" and "GPSSimulationArea" are shown.
//
// The guidance snapshot's listener runs on the engine's thread: it copies the fix under the
// unit's lock and posts one call to the user-interface thread, where the route update button is
// set and the trip computer is fed with that fix.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/screen/ClickDispatcher.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "app/screen/RadioButtonArea.h"
#include "skin/SkinMessageHandler.h"
#include "engine/GpsFix.h"
#include "engine/Observer.h"
#include "foundation/ActionTarget.h"
#include "foundation/ElementCallback.h"
#include "guidanceui/TrafficListPosition.h"
#include "guidanceui/TripComputer.h"
#include "traffic/model/TrafficMessage.h"

class DestinationController;
class ISkinHost;
class NavEngineApi;
class NavigationMenu;
class NStateButton;
class PositionManager;
class RouteRequestManager;
class SkinContainer;
class TmcComponent;
class TtiEventCatalog;

// Opens the area forms of the GPS status (3) and GPS simulation (4) views in place of the
// stand-ins; null for a type it does not make.
class NavigationAreaFactory {
 public:
  virtual ~NavigationAreaFactory() = default;
  virtual SkinForm* CreateArea(int type, const AreaRect& rect, NavigationMenu& unit) = 0;
  // Closes and deletes a form it made.
  virtual void DestroyArea(int type, SkinForm* form) = 0;
};

class NavigationMenuClickDispatcher : public ClickDispatcher {
 public:
  static constexpr int kGpsStatusButton = 24;
  static constexpr int kRouteUpdateButton = 26;

  explicit NavigationMenuClickDispatcher(NavigationMenu& unit) : unit_(unit) {}
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  void SetMenuRoot(SkinContainer* root) { root_ = root; }

 private:
  NavigationMenu& unit_;
  SkinContainer* root_ = nullptr;
};

// The guidance menu's own taps (area 10): its trip button shows the trip computer as a view of its
// own, so that going back returns to the menu. Other taps are left to their actions.
class NavigationMainMenuHandler : public SkinMessageHandler {
 public:
  static constexpr int kTripButton = 29;

  explicit NavigationMainMenuHandler(NavigationMenu& unit) : unit_(unit) {}
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 private:
  NavigationMenu& unit_;
};

class NavigationMenu : public IFormFactory, public FunctionUnit, public Observer, public ElementCallback,
                       public ActionTarget {
 public:
  static constexpr int kScreenId = 3;
  static constexpr int kObjectId = 2;
  static constexpr const char* kActionTarget = "NavigationSC";
  static constexpr const char* kMenuForm = "NavigationMenu";
  static constexpr int kNoTurnByTurnText = 7020;
  static constexpr int kTurnByTurnButton = 21;
  static constexpr int kRouteOverviewButton = 22;
  static constexpr int kDisabledButton = 23;
  static constexpr int kGpsButton = 24;
  static constexpr int kSimulationButton = 25;
  static constexpr int kRouteUpdateButton = 26;
  static constexpr int kTurnByTurnIndicator = 201;
  static constexpr int kRouteUpdateCommand = 26;

  NavigationMenu();
  ~NavigationMenu() override;

  // Set before Activate; without them Activate takes the running program's.
  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetGuidanceInfo(GuidanceInfo* info) { guidanceInfo_ = info; }
  void SetPositionSource(PositionManager* source) { positionSource_ = source; }
  // The unit's own trip computer unless another is given.
  void SetTripComputer(TripComputer* computer);
  TripComputer* GetTripComputer() const { return tripComputer_; }
  void SetAreaFactory(NavigationAreaFactory* factory) { areaFactory_ = factory; }
  // How the route update reaches the followed request: its event 0 with value 0 by default.
  using RequestEventSender = std::function<void(RouteRequestManager&, std::int32_t type, std::int32_t value)>;
  void SetRequestEventSender(RequestEventSender sender) { sendRequestEvent_ = std::move(sender); }
  // Tells the turn-by-turn view whether the position is simulated; none: never.
  void SetDestinationController(DestinationController* controller) { destination_ = controller; }
  // The traffic views' event types and the receiver whose reception the list shows; without them
  // Activate takes the running program's.
  void SetTrafficEventTypes(TtiEventCatalog* types) { eventTypes_ = types; }
  void SetTmcComponent(TmcComponent* tmc) { tmc_ = tmc; }

  void* Activate(void* context) override;
  void Deactivate() override;
  void OnEnter() override;

  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  void SwitchView(int viewType, bool push);
  void GoBack();
  void ClearViewHistory();
  // The followed route's request is asked for an update when the snapshot offers one.
  void RequestRouteUpdate();
  // "NavigationSC": 26 asks for a route update when one is offered; 1 for 26, 0 for the rest.
  int OnCommand(const char* action);
  bool OnAction(const char* action, SkinElement*) override { return OnCommand(action) != 0; }

  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  // User-interface thread: a non-zero first argument sets the route update button from the
  // second (offered + 2 x off the route); the trip computer is fed either way.
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  // How the unit's requests get their events (the route update, the recalculation around traffic).
  void SendEventToRequest(RouteRequestManager& request, std::int32_t type, std::int32_t value) {
    if (sendRequestEvent_) sendRequestEvent_(request, type, value);
  }

  // ---- What the traffic views share: the list's position and the message the details show.
  // The open list, null while none is shown.
  void SetTrafficListView(TrafficListPosition* view) { trafficListView_ = view; }
  TrafficListPosition* GetTrafficListView() const { return trafficListView_; }
  // The open list writes its position and selection into the unit; nothing without one.
  void StoreTrafficListSelection() {
    if (trafficListView_ != nullptr) trafficListView_->StoreSelection();
  }
  std::int32_t GetTrafficListSelection() const { return trafficListSelection_; }
  void SetTrafficListSelection(std::int32_t row) { trafficListSelection_ = row; }
  std::int32_t GetTrafficListTop() const { return trafficListTop_; }
  void SetTrafficListTop(std::int32_t row) { trafficListTop_ = row; }
  TrafficMessage& GetSelectedMessage() { return selectedMessage_; }

  int GetCurrentView() const { return currentView_; }
  const std::vector<int>& GetViewHistory() const { return viewHistory_; }
  RadioButtonArea& GetMenuArea() { return menuArea_; }
  NStateButton* GetRouteUpdateButton() const { return routeUpdateButton_; }
  GuidanceInfo* GetGuidanceInfo() const { return guidanceInfo_.load(); }
  PositionManager* GetPositionSource() const { return positionSource_; }
  ISkinHost* GetSkinHost() const { return host_; }

 private:
  SkinForm* OpenForm(const char* name, SkinForm* form, const AreaRect& rect, SkinMessageHandler* handler);
  void CloseForm(const char* name, SkinForm* form);
  static const char* MenuFormName(int type);
  static const char* AreaFormName(int type);
  SkinContainer* MenuRoot();
  // The unit is on screen under its radio menu.
  bool ShowsRadioPage();

  // The menu and area the unit starts with, and comes back to after leaving by going back.
  static constexpr int kStartMenu = 1;
  int startArea_ = 2;
  int currentView_ = 1;
  ISkinHost* host_ = nullptr;
  std::atomic<GuidanceInfo*> guidanceInfo_{nullptr};
  RadioButtonArea menuArea_;
  PositionManager* positionSource_ = nullptr;
  NavigationMenuClickDispatcher dispatcher_{*this};
  NavEngineApi* engine_ = nullptr;
  NStateButton* routeUpdateButton_ = nullptr;
  bool listening_ = false;
  // Guards the fix copy, the trip computer and its view.
  std::mutex lock_;
  std::vector<int> viewHistory_;
  GpsFix lastFix_;
  TripComputer ownTrip_;
  TripComputer* tripComputer_ = &ownTrip_;
  NavigationAreaFactory* areaFactory_ = nullptr;
  DestinationController* destination_ = nullptr;
  RequestEventSender sendRequestEvent_;
  NavigationMainMenuHandler mainMenuHandler_{*this};
  std::int32_t trafficListSelection_ = -1;
  std::int32_t trafficListTop_ = -1;
  TrafficMessage selectedMessage_;
  TrafficListPosition* trafficListView_ = nullptr;
  TtiEventCatalog* eventTypes_ = nullptr;
  TmcComponent* tmc_ = nullptr;
};

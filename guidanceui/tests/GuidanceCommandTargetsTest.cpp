// The three action targets of the guidance screens over a recording screen manager: the prompt
// repeat with and without a number, the view switch's commands and its automatic switch from the
// snapshot's updates (written on a thread of their own, as the engine writes them), and the
// guidance commands with the traffic views, the recalculation around traffic and the stop.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AutoSwitchSetting.h"
#include "app/screen/DestinationController.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ScreenForm.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "engine/ScopedLock.h"
#include "foundation/MainThreadInvoker.h"
#include "guidanceui/GuidanceCommandHandler.h"
#include "guidanceui/GuidanceViewSwitchHandler.h"
#include "guidanceui/LastPromptRepeatHandler.h"
#include "guidanceui/NavigationMenu.h"
#include "mapview/MapViewArea.h"
#include "platform/MessageLoop.h"
#include "routing/request/RouteRequestManager.h"
#include "support/GuidanceFormFixture.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

// Menu forms with and without the repeat property of button 3.
constexpr char kTargetsForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  RepeatThreeMenu { fulastpromptrepeat3 : yes; Label { class : skintext; id : 2; text : three; } }
  RepeatFourMenu { fulastpromptrepeat4 : yes; Label { class : skintext; id : 3; text : four; } }
}
)";

// Logs "activate <unit> push|stay" and "select <id>", names the units it knows and remembers on
// which threads the switches ran.
class TargetsScreens : public IScreenManager {
 public:
  void Init() override {}
  void Reset() override {}
  void RegisterObject(int, void*) override {}
  void RegisterScreen(int, IFunctionUnit*) override {}
  bool EnableScreenButton(IFunctionUnit*) override { return true; }
  bool DisableScreenButton(IFunctionUnit*) override { return true; }
  // The unit shown becomes the current screen, so a later GetCurrentScreen answers as if the
  // switch had really happened. The second argument is ignored. A unit absent from names is logged
  // as "?", and the count check keeps the lookup from adding an empty entry for it.
  bool Activate(IFunctionUnit* unit, bool, bool push) override {
    current = unit;
    // One entry per activation. SelectScreenButton adds to log but not here, so the two vectors do
    // not line up by index.
    threads.push_back(std::this_thread::get_id());
    log.push_back("activate " + (names.count(unit) != 0 ? names[unit] : std::string("?")) + (push ? " push" : " stay"));
    return true;
  }
  bool RefreshScreen(IFunctionUnit*) override { return true; }
  void UpdateOverlay(IFunctionUnit*) override {}
  bool SelectScreenButton(int id) override {
    log.push_back("select " + std::to_string(id));
    return true;
  }
  IFunctionUnit* GetCurrentScreen() override { return current; }
  void* GetObjectById(int) override { return nullptr; }
  ISkinHost* GetSkinHost() override { return nullptr; }
  SkinElement* GetMenuFormElement() override { return menuForm; }
  SkinElement* GetAreaFormElement() override { return nullptr; }
  bool Back(bool) override { return true; }
  bool ClearHistory() override { return true; }
  void SetHomeScreen(IFunctionUnit*) override {}

  std::vector<std::string> log;
  std::map<IFunctionUnit*, std::string> names;
  std::vector<std::thread::id> threads;
  IFunctionUnit* current = nullptr;
  // Borrowed from a form that the test owns. It has to be set back to null before that form is
  // deleted.
  SkinElement* menuForm = nullptr;
};

class TargetsEngine : public FakeEngine {
 public:
  void RepeatLastAnnouncement() override { ++repeats; }
  int repeats = 0;
};

class TargetsSwitchMode : public AutoSwitchSetting {
 public:
  // Read through a pointer the handlers hold, so a test can change mode in the middle of a run
  // without setting the handler up again.
  std::int32_t GetAutoSwitchToRasterMap() const override { return mode; }
  std::int32_t mode = kPreferMap;
};

class TargetsDestination : public DestinationController {
 public:
  void SetTourMode(int, bool) override {}
  void RestartWorkflowIfIdle() override {}
  void StopSimulationIfActive() override {}
  // The position counts as simulated throughout, and simulationOff counts the requests to end
  // that.
  bool IsPositionSimulated() override { return true; }
  void MarkTourStart() override {}
  void SwitchSimulationOff() override { ++simulationOff; }
  void RestorePendingMapView() override {}
  ActionTarget* GetActionTarget() override { return nullptr; }
  void ReadExternalDestination() override {}
  int simulationOff = 0;
};

// Another target of the skin, logging "<name> <text>".
class TargetsRecorder : public ActionTarget {
 public:
  // The log is held by reference and must outlive the recorder. Both recorders of the fixture
  // share actions_, so its order is the order of the calls across the two targets.
  TargetsRecorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool OnAction(const char* action, SkinElement*) override {
    // A null action is replaced by "(null)", because appending a null pointer to a std::string is
    // undefined.
    log_.push_back(name_ + " " + (action != nullptr ? action : "(null)"));
    return true;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// The open traffic list: writes the selection it was given.
class TargetsTrafficList : public TrafficListPosition {
 public:
  explicit TargetsTrafficList(NavigationMenu& unit) : unit_(unit) {}
  // Writes the same number as selection and as top line, so a test can tell from the unit's values
  // whether this ran before or after the command set its own.
  void StoreSelection() override {
    ++stores;
    unit_.SetTrafficListSelection(selection);
    unit_.SetTrafficListTop(selection);
  }
  int stores = 0;
  std::int32_t selection = 0;

 private:
  NavigationMenu& unit_;
};

// Wires both handlers to one navigation unit, one recording screen manager and one snapshot,
// info_, which writer_ fills. What would leave the guidance code ends in three logs: events_ for
// request events, requests_ for cancel and stop, actions_ for skin actions. Screen changes go to
// screens_.log. viewSwitch_ does not listen to the snapshot until a test calls Listen.
class GuidanceCommandTargetsTest : public GuidanceFormFixture {
 protected:
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    MainThreadInvoker::Instance()->CreateHiddenWindow();
    engine_.guidance = &info_;
    navigation_.SetGuidanceInfo(&info_);
    navigation_.SetEngine(&engine_);
    // Replaces the sending of request events with a line "<request> <type> <value>", for example
    // "followed 3 77" for type 3 with message id 77.
    navigation_.SetRequestEventSender([this](RouteRequestManager& request, std::int32_t type, std::int32_t value) {
      events_.push_back(Name(&request) + " " + std::to_string(type) + " " + std::to_string(value));
    });
    // The keys are converted to IFunctionUnit pointers here, the same type Activate receives, so
    // the lookup matches even if that base does not sit at the start of the object.
    screens_.names = {{&navigation_, "navigation"}, {&map_, "map"}, {&other_, "other"}};
    viewSwitch_.SetNavigationMenu(&navigation_);
    viewSwitch_.SetMapUnit(&map_);
    viewSwitch_.SetSwitchSettings(&mode_);
    viewSwitch_.SetScreenManager(&screens_);
    viewSwitch_.SetEngine(&engine_);
    commands_.SetNavigationMenu(&navigation_);
    commands_.SetScreenManager(&screens_);
    commands_.SetDestinationUnit(&destination_);
    // The first operation cancels and the second stops. Both write to one list, so a test can
    // check their order as well as their targets.
    commands_.SetRequestOperations({[this](RouteRequestManager& r) { requests_.push_back("cancel " + Name(&r)); },
                                    [this](RouteRequestManager& r) { requests_.push_back("stop " + Name(&r)); }});
    // The skin's "MapTurnToggle" leads to a recorder and not to viewSwitch_. A guidance command
    // that triggers this action therefore leaves a line in actions_ and causes no activation in
    // screens_.log.
    skin_->RegisterActionTarget("MapTurnToggle", &toggleRecorder_);
    skin_->RegisterActionTarget("MainMenu", &mainMenuRecorder_);
  }
  void TearDown() override {
    // The view switch leaves the snapshot before the writer is drained, so updates still waiting
    // no longer reach it. The recorders are unregistered while they still exist, since the skin
    // holds their addresses, and the base fixture, whose members are used up to here, is torn down
    // last.
    viewSwitch_.Listen(nullptr);
    writer_.WaitIdle();
    skin_->UnregisterActionTarget("MapTurnToggle");
    skin_->UnregisterActionTarget("MainMenu");
    // Tests that open no form have no host, hence the null check.
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_.reset();
    MainThreadInvoker::Instance()->Destroy();
    GuidanceFormFixture::TearDown();
  }

  std::string Name(const RouteRequestManager* request) const {
    // The two requests are told apart by address alone; any other pointer, null included, gives
    // "?".
    return request == &followed_ ? "followed" : request == &pending_ ? "pending" : "?";
  }
  // Runs the switches the snapshot's listener posted.
  void RunPosted() {
    // The order matters: the listener posts from the writer's thread, so the queue may be run only
    // after the writer has finished. Otherwise a switch posted late would be missed, and a test
    // expecting an empty log would pass by accident.
    writer_.WaitIdle();
    ce::RunUntilIdle();
    MainThreadInvoker::Instance()->RunQueued();
  }
  // A followed route (and, if asked, a request being calculated) in the snapshot.
  void WriteRequests(bool followed, bool pending) {
    // Starts from fresh values, so whatever is not set here returns to its default. Calling this
    // after WriteTrafficAhead takes the traffic store out of the snapshot again, and the reverse
    // call drops the requests.
    SnapshotValues values;
    values.hasRoute = followed ? 1 : 0;
    values.lastSuccessfulRequest = followed ? &followed_ : nullptr;
    values.activeRequest = pending ? &pending_ : nullptr;
    writer_.Write(values);
  }
  // The store's next on-route message, id 41 at location 900, lying 4000 to 5000 m before the
  // end of the leg; the leg has `remaining` metres left.
  void WriteTrafficAhead(std::int32_t remaining) {
    // Distances count back from the end of the leg. With 6000 m remaining the message begins 6000
    // - 5000 = 1000 m ahead and ends 2000 m ahead; with 3000 m remaining its end at 4000 already
    // lies behind the vehicle.
    next_.id = 41;
    next_.detail = std::make_unique<TrafficMessageDetail>();
    next_.detail->situationKey = 900;
    next_.detail->routeStart = 5000;
    next_.detail->routeEnd = 4000;
    store_.nextOnRoute = &next_;
    store_.nextRelevant = &next_;
    SnapshotValues values;
    values.trafficStore = &store_;
    values.remainingDistance = remaining;
    writer_.Write(values);
  }

  TargetsEngine engine_;
  TargetsScreens screens_;
  TargetsSwitchMode mode_;
  TargetsDestination destination_;
  NavigationMenu navigation_;
  MapViewArea map_;
  // Declared before other_, whose initialiser takes it, because members are constructed in the
  // order of their declaration.
  Log unitLog_;
  RecordingUnit other_{unitLog_, "other"};
  GuidanceViewSwitchHandler viewSwitch_;
  GuidanceCommandHandler commands_;
  std::vector<std::string> events_;
  std::vector<std::string> requests_;
  std::vector<std::string> actions_;
  TargetsRecorder toggleRecorder_{actions_, "MapTurnToggle"};
  TargetsRecorder mainMenuRecorder_{actions_, "MainMenu"};
  RouteRequestManager followed_;
  RouteRequestManager pending_;
  TrafficMessageStore store_;
  TrafficMessage next_;
};

// ---- "LastPromptRepeat"

TEST_F(GuidanceCommandTargetsTest, ThePromptRepeatsWithoutTextAndForANumberOnlyWhereTheMenuFormDeclaresIt) {
  MakeGuidanceHost(kTargetsForms);
  auto* three = new ScreenForm;
  auto* four = new ScreenForm;
  AreaRect rect{0, 319, 200, 239};
  ASSERT_TRUE(host_->OpenForm("RepeatThreeMenu", three, &rect, nullptr, nullptr, nullptr, 1));
  ASSERT_TRUE(host_->OpenForm("RepeatFourMenu", four, &rect, nullptr, nullptr, nullptr, 1));
  LastPromptRepeatHandler repeat;
  repeat.SetEngine(&engine_);
  repeat.SetScreenManager(&screens_);
  // A number counts only if the current menu form carries the property with that same number: "3"
  // repeats over RepeatThreeMenu, but not over RepeatFourMenu or without a form. Null text needs
  // no form. "0", "-2" and "x" repeat nothing even where a form is present.
  const struct {
    const char* text;
    SkinElement* menu;
    int repeats;
  } cases[] = {
      {nullptr, nullptr, 1},          {"0", three->GetElement(), 0},  {"-2", three->GetElement(), 0},
      {"3", three->GetElement(), 1},  {"3", four->GetElement(), 0},   {"3", nullptr, 0},
      {"4", four->GetElement(), 1},   {"x", three->GetElement(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    screens_.menuForm = c.menu;
    engine_.repeats = 0;
    // The action counts as handled in each row, also when nothing is repeated, so the return value
    // says nothing about a repeat; the counter does.
    EXPECT_TRUE(repeat.OnAction(c.text, nullptr));
    EXPECT_EQ(engine_.repeats, c.repeats);
  }
  // The fake must stop handing out an element of a form that is about to be deleted.
  screens_.menuForm = nullptr;
  host_->CloseForm("RepeatThreeMenu", 0);
  host_->CloseForm("RepeatFourMenu", 0);
  delete three;
  delete four;
}

// ---- "MapTurnToggle" commands

TEST_F(GuidanceCommandTargetsTest, EachViewCommandShowsItsScreenRemembersItAndSelectsTheGuidanceButton) {
  // Without text the mode decides: 1 gives the map, 2 the turn view, 0 the view remembered from
  // the command in before. BackFromGPS goes by the remembered view too, but does not select button
  // 210, and after "list" it shows the map while "list" stays remembered.
  const struct {
    const char* name;
    std::int32_t mode;
    const char* before;  // a command given first
    const char* command;
    std::vector<std::string> log;
    const char* lastView;
    int navigationView;  // -1: not switched; the map clears the unit's views (0)
    int mapMenu;         // -1: not set
  } cases[] = {
      {"no text, mode 1: the map", 1, nullptr, nullptr, {"activate map push", "select 210"}, "map", 0, 5},
      {"no text, mode 2: the turn view", 2, nullptr, nullptr, {"activate navigation push", "select 210"}, "turn", 2, -1},
      {"no text, mode 0 after the map", 0, "map", nullptr, {"activate map push", "select 210"}, "map", 0, 5},
      {"no text, mode 0 after the turn view", 0, "turn", nullptr, {"activate navigation push", "select 210"}, "turn", 2, -1},
      {"turn", 1, nullptr, "turn", {"activate navigation push", "select 210"}, "turn", 2, -1},
      {"Map is map", 1, nullptr, "Map", {"activate map push", "select 210"}, "map", 0, 5},
      {"mapLocation", 1, nullptr, "MAPLOCATION", {"activate map stay", "select 210"}, "mapLocation", 0, 3},
      {"list: the route overview", 1, nullptr, "list", {"activate navigation push", "select 210"}, "list", 5, -1},
      {"gps keeps the last view", 1, "turn", "gps", {"activate navigation stay", "select 210"}, "turn", 3, -1},
      {"stopguidance", 1, nullptr, "stopguidance", {}, "stopguidance", -1, -1},
      {"BackFromGPS after list: the map", 1, "list", "BackFromGPS", {"activate map push"}, "list", 0, 5},
      {"BackFromGPS after turn", 1, "turn", "BackFromGPS", {"activate navigation push"}, "turn", 2, -1},
      {"BackFromGPS after mapLocation", 1, "mapLocation", "backfromgps", {"activate map stay"}, "mapLocation", 0, 3},
      {"an unknown text still selects the button", 1, "turn", "sideways", {"select 210"}, "turn", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handler for each row, so the remembered view comes from this row's before command and
    // not from the row above.
    GuidanceViewSwitchHandler handler;
    handler.SetNavigationMenu(&navigation_);
    handler.SetMapUnit(&map_);
    handler.SetSwitchSettings(&mode_);
    handler.SetScreenManager(&screens_);
    handler.SetEngine(&engine_);
    mode_.mode = c.mode;
    if (c.before != nullptr) handler.OnAction(c.before, nullptr);
    // Markers that no row expects as a result: view 9 and menu -1. They are set after the before
    // command, so its effects cannot be taken for those of the command under test; the log is
    // cleared for the same reason.
    navigation_.SwitchView(9, false);
    map_.SetMenuAndArea(-1, -1);
    screens_.log.clear();
    engine_.stopped = false;
    EXPECT_TRUE(handler.OnAction(c.command, nullptr));
    EXPECT_EQ(screens_.log, c.log);
    EXPECT_STREQ(handler.GetLastView(), c.lastView);
    // A -1 in the table means the marker 9 must still be there.
    EXPECT_EQ(navigation_.GetCurrentView(), c.navigationView == -1 ? 9 : c.navigationView);
    EXPECT_EQ(map_.GetMenuType(), c.mapMenu);
    if (c.mapMenu != -1) {
      EXPECT_EQ(map_.GetAreaType(), MapViewArea::kAreaType);
    }
    // Checks both directions: "stopguidance" stops the engine and no other row does. The null
    // command is replaced first, as a std::string must not be built from a null pointer.
    EXPECT_EQ(engine_.stopped, std::string(c.command != nullptr ? c.command : "") == "stopguidance");
  }
}

// ---- "MapTurnToggle" by itself

TEST_F(GuidanceCommandTargetsTest, WithAutomaticSwitchingAJunctionBringsTheTurnViewFromTheMapAndStraightOnTheMapBack) {
  viewSwitch_.Listen(&info_);
  mode_.mode = AutoSwitchSetting::kAutomatic;
  int manoeuvre = 0;
  // A new next manoeuvre with that leg mask.
  const auto next = [&](std::uint16_t mask) {
    SnapshotValues values;
    // The index grows with each call, so every step is a new manoeuvre even if its mask equals the
    // previous one. Three steps in a row use 257; without the new index the second and third would
    // not count as a change and would prove nothing.
    values.manoeuvreIndex = ++manoeuvre;
    values.manoeuvreArms = mask;
    writer_.Write(values);
    RunPosted();
  };
  struct Step {
    const char* name;
    IFunctionUnit* current;
    int navigationView;  // the guidance view shown when the navigation unit is current
    std::uint16_t mask;
    std::vector<std::string> log;
  };
  const Step steps[] = {
      {"a junction on the map", &map_, 0, 0x1101, {"activate navigation push"}},
      {"straight on in the turn view", &navigation_, 2, 257, {"activate map push"}},
      {"straight on in the route overview", &navigation_, 5, 257, {}},
      {"straight on in the traffic list", &navigation_, 6, 257, {}},
      {"a junction in the route overview", &navigation_, 5, 0x1101, {}},
      {"a junction in another screen", &other_, 0, 0x4101, {}},
      {"no manoeuvre is no junction", &navigation_, 2, 0, {"activate map push"}},
      {"a junction in the turn view", &navigation_, 2, 0x1101, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Set for each step, because an activation in the step before has changed the fake's current
    // screen.
    screens_.current = step.current;
    if (step.navigationView != 0) navigation_.SwitchView(step.navigationView, false);
    screens_.log.clear();
    screens_.threads.clear();
    next(step.mask);
    EXPECT_EQ(screens_.log, step.log);
    // The state follows the mask, not the screen: a junction while the route overview is open
    // switches nothing, yet IsTurnShown is true. Masks 0 and 257 both give false.
    EXPECT_EQ(viewSwitch_.IsTurnShown(), step.mask != 0 && step.mask != 257);
    if (!step.log.empty() && step.log[0] == "activate navigation push") {
      EXPECT_EQ(navigation_.GetCurrentView(), 2);
    }
    // The switch ran on this (the user-interface) thread, not on the snapshot's writer.
    for (const std::thread::id& thread : screens_.threads) EXPECT_EQ(thread, std::this_thread::get_id());
  }

  // Only a new manoeuvre or a changed mask counts.
  screens_.current = &map_;
  screens_.log.clear();
  // Index and mask repeat the last step's values and only the remaining distance differs. With the
  // map current, treating this update as a new junction would show up as an activation of the
  // navigation unit.
  SnapshotValues same;
  same.manoeuvreIndex = manoeuvre;
  same.manoeuvreArms = 0x1101;
  same.remainingDistance = 900;
  writer_.Write(same);
  RunPosted();
  EXPECT_TRUE(screens_.log.empty());

  // Nor does a flag raised for a mask that was written twice in one update and ends unchanged.
  {
    // Calls the listener directly, with both flags raised although the snapshot still holds the
    // old index and mask. The switch must compare the values themselves. The snapshot's lock is
    // held for the call and released at the end of the block, before the posted work runs.
    GuidanceChangeSet flagged;
    flagged.manoeuvreArmsChanged = 1;
    flagged.manoeuvreIndexChanged = 1;
    ScopedLock hold(info_.lock);
    viewSwitch_.Update(&info_, &flagged);
  }
  RunPosted();
  EXPECT_TRUE(screens_.log.empty());

  // Preferring the map, the drive switches nothing.
  mode_.mode = AutoSwitchSetting::kPreferMap;
  // A new index and a new mask with the map current, so the mode is what holds the switch back
  // here.
  next(0x1011);
  EXPECT_TRUE(screens_.log.empty());
}

TEST_F(GuidanceCommandTargetsTest, TheViewSwitchLeavesTheSnapshotAndDropsItsQueuedSwitches) {
  mode_.mode = AutoSwitchSetting::kAutomatic;
  viewSwitch_.Listen(&info_);
  EXPECT_EQ(info_.CountListener(&viewSwitch_), 1);
  screens_.current = &map_;
  SnapshotValues values;
  values.manoeuvreIndex = 3;
  values.manoeuvreArms = 0x1101;
  writer_.Write(values);
  // Leaving comes first and cancelling second: in the other order an update arriving between the
  // two could queue another switch.
  viewSwitch_.Listen(nullptr);
  MainThreadInvoker::Instance()->CancelForTarget(&viewSwitch_);
  EXPECT_EQ(info_.CountListener(&viewSwitch_), 0);
  // Runs whatever might be left. The map is current and the mask is a junction's, so a surviving
  // switch would be logged.
  RunPosted();
  EXPECT_TRUE(screens_.log.empty());
}

// ---- "NavigationMenu"

TEST_F(GuidanceCommandTargetsTest, TheGuidanceCommandsBringTheUnitUpOnTheirViews) {
  // "update" needs a followed route to address its event to, seen as "followed 0 0" below.
  WriteRequests(true, false);
  const struct {
    const char* command;
    // The return value: 1 for a known command, even one that changes nothing such as "disSection",
    // and 0 for unknown or null text.
    int handled;
    std::vector<std::string> log;
    int view;  // the view afterwards; 9 unchanged
    std::vector<std::string> events;
  } cases[] = {
      {"open", 1, {"activate navigation push"}, 10, {}},
      {"info", 1, {"activate navigation push"}, 14, {}},
      {"disSection", 1, {}, 9, {}},
      {"enSection", 1, {}, 9, {}},
      {"weatherInfo", 1, {}, 9, {}},
      {"rList", 1, {"activate navigation push"}, 5, {}},
      {"update", 1, {"activate navigation push"}, 9, {"followed 0 0"}},
      {"trafficInfo", 1, {"activate navigation push"}, 6, {}},
      {"gpsInfo", 1, {"activate navigation push"}, 3, {}},
      // Back through the history: the route overview was shown before the trip view.
      {"prev", 1, {"activate navigation push"}, 5, {}},
      {"CANCEL", 1, {"activate navigation push"}, 5, {}},
      {"unknown", 0, {}, 9, {}},
      {nullptr, 0, {}, 9, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command != nullptr ? c.command : "(null)");
    // Each row starts with the same history: view 5, then 9 entered with the flag set, so that
    // "prev" and "CANCEL" have view 5 to return to.
    navigation_.ClearViewHistory();
    navigation_.SwitchView(5, false);
    navigation_.SwitchView(9, true);
    screens_.log.clear();
    events_.clear();
    EXPECT_EQ(commands_.OnCommand(c.command), c.handled);
    EXPECT_EQ(screens_.log, c.log);
    EXPECT_EQ(navigation_.GetCurrentView(), c.view);
    EXPECT_EQ(events_, c.events);
  }
}

TEST_F(GuidanceCommandTargetsTest, TheTrafficListOpensFromItsTopAfterTheOpenListStoredItsPlace) {
  TargetsTrafficList list(navigation_);
  // Any value but 0 would do. Storing puts 7 into the unit, so finding 0 afterwards proves that
  // the command reset the place after the list had stored it and not before.
  list.selection = 7;
  navigation_.SetTrafficListView(&list);
  EXPECT_EQ(commands_.OnCommand("trafficInfo"), 1);
  EXPECT_EQ(list.stores, 1);
  EXPECT_EQ(navigation_.GetTrafficListSelection(), 0);
  EXPECT_EQ(navigation_.GetTrafficListTop(), 0);
  EXPECT_EQ(navigation_.GetCurrentView(), 6);
  // The list is a local object, so the unit must let go of it before the test ends.
  navigation_.SetTrafficListView(nullptr);
}

TEST_F(GuidanceCommandTargetsTest, TheTrafficDetailIsTheWarningOnlyForTheNextMessageWithinReach) {
  TargetsTrafficList list(navigation_);
  navigation_.SetTrafficListView(&list);
  // View 8 is the warning and 7 the plain detail. The selected message counts as the next one if
  // its id is 41 or its location is 900, so id 12 at 900 still gives 8. With 3000 m remaining the
  // message is passed and even id 41 gives 7. Only the warning marks the store's message as shown.
  const struct {
    const char* name;
    std::int32_t selection;
    bool store;
    std::int32_t selectedId;
    std::int32_t selectedLocation;  // -1: the selected message has no detail
    std::int32_t remaining;
    int view;  // 9: nothing shown
    bool seen;
  } cases[] = {
      {"nothing selected", -1, true, 41, -1, 6000, 9, false},
      {"the next message within reach", 0, true, 41, -1, 6000, 8, true},
      {"the same location, another id", 0, true, 12, 900, 6000, 8, true},
      {"the next message already passed", 0, true, 41, -1, 3000, 7, false},
      {"another message", 0, true, 12, 901, 6000, 7, false},
      {"no traffic store", 0, false, 41, -1, 6000, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTrafficAhead(c.remaining);
    // A second write without a store replaces the one just made, while the remaining distance
    // stays the same.
    if (!c.store) {
      SnapshotValues values;
      values.remainingDistance = c.remaining;
      writer_.Write(values);
    }
    next_.shown = 0;
    // Reaches the unit only through the list's StoreSelection, so the row also depends on the
    // command asking the open list first.
    list.selection = c.selection;
    TrafficMessage& selected = navigation_.GetSelectedMessage();
    selected.id = c.selectedId;
    // The unit keeps its message between rows. Without the reset, location 900 from an earlier row
    // would still match in a later one.
    selected.detail.reset();
    if (c.selectedLocation != -1) {
      selected.detail = std::make_unique<TrafficMessageDetail>();
      selected.detail->situationKey = c.selectedLocation;
    }
    navigation_.SwitchView(9, false);
    screens_.log.clear();
    EXPECT_EQ(commands_.OnCommand("trafficInfoDetail"), 1);
    EXPECT_EQ(navigation_.GetCurrentView(), c.view);
    EXPECT_EQ(screens_.log, c.view == 9 ? std::vector<std::string>{} : std::vector<std::string>{"activate navigation push"});
    EXPECT_EQ(next_.shown, c.seen ? 1 : 0);
  }
  navigation_.SetTrafficListView(nullptr);
}

// The guidance menu's Select (its menu is the traffic list's) finds no list open: a selection kept
// from a list seen before opens no detail there. The warning's own Select opens its detail.
TEST_F(GuidanceCommandTargetsTest, WithoutAnOpenListOnlyTheWarningsSelectOpensADetail) {
  WriteTrafficAhead(6000);
  // A valid selection, so it is the missing list that keeps views 10 and 5 in place. From the
  // warning, view 8, message 12 is not the next one and opens as plain detail, view 7.
  navigation_.SetTrafficListSelection(0);
  navigation_.GetSelectedMessage().id = 12;
  const struct {
    int from;
    int view;
  } cases[] = {{10, 10}, {5, 5}, {8, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    navigation_.SwitchView(c.from, false);
    EXPECT_EQ(commands_.OnCommand("trafficInfoDetail"), 1);
    EXPECT_EQ(navigation_.GetCurrentView(), c.view);
  }
}

TEST_F(GuidanceCommandTargetsTest, TheTrafficWarningShowsACopyOfTheNextMessageOnTheRoute) {
  navigation_.SwitchView(9, false);
  // Leaves the snapshot without a traffic store: the command is still handled, but shows nothing.
  WriteRequests(false, false);
  EXPECT_EQ(commands_.OnCommand("trafficWarning"), 1);
  EXPECT_EQ(navigation_.GetCurrentView(), 9);
  EXPECT_TRUE(screens_.log.empty());

  WriteTrafficAhead(6000);
  EXPECT_EQ(commands_.OnCommand("trafficWarning"), 1);
  EXPECT_EQ(navigation_.GetCurrentView(), 8);
  EXPECT_EQ(screens_.log, std::vector<std::string>{"activate navigation push"});
  EXPECT_EQ(next_.shown, 1);
  const TrafficMessage& selected = navigation_.GetSelectedMessage();
  EXPECT_EQ(selected.id, 41);
  // Stops the test here if there is no detail, since the lines below read through it. A different
  // address with the same location shows that the detail was copied and not shared with the store.
  ASSERT_NE(selected.detail, nullptr);
  EXPECT_NE(selected.detail.get(), next_.detail.get());
  EXPECT_EQ(selected.detail->situationKey, 900);
}

TEST_F(GuidanceCommandTargetsTest, TheAlternativeRouteAvoidsTheSelectedMessageAndShowsTheMapOrStepsBackWithoutARoute) {
  navigation_.SwitchView(5, false);
  navigation_.SwitchView(6, true);
  WriteRequests(false, false);
  // Without a followed route the command only steps back from the traffic list, view 6, to view 5;
  // no event is sent and no action is triggered.
  EXPECT_EQ(commands_.OnCommand("calcAltRoute"), 1);
  EXPECT_EQ(screens_.log, std::vector<std::string>{"activate navigation push"});
  EXPECT_EQ(navigation_.GetCurrentView(), 5);
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(actions_.empty());

  navigation_.SwitchView(6, true);
  screens_.log.clear();
  navigation_.GetSelectedMessage().id = 77;
  WriteRequests(true, false);
  EXPECT_EQ(commands_.OnCommand("calcAltRoute"), 1);
  // The event carries the selected message's id as its value.
  EXPECT_EQ(events_, std::vector<std::string>{"followed 3 77"});
  EXPECT_EQ(navigation_.GetCurrentView(), 5);
  EXPECT_EQ(actions_, std::vector<std::string>{"MapTurnToggle Map"});
  // The step back to view 5 activates nothing this time: the change of screen is left to the
  // "MapTurnToggle" action, which ends in the recorder.
  EXPECT_TRUE(screens_.log.empty());
}

TEST_F(GuidanceCommandTargetsTest, StoppingGuidanceCancelsStopsSwitchesTheSimulationOffAndShowsTheMainMenu) {
  const struct {
    const char* name;
    bool followed, pending;
    std::vector<std::string> requests;
  } cases[] = {
      {"a followed route", true, false, {"stop followed"}},
      {"a route being calculated", false, true, {"cancel pending"}},
      {"both", true, true, {"cancel pending", "stop followed"}},
      {"neither", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRequests(c.followed, c.pending);
    requests_.clear();
    actions_.clear();
    destination_.simulationOff = 0;
    // View 5 is entered from view 3 with the history flag set, so ending on 3 shows that stopping
    // also steps back once.
    navigation_.ClearViewHistory();
    navigation_.SwitchView(3, false);
    navigation_.SwitchView(5, true);
    EXPECT_EQ(commands_.OnCommand("stopGuidance"), 1);
    // With both requests present the pending one is cancelled before the followed one is stopped.
    // With neither, the simulation is still switched off and the main menu still shown.
    EXPECT_EQ(requests_, c.requests);
    EXPECT_EQ(destination_.simulationOff, 1);
    EXPECT_EQ(actions_, std::vector<std::string>{"MainMenu 216"});
    EXPECT_EQ(navigation_.GetCurrentView(), 3);
  }
}

}  // namespace

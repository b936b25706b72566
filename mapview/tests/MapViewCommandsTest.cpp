// The map menu commands over the real map unit on a fixture skin, with plain function units for the
// navigation menu and the settings, a recording navigation menu and recording action targets for
// the keyboard and the dialer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "app/frame/PositionManager.h"
#include "app/screen/DestinationController.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IScreenManager.h"
#include "foundation/ActionTarget.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SettingsStore.h"
#include "foundation/TimerManager.h"
#include "mapview/DynMapItemSearch.h"
#include "mapview/DynMapItemView.h"
#include "mapview/FastPoiCategory.h"
#include "mapview/MapAreaForm.h"
#include "mapview/MapElementMakers.h"
#include "mapview/MapViewArea.h"
#include "mapview/MapViewCommands.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewState.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/PoiType.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "support/FakeMapRenderEngine.h"
#include "support/GuidanceFormFixture.h"
#include "support/ImmediateItemProvider.h"
#include "support/PoiCategoryHost.h"

namespace {

// SetUp passes this skin text to WriteSkin together with the shared area texts, before the
// SkinHost is built and initialised. The map view fills the 320 by 160 area, and the Loc entry
// ties the MapMenuLocation form to a 100 by 40 rectangle at 200,40.
inline const char kCommandForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MapViewArea
  {
    coordinates : 0,40,320,160;
    MapView { class : MapView; id : 42; coordinates : 0,0,320,160; }
    Loc { form : MapMenuLocation; coordinates : 200,40,100,40; }
  }
  MapMenuLocation { Inside { class : skintext; id : 62; text : location; } }
  MapMenu { Label { class : skintext; id : 1; text : menu; } }
}
)";

// Counts the calls instead of acting on them, so a test can tell that a command reached the
// navigation menu and how often. The counters start at zero in each test, because gtest builds a
// new fixture object for every TEST_F.
class CommandsTestNavigation : public MapCommandsNavigation {
 public:
  void ClearViewHistory() override { ++cleared; }
  void GoBackOneView() override { ++back; }
  void StartTrafficListAtTop() override { ++listAtTop; }
  int cleared = 0;
  int back = 0;
  int listAtTop = 0;
};

// Records what the commands ask of the destination input.
class CommandsTestDestination : public DestinationController, public MapCommandsDestination {
 public:
  // A restart shows up as a suffix: SetTourMode(2, true) records "mode 2 restart" and
  // SetTourMode(2, false) records "mode 2". The expected lists further down depend on this exact
  // spelling and on the order of the calls.
  void SetTourMode(int mode, bool restart) override { steps.push_back("mode " + std::to_string(mode) + (restart ? " restart" : "")); }
  void RestartWorkflowIfIdle() override { steps.push_back("restart if idle"); }
  void SaveTourSnapshot() override { steps.push_back("snapshot"); }
  void CancelRunningJob() override { steps.push_back("cancel"); }
  void SyncTourMode() override { steps.push_back("sync"); }
  // The answer stays 3 whatever SetTourMode was given, and asking leaves no entry in steps.
  int GetTourMode() override { return 3; }
  void GotoState(int state) override { steps.push_back("state " + std::to_string(state)); }
  void SetListEntryFlag() override { steps.push_back("list entry"); }
  void ClearAssistedInputFlag() override { steps.push_back("no assisted input"); }
  void ClearStateHistory() override { steps.push_back("clear pending"); }
  void RestoreTourSnapshot() override { steps.push_back("restore"); }
  void DiscardTourSnapshot() override { steps.push_back("discard"); }
  bool CanAddTourElement() override { return room; }
  void UpdateTourPositions() override { steps.push_back("positions"); }
  // Writes the name, geocode type and origin of the record into one step, for example "add
  // Tankstelle type 0 origin 7", and then answers with the index the test chose in placedAt. An
  // answer of -1 plays the plan that refuses the element.
  int AddTourDestination(const DestinationRecord& record) override {
    steps.push_back(std::string("add ") + record.GetName() + " type " + std::to_string(record.geocodeType) + " origin " +
                    std::to_string(record.origin));
    return placedAt;
  }
  void SelectTourElement(int index) override { steps.push_back("select " + std::to_string(index)); }
  bool SaveTourPlan() override {
    steps.push_back("save");
    return true;
  }
  // The number of ranges goes into steps, while their bounds go into searchedRanges as
  // "lower-upper" pairs parted by a space. The string is emptied first, so it holds the ranges of
  // the latest search and not a sum over several commands.
  void StartPoiSearchAround(const PoiTypeRangeList& ranges) override {
    steps.push_back("search around " + std::to_string(ranges.GetSize()));
    searchedRanges.clear();
    for (const PoiTypeRange& range : ranges.Ranges()) {
      searchedRanges += (searchedRanges.empty() ? "" : " ") + std::to_string(range.LowerCode()) + "-" +
                        std::to_string(range.UpperCode());
    }
  }
  std::string searchedRanges;
  bool room = true;
  int placedAt = 1;
  std::vector<std::string> steps;
  // From here on the overrides leave no trace in steps. They do nothing or give a fixed answer,
  // except SwitchSimulationOff, which has its own counter; a call to one of them therefore does
  // not disturb the step lists the tests compare.
  void StopSimulationIfActive() override {}
  bool IsPositionSimulated() override { return false; }
  void MarkTourStart() override {}
  void SwitchSimulationOff() override { ++simulationOff; }
  void RestorePendingMapView() override {}
  ActionTarget* GetActionTarget() override { return nullptr; }
  void ReadExternalDestination() override {}
  int simulationOff = 0;
};

// A traffic receiver that reports reception.
class CommandsTestTmc : public TmcComponent {
 public:
  // Reception is reported from construction on, so a test can hand the receiver to the commands
  // without running Create or Start.
  CommandsTestTmc() { SetTrafficAvailable(true); }
  bool Create(AppCore&) override { return true; }
  bool Start(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
};

// The start-up sequence of the settings controller as "positioning" continues it.
class CommandsTestSettings : public SettingsController {
 public:
  int GetStartArea(int area) override { return area; }
  void SetReturnUnit(IFunctionUnit*) override {}
  void StartupStep(int step) override { steps.push_back(step); }
  std::vector<int> steps;
};

class CommandsTestItemView : public DynMapItemView {
 public:
  // Shows nothing: the stop-over test reads what was found from the search itself, through
  // GetCount and GetCurrentIndex.
  void ShowItem(const DynMapItem&, int, int) override {}
};

class CommandsTestTarget : public ActionTarget {
 public:
  // A null action is stored as "(null)", since building a std::string from a null pointer is
  // undefined. The return value of true reports the action as handled.
  bool OnAction(const char* action, SkinElement*) override {
    actions.emplace_back(action != nullptr ? action : "(null)");
    return true;
  }
  std::vector<std::string> actions;
};

// Holds the map unit, the plain units and the recorders as members and gives the commands raw
// pointers to them through Parts. The objects behind those pointers must therefore outlive the
// last dispatch of a test. Tests reach the commands through Run, then compare the current screen,
// the menu and area types, the history and the recorded steps.
class MapViewCommandsTest : public GuidanceFormFixture {
 protected:
  // The order matters: the skin text is written before the host is initialised, the element makers
  // are added to the host's factory before Init, and the map unit gets its context before it is
  // activated and made the current screen. The commands receive their parts last, when the map
  // unit and the screen manager exist.
  void SetUp() override {
    GuidanceFormFixture::SetUp();
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
    WriteSkin(kAreaTexts, kCommandForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    AddMapElementMakers(host_->GetAppElementFactory());
    ASSERT_TRUE(host_->Init());
    engine_.guidance = &info_;
    map_ = std::make_unique<MapViewArea>();
    MapUnitContext context;
    context.engine = &engine_;
    context.host = host_.get();
    context.positions = &positions_;
    context.units = &units_;
    context.settings = &settings_;
    map_->Init(context);
    screens_ = host_->GetScreenManager();
    ASSERT_NE(screens_, nullptr);
    map_->Activate(nullptr);
    ASSERT_TRUE(screens_->Activate(map_.get(), false, false));
    // Tests start on the plain map: menu 5 over the map area. Those that look for a menu change
    // first set another menu themselves.
    map_->SetMenuAndArea(5, MapViewArea::kAreaType);
    ce::RunUntilIdle();
    MapViewCommands::Parts parts;
    parts.mapUnit = map_.get();
    parts.screens = screens_;
    parts.navigationUnit = &navigationUnit_;
    parts.navigation = &navigation_;
    parts.settingsUnit = &settingsUnit_;
    // One recorder stands behind both destination interfaces, so calls made through either of them
    // land in the same steps list in the order they happened.
    parts.destination = &destination_;
    parts.destinationOps = &destination_;
    parts.destinationUnit = &destinationUnit_;
    parts.settingsController = &settingsController_;
    // The lambda reads fastCategory_ when it is called, not here, so a test can set the category
    // after SetUp. Until then it answers null, which means no category is configured.
    parts.fastCategory = [this]() -> const PoiCategoryNode* { return fastCategory_; };
    commands_.SetParts(parts);
    skin_->RegisterActionTarget("OpenKeyboard", &keyboard_);
  }
  // Takes things down against the order of SetUp: the keyboard target is unregistered while it
  // still exists, and the map stops being the current screen before it is destroyed. Messages
  // still queued are then run before the timer manager and the invoker go, and the base fixture
  // comes last.
  void TearDown() override {
    skin_->UnregisterActionTarget("OpenKeyboard");
    // gtest calls TearDown even after a fatal failure in SetUp, so the screen manager may not have
    // been fetched yet.
    if (screens_ != nullptr) screens_->Activate(nullptr, false, true);
    map_.reset();
    ce::RunUntilIdle();
    TimerManager::DestroyInstance();
    MainThreadInvoker::Instance()->Destroy();
    GuidanceFormFixture::TearDown();
  }
  // Runs the message loop until it is idle after the dispatch, so work a command has posted is
  // done before the test looks at screens and menus. The answer is the one Dispatch gave, taken
  // before the loop ran.
  bool Run(const char* action) {
    const bool answer = commands_.Dispatch(action, nullptr);
    ce::RunUntilIdle();
    return answer;
  }
  IFunctionUnit* Current() { return screens_->GetCurrentScreen(); }
  // The map menu by autozoom: 1 while the map zooms by itself, else the free map's 5.
  int MenuByAutozoom() {
    return (map_->GetController()->GetViewFlags() & MapViewController::kAutozoom) != 0 ? 1 : 5;
  }

  FakeEngine engine_;
  PositionManager positions_;
  std::unique_ptr<MapViewArea> map_;
  IScreenManager* screens_ = nullptr;
  FunctionUnit navigationUnit_;
  FunctionUnit settingsUnit_;
  FunctionUnit destinationUnit_;
  CommandsTestNavigation navigation_;
  CommandsTestDestination destination_;
  CommandsTestTarget keyboard_;
  CommandsTestSettings settingsController_;
  const PoiCategoryNode* fastCategory_ = nullptr;
  MapViewCommands commands_;
};

TEST_F(MapViewCommandsTest, NamesAreTheFirstTokenComparedWithCase) {
  // A comma or a space ends the name, so "zoomIn,x" and "zoomIn more" both run zoomIn. A mere
  // beginning such as "zoom" matches nothing, and neither does an empty action.
  const struct {
    const char* action;
    bool answer;
  } cases[] = {{"zoomIn,x", true}, {"zoomIn more", true}, {"ZOOMIN", false}, {"", false}, {"zoom", false},
               {"help", true},     {"routesimulation", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(Run(c.action), c.answer);
  }
  EXPECT_FALSE(commands_.Dispatch(nullptr, nullptr));
}

TEST_F(MapViewCommandsTest, TwoKeysMoveOrZoomByTheirMode) {
  EXPECT_EQ(commands_.GetTwoKeyMode(), 1);
  // The mode starts at 1 and goes round 1, 2, 0 and back to 1. After the three steps it is 1
  // again, which is why one more changeDirection below gives mode 2.
  for (int expected : {2, 0, 1}) {
    EXPECT_TRUE(Run("changeDirection"));
    EXPECT_EQ(commands_.GetTwoKeyMode(), expected);
  }
  // Mode 2 zooms: the zoom sets the free map's menu (5) from the autozoom menu.
  Run("changeDirection");
  // Menu 1 is set first because the fixture starts with menu 5; without this the check for 5 would
  // hold even if the zoom left the menu alone.
  map_->SetMenu(1);
  EXPECT_TRUE(Run("moveUpRight"));
  EXPECT_EQ(map_->GetMenuType(), 5);
}

TEST_F(MapViewCommandsTest, InTheThreeDimensionalViewMovingOnlyRefreshesTheMenu) {
  MapViewController* controller = map_->GetController();
  ASSERT_NE(controller, nullptr);
  controller->SetRotationMode(MapViewController::kHeadingUp3d);
  map_->SetMenu(1);
  MapViewSettings& before = map_->GetMapViewState()->BeginEdit();
  // The centre is copied out before EndEdit, because the settings are a reference into the state
  // being edited. Each BeginEdit here is paired with an EndEdit before the next command runs.
  const std::int32_t x = before.centreX;
  map_->GetMapViewState()->EndEdit();
  EXPECT_TRUE(Run("moveLeft"));
  MapViewSettings& after = map_->GetMapViewState()->BeginEdit();
  EXPECT_EQ(after.centreX, x) << "not moved";
  map_->GetMapViewState()->EndEdit();
  EXPECT_EQ(map_->GetMenuType(), 1) << "the 3D view keeps its menu";
}

TEST_F(MapViewCommandsTest, BackReturnsWhereAnotherUnitWasOpenedAndWithoutHistoryLeaves) {
  // Menu 4 with sub-form 11 differs from the plain map, so the checks after "back" show that the
  // remembered view came back and not merely the default one.
  map_->SetMenuAndArea(4, MapViewArea::kAreaType);
  map_->GetAreaForm()->ShowSubform(11);
  ce::RunUntilIdle();
  EXPECT_TRUE(Run("gpsinfo"));
  ASSERT_EQ(Current(), &navigationUnit_);
  EXPECT_EQ(navigationUnit_.GetMenuType(), 3);
  EXPECT_EQ(navigationUnit_.GetAreaType(), 3);
  ASSERT_EQ(commands_.GetHistory().size(), 1u);
  EXPECT_EQ(commands_.GetHistory()[0].subform, 11);

  EXPECT_TRUE(Run("back"));
  EXPECT_EQ(Current(), map_.get());
  EXPECT_EQ(map_->GetMenuType(), 4);
  EXPECT_EQ(map_->GetAreaType(), MapViewArea::kAreaType);
  EXPECT_EQ(map_->GetAreaForm()->GetLastSubformCode(), 11);
  EXPECT_TRUE(commands_.GetHistory().empty());
  EXPECT_GE(navigation_.cleared, 1);

  // "leave" shows the plain map with the menu by autozoom; "back" there, with no screen before the
  // map, keeps it.
  EXPECT_TRUE(Run("presentation"));
  EXPECT_EQ(Current(), &settingsUnit_);
  EXPECT_EQ(settingsUnit_.GetAreaType(), 20);
  EXPECT_TRUE(Run("leave"));
  EXPECT_TRUE(Run("back"));
  EXPECT_EQ(Current(), map_.get());
  EXPECT_EQ(map_->GetMenuType(), MenuByAutozoom());
  EXPECT_EQ(map_->GetAreaType(), MapViewArea::kAreaType);

  // On the plain map, Back leaves the map for the screen it was opened from.
  screens_->Activate(&settingsUnit_, false, true);
  screens_->Activate(map_.get(), false, true);
  ce::RunUntilIdle();
  EXPECT_TRUE(Run("back"));
  EXPECT_EQ(Current(), &settingsUnit_);
}

TEST_F(MapViewCommandsTest, DestWithoutADestinationKeepsTheViewAndTrafficCommandsNeedAReceiver) {
  // Menu 4 is not one of the two menus MenuByAutozoom can give, so the later check proves that
  // "dest" changed the menu even though the centre stayed where it was.
  map_->SetMenu(4);
  MapViewSettings& before = map_->GetMapViewState()->BeginEdit();
  const std::int32_t x = before.centreX, y = before.centreY;
  map_->GetMapViewState()->EndEdit();
  EXPECT_TRUE(Run("dest"));
  MapViewSettings& after = map_->GetMapViewState()->BeginEdit();
  EXPECT_EQ(after.centreX, x);
  EXPECT_EQ(after.centreY, y);
  map_->GetMapViewState()->EndEdit();
  EXPECT_EQ(map_->GetMenuType(), MenuByAutozoom()) << "back on the plain map";

  // The parts from SetUp name no receiver. Both commands still answer true, since the name is
  // known, but the map stays current, no history entry is left and the traffic list is not
  // started.
  for (const char* action : {"tmcoverview", "tmcsender"}) {
    SCOPED_TRACE(action);
    EXPECT_TRUE(Run(action));
    EXPECT_EQ(Current(), map_.get());
    EXPECT_TRUE(commands_.GetHistory().empty());
  }
  EXPECT_EQ(navigation_.listAtTop, 0);
}

// With a receiver the overview opens the navigation unit's traffic list from its top, after the
// list open before kept its selection: never at a selection left from an earlier visit.
TEST_F(MapViewCommandsTest, TheTrafficOverviewOpensTheListFromItsTop) {
  CommandsTestTmc tmc;
  // Takes the parts SetUp gave, changes the receiver alone and sets them again, so the other units
  // and recorders stay connected.
  MapViewCommands::Parts parts = commands_.GetParts();
  parts.tmc = &tmc;
  commands_.SetParts(parts);
  EXPECT_TRUE(Run("tmcoverview"));
  EXPECT_EQ(navigation_.listAtTop, 1);
  ASSERT_EQ(Current(), &navigationUnit_);
  EXPECT_EQ(navigationUnit_.GetMenuType(), 6);
  EXPECT_EQ(navigationUnit_.GetAreaType(), 6);
}

TEST_F(MapViewCommandsTest, TheTapSquareIs38PixelsAroundTheTap) {
  // With a scale of 10, 38 pixels become 380 map units, 190 to either side of the tap: left 810,
  // right 1190, top 2190, bottom 1810. Top is the larger value, as y grows upwards in map
  // coordinates.
  const IntRect r = MapViewCommands::TapRect(1000, 2000, 10);
  EXPECT_EQ(r.left, 1000 - 190);
  EXPECT_EQ(r.right - r.left, 380);
  EXPECT_EQ(r.top, 2000 + 190);
  EXPECT_EQ(r.top - r.bottom, 380);
}

TEST_F(MapViewCommandsTest, SavingThePositionNeedsAFixAndOpensTheKeyboardOfTheSetting) {
  EXPECT_FALSE(Run("savelocation")) << "no valid fix yet";
  EXPECT_TRUE(keyboard_.actions.empty());

  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.latitude = 53.5575;
  fix.longitude = 13.2610;
  positions_.OnPosition(fix);
  EXPECT_TRUE(Run("savelocation"));
  // The setting is changed between the two commands, so the first action shows the keyboard
  // without a setting and the second the one for "phonekeyboard", whose action carries an extra
  // part after the dot.
  settings_.texts[{u"CommonSettings", u"Keyboard"}] = u"phonekeyboard";
  EXPECT_TRUE(Run("saveposition"));
  ASSERT_EQ(keyboard_.actions.size(), 2u);
  EXPECT_EQ(keyboard_.actions[0], "3,AlphaBig,savePos,904");
  EXPECT_EQ(keyboard_.actions[1], "3,PhoneAlphaBig,savePos,904.phonekeyboard,PhoneInputKeyboard");
}

TEST_F(MapViewCommandsTest, ExitAsksTheSkinToEndWithCodeZero) {
  EXPECT_FALSE(skin_->IsExitRequested());
  EXPECT_TRUE(Run("exit"));
  EXPECT_TRUE(skin_->IsExitRequested());
}

// Without a route "stopguidance" still runs its steps: the navigation menu goes back a view, the
// simulation goes off, and the plain map shows.
TEST_F(MapViewCommandsTest, StopGuidanceRunsItsSequence) {
  // Opening another unit first leaves a history entry and a current screen that is not the map, so
  // the checks at the end show that stopping the guidance clears both.
  EXPECT_TRUE(Run("gpsinfo"));
  EXPECT_TRUE(Run("stopguidance"));
  EXPECT_EQ(navigation_.back, 1);
  EXPECT_EQ(destination_.simulationOff, 1);
  // The plan starts afresh as a search around, and "leave" keeps that plan.
  EXPECT_EQ(destination_.steps, (std::vector<std::string>{"discard", "mode 0 restart", "mode 3 restart", "snapshot",
                                                           "clear pending", "restore"}));
  EXPECT_EQ(Current(), map_.get());
  EXPECT_TRUE(commands_.GetHistory().empty());
}

TEST_F(MapViewCommandsTest, DestinationCommandsRunTheirStepsAndOpenTheDestinationInput) {
  // A menu of -2 marks the commands whose menu and area are not compared; for those the test
  // checks the steps and that the destination unit is the current screen.
  const struct {
    const char* command;
    std::vector<std::string> steps;
    int menu, area;
  } cases[] = {
      {"newdestination",
       {"snapshot", "clear pending", "restore", "mode 0 restart", "restart if idle", "cancel", "list entry"},
       3,
       11},
      {"newtour", {"snapshot", "mode 2 restart"}, 3, 10},
      {"changetour", {"mode 2"}, 3, 10},
      {"ambitsearch", {"snapshot", "sync", "mode 3 restart", "state 25"}, -2, -2},
      {"poiambitsearch", {"snapshot", "sync", "mode 3 restart", "state 25"}, -2, -2},
      // The fast search starts no address input: the assisted input flag is cleared, no state entered.
      {"fastsearch", {"snapshot", "clear pending", "restore", "sync", "mode 3 restart", "no assisted input"}, -2, -2},
  };
  for (const auto& c : cases) {
    // The steps are emptied for each command because the "leave" at the end of the previous round
    // records steps of its own. That "leave" also puts the plain map back, so the commands start
    // from the same screen.
    destination_.steps.clear();
    EXPECT_TRUE(Run(c.command)) << c.command;
    EXPECT_EQ(destination_.steps, c.steps) << c.command;
    EXPECT_EQ(Current(), &destinationUnit_) << c.command;
    if (c.menu != -2) {
      EXPECT_EQ(destinationUnit_.GetMenuType(), c.menu) << c.command;
      EXPECT_EQ(destinationUnit_.GetAreaType(), c.area) << c.command;
    }
    EXPECT_TRUE(Run("leave"));
  }
  destination_.steps.clear();
  EXPECT_TRUE(Run("backPoiAmbitSearch"));
  EXPECT_EQ(destination_.steps, (std::vector<std::string>{"clear pending", "restore", "mode 3 restart"}));
  EXPECT_EQ(Current(), map_.get());
}

// The fast search with a configured category searches around the vehicle for its types.
TEST_F(MapViewCommandsTest, TheFastSearchSearchesTheConfiguredCategoryAround) {
  PoiCategoryTree tree;
  auto fuel = std::make_unique<PoiType>();
  fuel->SetId(7);
  // The type has two separate codes, and the search is expected to get two ranges, hence "search
  // around 2".
  fuel->AddCode(PoiKey::Of(3, 10));
  fuel->AddCode(PoiKey::Of(3, 20));
  ASSERT_TRUE(tree.GetTypeTable().AddType(std::move(fuel)));
  PoiCategoryNode* category = tree.RootOf(PoiCategoryTree::kProximitySearch)->AddChild(55);
  category->AddTypeId(7);
  // The node hangs in the tree that is local to this test, so the pointer is good for dispatches
  // within the test body and not beyond it.
  fastCategory_ = category;
  EXPECT_TRUE(Run("fastsearch"));
  ASSERT_FALSE(destination_.steps.empty());
  EXPECT_EQ(destination_.steps.back(), "search around 2");
}

TEST(MapViewCommandsLabelTest, TheFastSearchLabelJoinsTheButtonTextAndTheCategory) {
  // A number in front of the category, such as "3#", moves to the front of the joined label:
  // "Nearby" and "3#Petrol" give "3#Nearby^n^Petrol". If one text is null the other is taken
  // unchanged and without the "^n^" separator, and two nulls give an empty label.
  const struct {
    const char* button;
    const char* category;
    const char* label;
  } cases[] = {
      {"Nearby", "3#Petrol", "3#Nearby^n^Petrol"},
      {"Nearby", "Petrol", "Nearby^n^Petrol"},
      {nullptr, "3#Petrol", "3#Petrol"},
      {"Nearby", nullptr, "Nearby"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapViewCommands::FastSearchLabel(c.button, c.category), c.label)
        << (c.button ? c.button : "(none)") << " / " << (c.category ? c.category : "(none)");
  }
}

// "positioning" remembers the map and lets the settings unit, as an overlay that is not modal,
// continue its start-up sequence at the position source.
TEST_F(MapViewCommandsTest, PositioningContinuesTheStartUpAtThePositionSource) {
  EXPECT_TRUE(Run("positioning"));
  ASSERT_EQ(commands_.GetHistory().size(), 1u);
  EXPECT_EQ(commands_.GetHistory()[0].unit, map_.get());
  // The priority is one below the largest signed 32-bit value.
  EXPECT_EQ(settingsUnit_.GetOverlayInfo().priority, 2147483646);
  EXPECT_FALSE(settingsUnit_.GetOverlayInfo().modal);
  EXPECT_EQ(settingsController_.steps, std::vector<int>{7});
}

// A stop-over from the items under a tap: nothing for a traffic message or a full plan; a POI goes
// where the destination input placed it (not necessarily last), the plan is saved and the tour's
// input takes it; -1 from the plan ends the steps.
TEST_F(MapViewCommandsTest, AStopOverIsAPoiOrRoadTheTourTakesWhereItWasPlaced) {
  DynMapItem message;
  message.kind = DynMapItem::kTrafficMessage;
  DynMapItem poi;
  poi.kind = DynMapItem::kPoi;
  poi.destination.SetName("Tankstelle");
  poi.destination.latitude = 53.56;
  poi.destination.longitude = 13.26;
  poi.destination.geocodeType = 1;
  ImmediateItemProvider pois({poi});
  ImmediateItemProvider traffic({message});
  CommandsTestItemView view;
  auto search = std::make_unique<DynMapItemSearch>(&pois, &traffic, nullptr);
  search->SetView(&view);
  // The map takes over ownership of the search below, so this plain pointer is kept for the test's
  // own calls. It is valid until the map is given another search.
  DynMapItemSearch* items = search.get();
  map_->SetDynMapItemSearch(std::move(search));
  CommandsTestTarget input;
  skin_->RegisterActionTarget("DestinationSC", &input);
  // Searches afresh, which puts the selection back on the traffic message. Each case below relies
  // on this, since "dynMapNextItem" may have moved the selection to the POI in the case before.
  auto findItems = [&] {
    items->Search(IntRect(0, 10, 10, 0), MapItemScale{});
    ce::RunUntilIdle();
  };
  findItems();
  ASSERT_EQ(items->GetCount(), 2);
  ASSERT_EQ(items->GetListOf(items->GetCurrentIndex()), 0) << "the traffic message first";

  // The POI was set up with geocode type 1, yet the plan is handed type 0 and origin 7: the
  // command adjusts the record before it adds it.
  const std::vector<std::string> added = {"positions", "add Tankstelle type 0 origin 7"};
  // A successful run is the two steps of adding followed by the rest. The "select 1" among them is
  // the index from placedAt, not the position of the last element.
  std::vector<std::string> all = added;
  for (const char* step : {"snapshot", "select 1", "save", "mode 2", "cancel", "clear pending", "restore"}) {
    all.emplace_back(step);
  }
  // A traffic message and a full plan end before the first recorded step, so not even "positions"
  // appears. A refusal with -1 comes later, after the add, and leaves those two steps but no
  // snapshot, no save and no action to the tour's input.
  const struct {
    const char* what;
    bool onPoi;
    bool room;
    int placedAt;
    std::vector<std::string> steps;
    std::vector<std::string> actions;
  } cases[] = {
      {"a traffic message", false, true, 1, {}, {}},
      {"a full plan", true, false, 1, {}, {}},
      {"placed before the last", true, true, 1, all, {"10068"}},
      {"refused by the plan", true, true, -1, added, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    findItems();
    if (c.onPoi) {
      EXPECT_TRUE(Run("dynMapNextItem"));
    }
    destination_.room = c.room;
    destination_.placedAt = c.placedAt;
    destination_.steps.clear();
    input.actions.clear();
    EXPECT_TRUE(Run("dynMapAddStopover"));
    EXPECT_EQ(destination_.steps, c.steps);
    EXPECT_EQ(input.actions, c.actions);
  }
  EXPECT_EQ(Current(), map_.get()) << "back on the plain map";
  // The target is a local of this test, so it must leave the skin's register before the body ends.
  skin_->UnregisterActionTarget("DestinationSC");
  // The search asks its providers when it goes: it goes before them.
  map_->SetDynMapItemSearch(nullptr);
}

// From the go-to view (area 8), choosing a location on the map brings the map area back under the
// location sub-form and its menu; "back" returns to the go-to view.
TEST_F(MapViewCommandsTest, TheLocationChoiceFromTheGoToViewShowsTheMap) {
  EXPECT_TRUE(Run("goto"));
  EXPECT_EQ(map_->GetAreaType(), 8);
  EXPECT_EQ(map_->GetMenuType(), 24);
  EXPECT_TRUE(Run("openLocationMenu"));
  EXPECT_EQ(map_->GetAreaType(), MapViewArea::kAreaType);
  EXPECT_EQ(map_->GetMenuType(), 6);
  ASSERT_NE(map_->GetAreaForm(), nullptr);
  EXPECT_EQ(map_->GetAreaForm()->GetLastSubformCode(), 14);
  // Closing steps from menu 6 to the location menu while the map area stays; the return to area 8
  // with menu 24 takes the separate "back".
  EXPECT_TRUE(Run("close"));
  EXPECT_EQ(map_->GetMenuType(), 3) << "the location menu";
  EXPECT_TRUE(Run("back"));
  EXPECT_EQ(map_->GetAreaType(), 8);
  EXPECT_EQ(map_->GetMenuType(), 24);
}

// The look around from the go-to view opens the map's own menu over the map, not under the go-to
// page (without a route its second container).
TEST_F(MapViewCommandsTest, TheLookAroundFromTheGoToViewShowsTheMap) {
  EXPECT_TRUE(Run("goto"));
  EXPECT_EQ(map_->GetAreaType(), 8);
  EXPECT_TRUE(Run("open"));
  EXPECT_EQ(map_->GetAreaType(), MapViewArea::kAreaType);
  EXPECT_EQ(map_->GetMenuType(), 4);
  ASSERT_NE(map_->GetAreaForm(), nullptr);
  EXPECT_EQ(map_->GetAreaForm()->GetLastSubformCode(), 12);
}

}  // namespace

namespace {

TEST_F(MapViewCommandsTest, TheFastSearchLooksAroundTheVehicleForTheQuickSearchCategory) {
  // The proximity search's groups 10 and 55 (fuel), each searching one POI type.
  PoiTreeCatalogues catalogues;
  PoiCategoryNode* proximity = catalogues.tree.RootOf(PoiCategoryTree::kProximitySearch);
  PoiCategoryNode* groups[2] = {};
  // Group and type share their id, and each type covers ten codes: group 10 gets 1000-1009 and
  // group 55 gets 7000-7009. The two ranges do not overlap, so the recorded range tells which
  // group was searched.
  for (const auto& [index, id, code] : {std::tuple{0, 10, 1000u}, std::tuple{1, 55, 7000u}}) {
    groups[index] = proximity->AddChild(id);
    auto type = std::make_unique<PoiType>();
    type->SetId(id);
    type->AddRange(PoiTypeRange::Of(code, code + 9));
    catalogues.tree.GetTypeTable().AddType(std::move(type));
    groups[index]->AddTypeId(id);
  }
  NavEngineHost host(nullptr, u"\\Settings\\Velomar.reg", u"\\Settings\\");
  host.SetMapCatalogues(&catalogues);
  PoiHostNavigation component;
  component.host = &host;
  std::filesystem::create_directories(ce::MapDevicePath(u"\\Settings"));
  SettingsStore store(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
  MapViewCommands::Parts parts = commands_.GetParts();
  // Replaces the fixture's category source with the real lookup. It runs at each call, so a choice
  // saved to the store between two commands takes effect at the next one.
  parts.fastCategory = [&component, &store]() -> const PoiCategoryNode* {
    return GetFastPoiAmbitSearchCategory(&component, &store);
  };
  commands_.SetParts(parts);

  // Leaving to the plain map empties the pending list and restores the tour plan's snapshot.
  const std::vector<std::string> before = {"snapshot", "clear pending", "restore",
                                           "sync", "mode 3 restart", "no assisted input"};
  // The order of the cases matters: the first needs a store without a choice and falls back to
  // group 55, while the second saves group 10, which stays in the store from then on.
  const struct {
    const char* what;
    PoiCategoryNode* chosen;  // stored before the command; null: nothing stored
    std::string ranges;
  } cases[] = {
      {"nothing chosen: the fuel group", nullptr, "7000-7009"},
      {"the chosen group", groups[0], "1000-1009"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.chosen != nullptr) {
      ASSERT_TRUE(SaveFastPoiAmbitSearchCategory(c.chosen, &store));
    }
    destination_.steps.clear();
    EXPECT_TRUE(Run("fastsearch"));
    std::vector<std::string> expected = before;
    expected.push_back("search around 1");
    EXPECT_EQ(destination_.steps, expected);
    EXPECT_EQ(destination_.searchedRanges, c.ranges);
    EXPECT_TRUE(Run("leave"));
  }
  // Without the engine host's categories the destination input opens without a search.
  host.SetMapCatalogues(nullptr);
  destination_.steps.clear();
  EXPECT_TRUE(Run("fastsearch"));
  EXPECT_EQ(destination_.steps, before);
  EXPECT_TRUE(Run("leave"));
}

}  // namespace

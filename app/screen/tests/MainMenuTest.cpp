// The main menu: the "MainMenu" target's numbers as a table (which unit is shown, what is done to
// the destination controller and the engine, the history), its buttons locked around a modal
// overlay, and the main-menu screen's area forms.
#include <gtest/gtest.h>

#include <string>

#include "app/screen/DestinationController.h"
#include "app/screen/MainMenuArea1.h"
#include "app/screen/MainMenuHandler.h"
#include "app/screen/ScreenManager.h"
#include "skin/SkinElement.h"
#include "support/FakeEngine.h"
#include "support/ScreenFakes.h"
#include "support/SkinHostFixture.h"

namespace {

// The destination controller's part that the main menu uses, logged.
class RecordingDestination : public RecordingUnit, public DestinationController {
 public:
  // Keeps its own reference to the log that the base unit also gets, so controller calls and
  // screen records land in one list in the order they happen.
  RecordingDestination(Log& log, std::string name) : RecordingUnit(log, name), log_(log) {}
  // The second argument is not logged, so expectations can only tell modes apart, as in "tour mode
  // 2".
  void SetTourMode(int mode, bool) override { log_.push_back("tour mode " + std::to_string(mode)); }
  void RestartWorkflowIfIdle() override { log_.push_back("restart workflow"); }
  void StopSimulationIfActive() override { log_.push_back("stop simulation"); }
  // Answers from the public flag and logs nothing, so a test can switch it at any point without
  // changing the recorded calls.
  bool IsPositionSimulated() override { return simulated; }
  void MarkTourStart() override { log_.push_back("tour start"); }
  void SwitchSimulationOff() override { log_.push_back("simulation off"); }
  void RestorePendingMapView() override {}
  ActionTarget* GetActionTarget() override { return nullptr; }
  void ReadExternalDestination() override { log_.push_back("read destination"); }
  bool simulated = false;

 private:
  Log& log_;
};

// Drives the handler through a real ScreenManager with recording units and a fake engine. Handler
// and manager refer to each other: the manager gets the handler when it is constructed, the
// handler gets the manager in SetUp.
class MainMenuActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_.SetScreenManager(&manager_);
    handler_.SetNavEngine(&engine_);
    // The cast on the first entry gives the braced list a single element type; with a
    // RecordingDestination* among RecordingUnit* entries the loop would not compile.
    for (RecordingUnit* unit : {static_cast<RecordingUnit*>(&destination_), &navigation_, &map_, &mainArea_}) {
      unit->Bind(&manager_, 1, 2);
    }
    // The registrations of the HMI component: 2, 217 and 7 the destination controller.
    manager_.RegisterScreen(2, &destination_);
    // One unit stands behind 2, 217 and 7, so the shown name alone cannot tell these numbers
    // apart; the expected calls and the history size do.
    manager_.RegisterScreen(217, &destination_);
    manager_.RegisterScreen(7, &destination_);
    manager_.RegisterScreen(3, &navigation_);
    manager_.RegisterScreen(4, &map_);
    manager_.RegisterScreen(211, &mainArea_);
  }

  std::string Name(IFunctionUnit* unit) {
    if (unit == &destination_) return "destination";
    if (unit == &navigation_) return "navigation";
    if (unit == &map_) return "map";
    if (unit == &mainArea_) return "main area";
    return unit ? "?" : "none";
  }

  // The log is declared first because the members below take a reference to it. Host, menu and
  // handler likewise come before the manager that is constructed with their addresses.
  Log log_;
  RecordingHost host_{log_};
  MainMenuHandler handler_;
  RecordingMainMenu menu_{log_};
  ScreenManager manager_{&host_, &menu_, &handler_};
  FakeEngine engine_;
  RecordingDestination destination_{log_, "D"};
  RecordingUnit navigation_{log_, "N"};
  RecordingUnit map_{log_, "M"};
  RecordingUnit mainArea_{log_, "A"};
};

TEST_F(MainMenuActionTest, NumbersShowTheirUnits) {
  struct Case {
    const char* what;
    const char* startAt;  // "map" or "destination"
    bool stopped;
    const char* action;
    bool result;
    const char* shown;
    int areaOfMainArea;  // -2: not checked
    Log calls;           // destination and engine calls, in order
    // Expected history size after the action. The preparation leaves one entry, so 1 means no net
    // growth and 2 means the action added the screen it left.
    std::size_t history;
  };
  // Some numbers appear twice because their result depends on the state: 2 resets the tour mode
  // only when coming from the map, and 214 leads to the main area in the stopped mode but to the
  // navigation outside it.
  const Case cases[] = {
      {"2 while the destination controller is current changes nothing", "destination", false, "2", true,
       "destination", -2, {}, 1},
      {"2 from another screen resets the tour mode", "map", false, "2", true, "destination", -2,
       {"tour mode 0", "restart workflow"}, 2},
      {"7 always sets tour mode 2", "destination", false, "7", true, "destination", -2, {"tour mode 2"}, 1},
      {"217 shows the destination without history", "map", false, "217", true, "destination", -2, {}, 1},
      {"3 leaves the stopped mode", "map", true, "3", true, "navigation", -2, {"engine 1"}, 2},
      {"4 shows the map", "destination", false, "4", true, "map", -2, {}, 2},
      {"211 is the main area of type 0", "map", false, "211", true, "main area", 0, {}, 2},
      {"212 area type 2", "map", false, "212", true, "main area", 2, {}, 2},
      {"213 enters the stopped mode", "map", false, "213", true, "main area", 1, {"engine 1"}, 2},
      {"214 in the stopped mode", "map", true, "214", true, "main area", 1, {}, 2},
      {"214 outside the stopped mode", "map", false, "214", true, "navigation", -2, {}, 2},
      {"215 area type 3", "map", false, "215", true, "main area", 3, {}, 2},
      {"216 clears the history and shows the main area", "map", false, "216", true, "main area", 1, {}, 1},
      {"8 starts the tour from the map without a switch", "map", false, "8", true, "map", -2,
       {"tour start", "simulation off"}, 1},
      {"an unregistered number", "map", false, "99", false, "map", -2, {}, 1},
      {"a text without digits is 0, unregistered", "map", false, "abc", false, "map", -2, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager_.ClearHistory();
    // Showing the navigation first makes the start screen a real change even if the previous case
    // ended on it, as "99" starts on the map where "8" finished.
    manager_.Activate(&navigation_, false, false);
    manager_.Activate(std::string(c.startAt) == "map" ? static_cast<IFunctionUnit*>(&map_) : &destination_, false,
                      true);
    // The engine's state and counter are set after the start screens are shown, so whatever that
    // preparation did to the engine is not counted for the action.
    engine_.stopped = c.stopped;
    engine_.stoppedCalls = 0;
    // No case expects -1 or -5 as area type, so a matching type must have been set by the action
    // itself.
    mainArea_.SetTypes(-1, -5);
    log_.clear();
    EXPECT_EQ(handler_.OnAction(c.action, nullptr), c.result);
    EXPECT_EQ(Name(manager_.GetCurrentScreen()), c.shown);
    if (c.areaOfMainArea != -2) {
      EXPECT_EQ(mainArea_.GetAreaType(), c.areaOfMainArea);
    }
    Log calls;
    // The shared log also holds the screens' own records. rfind with position 0 is a prefix test
    // that picks out the controller's lines; a line with another beginning is not compared.
    for (const std::string& line : log_) {
      if (line.rfind("tour", 0) == 0 || line.rfind("restart", 0) == 0 || line.rfind("simulation", 0) == 0) {
        calls.push_back(line);
      }
    }
    // The engine counts its calls instead of logging them, so its entry is put in front whatever
    // the real order was. Without a call no entry is added, so an empty expectation also demands
    // an untouched engine.
    if (engine_.stoppedCalls) calls.insert(calls.begin(), "engine " + std::to_string(engine_.stoppedCalls));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(manager_.GetHistory().size(), c.history);
  }
}

using MainMenuScreenTest = SkinHostFixture;

// The button is checked as enabled before the overlay appears, so its later disabled state is the
// overlay's effect, and the same button must recover once the overlay is cleared.
TEST_F(MainMenuScreenTest, AModalOverlayLocksTheMainMenuButtonsAndUnlockingRestoresThem) {
  SkinHost& host = MakeHost();
  IScreenManager* manager = host.GetScreenManager();
  RecordingUnit overlay(log_, "O");
  overlay.Bind(manager, -1, -1);
  MainMenuForm* menu = host.GetMainMenuForm();
  SkinElement* button = host.FindElement("MainMenu", 1);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsEnabled());
  overlay.SetOverlay(5, true);
  EXPECT_TRUE(menu->IsLocked());
  EXPECT_FALSE(button->IsEnabled());
  overlay.ClearOverlay();
  EXPECT_FALSE(menu->IsLocked());
  EXPECT_TRUE(button->IsEnabled());
}

// Steps one area unit through its types on a real skin host. The form name looked up after each
// SetArea tells which form was built and whether the previous one is gone.
TEST_F(MainMenuScreenTest, AreaTypesZeroToTwoOfTheMainMenuScreenBuildTheSameForm) {
  SkinHost& host = MakeHost();
  FakeEngine engine;
  RecordingDestination destination(log_, "D");
  MainMenuArea1 area;
  area.SetSkinHost(&host);
  area.SetNavEngine(&engine);
  area.SetDestinationController(&destination);
  area.Activate(nullptr);
  IScreenManager* manager = host.GetScreenManager();
  manager->RegisterScreen(MainMenuArea1::kScreenId, &area);
  ASSERT_TRUE(manager->Activate(&area, false, true));
  SkinElement* first = skin_->FindNodeElement("MainMenuArea1");
  ASSERT_NE(first, nullptr);
  // The expected numbers are inclusive edges: 0 to 319 across and 40 to 199 down, which is 320 by
  // 160 pixels.
  EXPECT_EQ(first->GetRect(), (SkinRect{0, 319, 40, 199})) << "fitted into the main area";
  // The element is looked up by name again in each round, so the check does not rest on a pointer
  // to a form that a change of type may have replaced.
  for (int type : {0, 2, 1}) {
    SCOPED_TRACE(type);
    area.SetArea(type);
    EXPECT_NE(skin_->FindNodeElement("MainMenuArea1"), nullptr);
    EXPECT_EQ(area.GetAreaFormName(), "MainMenuArea1");
  }
  area.SetArea(3);
  EXPECT_EQ(skin_->FindNodeElement("MainMenuArea1"), nullptr);
  EXPECT_NE(skin_->FindNodeElement("MainMenuNoFunctionArea"), nullptr);
  // The flag is changed while type 3 is shown and is tested through the next SetArea: type 0,
  // which gave MainMenuArea1 before, now gives MainMenuArea2.
  destination.simulated = true;
  area.SetArea(0);
  EXPECT_EQ(skin_->FindNodeElement("MainMenuNoFunctionArea"), nullptr);
  EXPECT_NE(skin_->FindNodeElement("MainMenuArea2"), nullptr);
  area.SetArea(7);
  EXPECT_EQ(skin_->FindNodeElement("MainMenuArea2"), nullptr) << "other types build nothing";
  // The area, its engine and its destination are locals of this test, so the unit is taken off the
  // screen manager before they go out of scope.
  area.Deactivate();
  EXPECT_EQ(manager->GetCurrentScreen(), nullptr);
}

}  // namespace

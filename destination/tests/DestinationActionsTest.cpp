// The destination controller's numeric actions: each moves the workflow to its state, menu and area
// or calls what it names; the favourites of the position and their names by the local time; the
// retry, the confirmations by state and the recent destinations chosen by index.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen/IScreenManager.h"
#include "destination/controller/ChosenListSource.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/poi/PoiController.h"
#include "destination/screens/AddressKeyboardController.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "guidance/RouteRequestStatus.h"
#include "platform/Clock.h"
#include "platform/SystemTime.h"
#include "platform/Threads.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinElement.h"
#include "skin/SkinNode.h"
#include "support/DestinationControllerFixture.h"

namespace {

using destination_test::At;
using destination_test::TestController;

// The screen manager's calls the actions make: "activate <unit>", "back".
class ActionsScreenManager : public IScreenManager {
 public:
  void Init() override {}
  void Reset() override {}
  void RegisterObject(int, void*) override {}
  void RegisterScreen(int, IFunctionUnit*) override {}
  bool EnableScreenButton(IFunctionUnit*) override { return true; }
  bool DisableScreenButton(IFunctionUnit*) override { return true; }
  bool Activate(IFunctionUnit* unit, bool, bool push) override {
    calls.push_back(std::string(unit == controller ? "activate controller" : "activate other") + (push ? " push" : ""));
    current = unit;
    return true;
  }
  bool RefreshScreen(IFunctionUnit*) override { return true; }
  void UpdateOverlay(IFunctionUnit*) override {}
  bool SelectScreenButton(int) override { return true; }
  IFunctionUnit* GetCurrentScreen() override { return current; }
  void* GetObjectById(int) override { return nullptr; }
  ISkinHost* GetSkinHost() override { return nullptr; }
  SkinElement* GetMenuFormElement() override { return nullptr; }
  SkinElement* GetAreaFormElement() override { return nullptr; }
  bool Back(bool) override {
    calls.push_back("back");
    return true;
  }
  bool ClearHistory() override { return true; }
  void SetHomeScreen(IFunctionUnit*) override {}

  IFunctionUnit* controller = nullptr;
  IFunctionUnit* current = nullptr;
  std::vector<std::string> calls;
};

PositionRecord ActionsFix(double latitude, double longitude) {
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.latitude = latitude;
  fix.latitudeValid = 1;
  fix.longitude = longitude;
  fix.longitudeValid = 1;
  return fix;
}

class DestinationActionsTest : public destination_test::PostingControllerTest {
 protected:
  void SetUp() override {
    host_.manager = &screens_;
    PostingControllerTest::SetUp();
  }
  // A controller of a single destination in the state given, the request selected when asked.
  TestController& In(int state, bool selected = false) {
    TestController& controller = MakeSingle();
    screens_.controller = &controller;
    controller.GotoState(state, false, false);
    if (selected) controller.SelectRequest(request_);
    controller.ClearRecordedCalls();
    screens_.calls.clear();
    return controller;
  }
  void AddRecent(const char* city, const char* street) {
    RecentDestinationsDatabase recent(nullptr);
    ASSERT_TRUE(recent.Open());
    DestinationRecord record = At(53.5575, 13.2615, city);
    record.SetStreet(street);
    ASSERT_TRUE(recent.Add(record));
    recent.Close();
  }

  ActionsScreenManager screens_;
};

// Actions that move the workflow: from which state, to which state, with the menu and area that
// state shows.
TEST_F(DestinationActionsTest, ActionsMoveTheWorkflowToTheirStates) {
  struct Case {
    const char* action;
    int from;
    int state, menu, area;
  };
  const Case cases[] = {
      {"27", 11, 2, 3, 28},       {"60", 4, 26, 3, 11},       {"60", 5, 5, 5, 26},
      {"79", 11, 22, 7, 27},      {"300", 2, 3, 3, 11},       {"301", 2, 4, 3, 25},
      {"302", 2, 6, 3, 12},       {"303", 2, 5, 5, 26},       {"310", 2, 24, 3, 30},
      {"311", 2, 25, 3, 31},      {"400", 3, 100, 3, 37},     {"401", 3, 101, 3, 36},
      {"403", 3, 103, 3, 40},     {"405", 3, 105, 3, 42},     {"406", 3, 112, 3, 39},
      {"10085", 11, 9, 3, 18},    {"10247", 103, 3, 3, 11},    {"10066", 11, 2, 3, 28},
      {"10067", 11, 2, 3, 28},    {"10070", 2, 3, 3, 11},     {"76", 22, 2, 3, 28},
      {"76", 11, 2, 3, 28},       {"10248", 101, 102, 3, 38}, {"10249", 10, 3, 3, 11},
  };
  // The order of the address fields: the city, then the street.
  host_.texts[8050] = "101";
  host_.texts[8051] = "102";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
    TestController& controller = In(c.from);
    EXPECT_TRUE(controller.OnAction(c.action, nullptr));
    EXPECT_EQ(controller.GetState(), c.state);
    EXPECT_EQ(controller.GetMenuType(), c.menu);
    EXPECT_EQ(controller.GetAreaType(), c.area);
  }
  // The keyboard's cancel and OK on a screen outside the address input (the POI search by name)
  // are left to the keyboard itself.
  for (const char* action : {"10247", "10248"}) {
    SCOPED_TRACE(std::string(action) + " from 24");
    TestController& controller = In(24);
    EXPECT_FALSE(controller.OnAction(action, nullptr));
    EXPECT_EQ(controller.GetState(), 24);
  }
}

TEST_F(DestinationActionsTest, CancelAndBackStepBackOrLeaveTheUnit) {
  for (const char* action : {"65", "73"}) {
    SCOPED_TRACE(action);
    TestController& controller = In(2);
    controller.GotoState(3, true, false);
    EXPECT_TRUE(controller.OnAction(action, nullptr));
    EXPECT_EQ(controller.GetState(), 2) << "back to the recorded state";
    EXPECT_TRUE(screens_.calls.empty());
    controller.GetTourPlan().SaveSnapshot();
    controller.GetTourPlan().SetLastElement(At(53.5575, 13.2615, "Neubrandenburg"));
    ASSERT_TRUE(controller.GetHistory().empty());
    EXPECT_TRUE(controller.OnAction(action, nullptr));
    EXPECT_EQ(screens_.calls, (std::vector<std::string>{"back"})) << "an empty history leaves the unit";
    EXPECT_FALSE(controller.GetTourPlan().IsElementValid(1)) << "the plan as it was before";
  }
}

// A field's keyboard cancelled: the field keeps the text it had (the keyboard's text, handed over
// as its area closes, is not taken), and the keyboard's state leaves no step behind, so that one
// Back leaves the address screen.
TEST_F(DestinationActionsTest, ACancelledKeyboardKeepsItsFieldAndOneBackLeavesTheAddressScreen) {
  struct Case {
    const char* action;  // opens the field's keyboard from the address screen
    const char* block;   // the keyboard's block spec
    String FreeTargetController::*field;
    String FreeTargetController::*assisted;
  };
  const Case cases[] = {
      {"401", "AlphaBig,City,900", &FreeTargetController::city, &FreeTargetController::assistedCity},
      {"403", "Numeric,Hnr,903", &FreeTargetController::houseNumber, &FreeTargetController::assistedHouseNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    TestController& controller = In(2);
    controller.GotoState(3, true, false);
    FreeTargetController& input = controller.GetFreeInput();
    input.*c.field = String(kEncodingWide, "Kept");
    input.*c.assisted = String(kEncodingWide, "Kept");
    EXPECT_TRUE(controller.OnAction(c.action, nullptr));
    AddressKeyboardController& keyboard = controller.GetAddressKeyboard();
    keyboard.SetClearOnOpen(true);
    keyboard.SetBlockMode(c.block);
    EXPECT_STREQ(keyboard.GetText(), "");
    EXPECT_TRUE(controller.OnAction("10247", nullptr));
    keyboard.AcceptText("R");
    EXPECT_EQ(controller.GetState(), 3);
    EXPECT_EQ(PoiController::Ansi(input.*c.field), "Kept");
    EXPECT_EQ(PoiController::Ansi(input.*c.assisted), "Kept");
    EXPECT_STREQ(keyboard.GetText(), "Kept");
    EXPECT_TRUE(controller.OnAction("65", nullptr));
    EXPECT_EQ(controller.GetState(), 2) << "one Back leaves the address screen";
  }
}

// A street taken after a drive to another address, from its keyboard's first match or from the
// list of its matches: the number and the crossing given for the street before are gone, and the
// number keyboard cancelled then leaves the number field empty instead of bringing the old one
// back (the address screen once went on to that number in the new street).
TEST_F(DestinationActionsTest, ANewStreetKeepsNoNumberOfTheStreetBefore) {
  struct Case {
    const char* way;
    bool fromList;  // the street taken from the list of its matches, else from the first match
  };
  const Case cases[] = {{"first match", false}, {"list of matches", true}};
  // The order of the address fields: the city, the street, then the house number.
  host_.texts[8050] = "101";
  host_.texts[8051] = "102";
  host_.texts[8052] = "103";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    TestController& controller = In(2);
    controller.SetAssistedInput(true);
    controller.GotoState(3, true, false);
    FreeTargetController& input = controller.GetFreeInput();
    DestinationRecord before = At(53.5575, 13.2615, "Neubrandenburg");
    before.SetStreet("Marktplatz");
    before.SetHouseNumber("1");
    input.KeepAcceptedDestination(before, false);
    input.sideStreet = input.assistedCrossing = String(kEncodingWide, "Turmstrasse");
    EXPECT_TRUE(controller.OnAction("402", nullptr));
    ASSERT_EQ(controller.GetState(), 102);
    const std::string active = controller.GetActiveListModel();
    ASSERT_FALSE(active.empty());
    DestinationListModel& model = controller.GetListModel(active[0] - 'A');
    DestinationRecord street = At(53.5581, 13.2570, "Neubrandenburg");
    street.SetStreet("Katharinenstrasse");
    model.GetResults().AddCopy(street);
    if (c.fromList) {
      controller.GotoState(10, true, false);
      model.SetSelected(model.GetResults().GetAt(0));
      EXPECT_TRUE(controller.OnAction("59", nullptr));
    } else {
      EXPECT_TRUE(controller.OnAction("10277", nullptr));
    }
    ASSERT_EQ(controller.GetState(), 103);
    EXPECT_EQ(PoiController::Ansi(input.houseNumber), "");
    EXPECT_EQ(PoiController::Ansi(input.assistedHouseNumber), "");
    EXPECT_EQ(PoiController::Ansi(input.sideStreet), "");
    EXPECT_EQ(PoiController::Ansi(input.assistedCrossing), "");
    AddressKeyboardController& keyboard = controller.GetAddressKeyboard();
    keyboard.SetClearOnOpen(true);
    keyboard.SetBlockMode("Numeric,Hnr,903");
    EXPECT_TRUE(controller.OnAction("10247", nullptr));
    EXPECT_EQ(controller.GetState(), 3);
    EXPECT_EQ(PoiController::Ansi(input.houseNumber), "");
    EXPECT_EQ(PoiController::Ansi(input.assistedHouseNumber), "");
  }
}

TEST_F(DestinationActionsTest, TheListEntryFlagAndTheUnitOfTheStoredList) {
  TestController& controller = In(2);
  controller.OnAction("303", nullptr);
  EXPECT_FALSE(controller.GetListEntryFlag());
  EXPECT_EQ(screens_.calls, (std::vector<std::string>{"activate controller push"})) << "303 shows the controller";
  screens_.calls.clear();
  controller.OnAction("303", nullptr);
  EXPECT_TRUE(screens_.calls.empty()) << "already shown";
  controller.OnAction("301", nullptr);
  EXPECT_TRUE(controller.GetListEntryFlag());
}

// Favourites: the current destination (78, 81) and the position (82, 206) wait in the list
// maintenance under their titles; the position is named by the local time, day, month and hour
// without leading zeros.
TEST_F(DestinationActionsTest, FavouritesOfTheDestinationAndOfThePosition) {
  ce::TestClock clock;
  ce::SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 12;
  time.wDay = 10;
  time.wHour = 17;
  time.wMinute = 5;
  ASSERT_TRUE(ce::SetLocalTime(&time));

  TestController& controller = In(11, true);
  controller.GetCurrentRecord()->CopyAssign(At(53.5575, 13.2615, "Neubrandenburg"));
  EXPECT_TRUE(controller.OnAction("78", nullptr));
  EXPECT_EQ(controller.GetFavouriteTitle(), 20200);
  ASSERT_NE(controller.GetListMaintenance().GetPendingRecord(), nullptr);
  EXPECT_STREQ(controller.GetListMaintenance().GetPendingRecord()->GetCity(), "Neubrandenburg");
  EXPECT_TRUE(controller.GetKeepSimulationFlag());
  EXPECT_EQ(screens_.calls, (std::vector<std::string>{"activate other push"}));

  screens_.calls.clear();
  EXPECT_TRUE(controller.OnAction("81", nullptr));
  EXPECT_TRUE(screens_.calls.empty()) << "81 opens the name keyboard instead";
  EXPECT_EQ(controller.keyboards.back(), "1,AlphaBig,saveDest,906.standardkeyboard");

  // Action 82 takes the position even without a fix; 206 only with a valid one.
  EXPECT_TRUE(controller.OnAction("82", nullptr));
  const DestinationRecord* position = controller.GetListMaintenance().GetPendingRecord();
  ASSERT_NE(position, nullptr);
  EXPECT_STREQ(position->GetName(), "10.12.2026, 17:05");
  EXPECT_EQ(position->geocodeType, 1);
  EXPECT_EQ(controller.GetFavouriteTitle(), 20201);
  EXPECT_EQ(controller.keyboards.back(), "1,AlphaBig,saveDest,906");
  settings_.strings[destination_test::ControllerSettings::Key(u"CommonSettings", u"Keyboard")] = u"phonekeyboard";
  controller.OnAction("82", nullptr);
  EXPECT_EQ(controller.keyboards.back(), "1,PhoneAlphaBig,saveDest,906.phonekeyboard,PhoneInputKeyboard");

  controller.GetListMaintenance().SetSaveRecord(DestinationRecord());
  screens_.calls.clear();
  EXPECT_FALSE(controller.OnAction("206", nullptr)) << "no valid position";
  EXPECT_STREQ(controller.GetListMaintenance().GetPendingRecord()->GetName(), "") << "nothing taken";
  EXPECT_TRUE(screens_.calls.empty());
  positions_.OnPosition(ActionsFix(53.56, 13.26));
  EXPECT_TRUE(controller.OnAction("206", nullptr));
  ASSERT_NE(controller.GetListMaintenance().GetPendingRecord(), nullptr);
  EXPECT_DOUBLE_EQ(controller.GetListMaintenance().GetPendingRecord()->latitude, 53.56);
  EXPECT_STREQ(controller.GetListMaintenance().GetPendingRecord()->GetName(), "10.12.2026, 17:05");
  EXPECT_EQ(screens_.calls, (std::vector<std::string>{"activate other push"}));
}

TEST_F(DestinationActionsTest, AnAddressSearchResetsBothOriginsInThePoiNameState) {
  TestController& controller = In(2, true);
  controller.GotoState(105, true, false);
  controller.SelectRequest(request_);
  controller.GetWorkingRecord() = At(53.5575, 13.2615, "Neubrandenburg");
  controller.GetWorkingRecord().origin = 1;
  controller.GetCurrentRecord()->origin = 1;
  EXPECT_TRUE(controller.OnAction("10248", nullptr));
  EXPECT_EQ(controller.GetWorkingRecord().origin, 255);
  ASSERT_NE(controller.GetCurrentRecord(), nullptr);
  EXPECT_EQ(controller.GetCurrentRecord()->origin, 255);
  EXPECT_STREQ(controller.GetCurrentRecord()->GetCity(), "Neubrandenburg");
}

// Retry (74): in state 21 the request's last status is handled again (posted with its state and
// code); elsewhere the request retries; either way slot 5 becomes 1 and the retries count anew.
TEST_F(DestinationActionsTest, RetryHandlesTheLastStatusAgainInTheErrorState) {
  TestController& controller = In(21, true);
  ASSERT_NE(guidance_.GetRouteRequestStatus(request_->GetId()), nullptr);
  guidance_.GetRouteRequestStatus(request_->GetId())->state = RouteRequestManager::kFailed;
  guidance_.GetRouteRequestStatus(request_->GetId())->code = 4;
  table_.SetSlot(5, 0);
  EXPECT_TRUE(controller.OnAction("74", nullptr));
  EXPECT_EQ(table_.GetSlot(5), 1);
  RunPosted();
  const auto& calls = controller.GetRecordedCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "posted 32778 " + std::to_string(RouteRequestManager::kFailed) + " 4"),
            calls.end());
}

// Update the route (26) and retry (74) without a selected request act on the route followed, as the
// engine keeps it: no request is in progress then, and the last successful one stays set after
// the destination is reached. Update asks for a traffic-aware calculation (refused here, without
// an online service); retry handles the last status again in state 21.
TEST_F(DestinationActionsTest, UpdateAndRetryActOnTheRouteFollowed) {
  struct Case {
    const char* what;
    bool arrived;
    bool acts;
  };
  const Case cases[] = {{"while the route is followed", false, true}, {"after the destination was reached", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FollowRoute(request_);
    if (c.arrived) EndRoute(true);
    RouteRequestStatus& status = *guidance_.GetRouteRequestStatus(request_->GetId());
    status.state = RouteRequestManager::kFailed;
    status.code = 4;
    TestController& update = In(2);
    EXPECT_TRUE(update.OnAction("26", nullptr));
    EXPECT_EQ(status.state == RouteRequestManager::kRefused, c.acts) << "a traffic-aware calculation was asked for";

    status.state = RouteRequestManager::kFailed;
    status.code = 4;
    TestController& retry = In(21);
    table_.SetSlot(5, 0);
    EXPECT_TRUE(retry.OnAction("74", nullptr));
    EXPECT_EQ(table_.GetSlot(5), c.acts ? 1 : 0);
    RunPosted();
    const auto& calls = retry.GetRecordedCalls();
    const std::string handled = "posted 32778 " + std::to_string(RouteRequestManager::kFailed) + " 4";
    EXPECT_EQ(std::find(calls.begin(), calls.end(), handled) != calls.end(), c.acts);
  }
}

// The driving hint closes by itself when the car stops, and the address form comes back in its
// place: for a second a tap acts on nothing there, or one reaching for the hint's Cancel would act
// on what appeared under it (a recent destination starts a route at once). The workflow's own
// steps (no element) still run, and a tap after the second acts.
TEST_F(DestinationActionsTest, ATapRightAfterTheDrivingHintClosedItselfActsOnNothing) {
  ce::TestClock clock;
  host_.texts[FreeTargetController::kDrivingHintText] = "Please stop the vehicle before you type.";
  TestController& controller = In(3);
  FreeTargetController& input = controller.GetFreeInput();
  AreaRect rect{};
  SkinForm* form = input.CreateForm(11, rect);
  ASSERT_TRUE(input.IsFormOpen());
  // Moving: the unit builds the area again, now as the hint; then the car stops.
  input.SetDriving(1);
  input.DestroyForm(11, form);
  input.CreateForm(32, rect);
  ASSERT_TRUE(input.IsHintFormOpen());
  input.SetDriving(0);
  const std::uint64_t closed = clock.Now();
  RunPosted();
  ASSERT_EQ(controller.GetState(), 3) << "the address form is back";
  SkinNode node(nullptr);
  node.id = 301;
  SkinElement button(&node);
  struct Case {
    std::uint64_t after;  // ms after the hint closed
    bool acts;
  };
  for (const Case& c : {Case{0, false}, Case{FreeTargetController::kSettleMs - 1, false},
                        Case{FreeTargetController::kSettleMs, true}}) {
    SCOPED_TRACE(c.after);
    clock.Advance(closed + c.after - clock.Now());
    controller.GotoState(3, false, false);
    EXPECT_TRUE(controller.OnAction("301", &button));
    EXPECT_EQ(controller.GetState() != 3, c.acts);
  }
}

// Next on a list of destinations (recent, stored, contacts) goes on with the entry the list hands
// over; an empty list hands over none, and Next then stays (it once searched for the cleared
// record and said no destination was found).
TEST_F(DestinationActionsTest, NextOnAnEmptyListStays) {
  class Source : public ChosenListSource {
   public:
    explicit Source(bool holds) : holds_(holds) {}
    bool FillRecord(DestinationRecord& record) override {
      if (holds_) record.CopyAssign(At(53.5575, 13.2615, "Neubrandenburg"));
      return holds_;
    }

   private:
    bool holds_;
  };
  struct Case {
    const char* what;
    int state;
    bool listed;  // a list source was chosen
    bool holds;   // ... holding an entry
    bool stays;
  };
  const Case cases[] = {
      {"the stored destinations, empty", 5, true, false, true},
      {"the recent destinations, empty", 4, true, false, true},
      {"no list chosen", 5, false, false, true},
      {"the stored destinations with an entry", 5, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestController& controller = In(c.state);
    Source source(c.holds);
    controller.SetChosenListSource(c.listed ? &source : nullptr);
    EXPECT_TRUE(controller.OnAction("58", nullptr));
    EXPECT_EQ(controller.GetState() == c.state, c.stays);
    controller.SetChosenListSource(nullptr);
  }
}

// A full tour plan takes no further stop: its own text (16815) on the error screen, not the
// guidance screens' "Info" (2702).
TEST_F(DestinationActionsTest, AStopIsAddedOnlyWhileThePlanTakesOne) {
  TestController& controller = In(1);
  controller.SetTourMode(TourPlanModel::kModeTour, true);
  TourPlanModel& plan = controller.GetTourPlan();
  const int before = plan.GetLastIndex();
  EXPECT_TRUE(controller.OnAction("10071", nullptr));
  EXPECT_EQ(plan.GetLastIndex(), before + 1);
  EXPECT_EQ(plan.GetCurrentIndex(), plan.GetLastIndex());
  EXPECT_EQ(controller.GetState(), 3);
  while (plan.CanAddElement()) plan.AddEmptyElement();
  const int full = plan.GetLastIndex();
  EXPECT_TRUE(controller.OnAction("10071", nullptr));
  EXPECT_EQ(plan.GetLastIndex(), full);
  EXPECT_EQ(controller.GetMessageTextId(), 16815);
  EXPECT_EQ(controller.GetState(), 17);
}

// Recent destinations by index: the entry read becomes the destination of the tour; an index past
// the store's records confirms nothing (the read fails before it would clear the record).
TEST_F(DestinationActionsTest, ARecentDestinationIsConfirmedOnlyWhenItWasRead) {
  {
    // The store may outlive another test's device root in this process.
    RecentDestinationsDatabase recent(nullptr);
    ASSERT_TRUE(recent.Open());
    recent.DeleteAll();
    recent.Close();
  }
  AddRecent("Neubrandenburg", "Greifstrasse");
  AddRecent("Neustrelitz", "Markt");
  TestController& controller = In(3);
  EXPECT_TRUE(controller.OnAction("10280", nullptr));
  TourPlanModel& plan = controller.GetTourPlan();
  ASSERT_TRUE(plan.IsElementValid(plan.GetLastIndex()));
  EXPECT_STREQ(plan.GetElement(plan.GetLastIndex())->GetCity(), "Neustrelitz") << "the newest first";
  EXPECT_EQ(plan.GetElement(plan.GetLastIndex())->origin, request_->GetId());

  TestController& again = In(3);
  again.GetTourPlan().SetLastElement(DestinationRecord());
  EXPECT_TRUE(again.OnAction("10281", nullptr));
  EXPECT_STREQ(again.GetTourPlan().GetElement(again.GetTourPlan().GetLastIndex())->GetCity(), "Neubrandenburg");

  TestController& past = In(3);
  const int state = past.GetState();
  EXPECT_TRUE(past.OnAction("10282", nullptr));
  EXPECT_EQ(past.GetState(), state) << "nothing confirmed";
  EXPECT_EQ(past.GetSelectedRequest(), nullptr);
}

// Confirm (77) by state: 0 takes the working record's request into state 11; 22 steps back;
// any other starts the tour calculation and shows the controller.
TEST_F(DestinationActionsTest, ConfirmByState) {
  TestController& controller = In(2);
  controller.GotoState(11, true, false);
  controller.GetWorkingRecord() = At(53.5575, 13.2615, "Neubrandenburg");
  controller.GetWorkingRecord().origin = request_->GetId();
  controller.GotoState(0, true, false);
  EXPECT_TRUE(controller.OnAction("77", nullptr));
  EXPECT_EQ(controller.GetState(), 11);
  EXPECT_EQ(controller.GetSelectedRequest(), request_);
  EXPECT_STREQ(controller.GetCurrentRecord()->GetCity(), "Neubrandenburg");

  controller.GotoState(22, true, false);
  EXPECT_TRUE(controller.OnAction("77", nullptr));
  EXPECT_EQ(controller.GetState(), 11) << "22 steps back";

  screens_.calls.clear();
  DestinationRecord destination = At(53.5575, 13.2615, "Neubrandenburg");
  destination.origin = request_->GetId();
  controller.GetTourPlan().SetLastElement(destination);
  controller.GotoState(20, false, false);
  EXPECT_TRUE(controller.OnAction("77", nullptr));
  EXPECT_EQ(controller.GetState(), 27) << "the calculation starts";
  EXPECT_EQ(guidance_.activeRequest, request_);
  EXPECT_EQ(screens_.calls, (std::vector<std::string>{"activate controller"}));
}

// The position favourite reads the manager's position while fixes arrive on another thread: the
// manager calls the controller's listener under its own lock, so the favourite must never hold the
// controller's position lock while it asks the manager (a lock-order inversion).
TEST_F(DestinationActionsTest, APositionFavouriteWhileFixesArrive) {
  TestController& controller = In(11, true);
  positions_.AddListener(controller.GetPositionListener());
  std::atomic<bool> stop{false};
  std::thread device([&] {
    for (int i = 0; !stop; ++i) positions_.OnPosition(ActionsFix(53.55 + (i % 100) * 1e-4, 13.26));
  });
  for (int i = 0; i < 300; ++i) {
    controller.OnAction("82", nullptr);
    controller.OnAction("206", nullptr);
  }
  stop = true;
  device.join();
  positions_.RemoveListener(controller.GetPositionListener());
  ASSERT_NE(controller.GetListMaintenance().GetPendingRecord(), nullptr);
  EXPECT_EQ(controller.GetListMaintenance().GetPendingRecord()->geocodeType, 1);
}

}  // namespace

namespace {

// The address screen of the assisted input showing letters typed for a street that was never
// chosen: its Next and its number field ask for the street again instead of routing to the
// address stored before.
TEST_F(DestinationActionsTest, TheAddressScreenAsksAgainForAStreetOnlyTyped) {
  for (const char* action : {"58", "403"}) {
    SCOPED_TRACE(action);
    TestController& controller = In(3, true);
    // The address screen is what Next takes the destination from.
    AreaRect rect{};
    SkinForm* form = controller.CreateArea(11, rect);
    FreeTargetController& input = controller.GetFreeInput();
    input.assistedMode = true;
    input.assistedInput = true;
    // A place chosen before (with its street stored), the letters typed since.
    DestinationRecord stored = At(53.5575, 13.2615, "Neubrandenburg");
    stored.SetStreet("Marktplatz");
    input.SetFromDestination(stored);
    input.assistedStreet = String(kEncodingWide, "Kath");
    EXPECT_TRUE(controller.OnAction(action, nullptr));
    EXPECT_EQ(controller.GetState(), 102);
    if (form != nullptr) controller.DestroyArea(11, form);
  }
}

}  // namespace

// The destination controller's route calculation control on scripted route request statuses: the
// running request's steps (waiting, connecting, calculating, the view after the calculation), the
// resolved destination and the result list, the end of a request with and without the
// recalculation flag, failures with their retries, alternatives and texts, the acceptance of the
// route, the status slot events while a request waits, the traffic timer, the arrival at a stop and
// the home destination. The snapshot's observer runs on the engine's thread and only posts; the
// posted calls are run here as the user-interface thread would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "destination/freeinput/FreeTargetController.h"
#include "destination/poi/PoiController.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/Threads.h"
#include "guidance/GuidanceChangeSet.h"
#include "support/DestinationControllerFixture.h"

namespace {

using namespace destination_test;

// The connection as the controller uses it: what it was asked, and its scripted answers.
class FakeConnection : public CommSettings {
 public:
  void Disconnect(int a, int b, int c) override {
    calls.push_back("disconnect " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  int Connect() override {
    calls.push_back("connect");
    return connectAnswer;
  }
  bool EnsureConnected() override { return ensured; }
  bool IsConnected() override { return connected; }

  std::vector<std::string> calls;
  int connectAnswer = 1;
  bool ensured = false;
  bool connected = false;
};

class RouteControlTest : public DestinationControllerTest {
 protected:
  void SetUp() override {
    DestinationControllerTest::SetUp();
    statusTable_ = &table_;
    connection_ = &connection;
    engine_.guidance = &guidance_;
    request_ = AddRequest(1);
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  }
  void TearDown() override {
    controller_.reset();
    DestinationControllerTest::TearDown();
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Destroy();
  }

  TestController& Controller() {
    if (!controller_) {
      controller_ = Make();
      controller_->SetTourMode(TourPlanModel::kModeSingle, true);
      RunPosted();
    }
    return *controller_;
  }
  // A controller with the request selected, in the state given.
  TestController& In(int state) {
    TestController& controller = Controller();
    controller.SelectRequest(request_);
    controller.GotoState(state, false, false);
    RunPosted();
    // The start of the input forgets the selection; the request under test stays selected.
    controller.SelectRequest(request_);
    connection.calls.clear();
    controller.ClearRecordedCalls();
    return controller;
  }
  RouteRequestStatus& Status() { return *guidance_.GetRouteRequestStatus(request_->GetId()); }
  static void RunPosted() {
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->RunQueued();
  }
  // The snapshot's end of update for the request's status, on the engine's thread.
  void StatusUpdate() {
    GuidanceChangeSet changes;
    changes.statusChanged = 1;
    changes.selectedStatusSlot = request_->GetId();
    std::thread engine([&] { Controller().Update(&guidance_, &changes); });
    engine.join();
  }
  void Script(int state, int code) {
    Status().state = state;
    Status().code = code;
  }
  // A fresh controller in state 6 whose working record asks for a contact's address, with the
  // texts the summary names a part not found with.
  TestController& AskingFor(const char* city, const char* street, const char* number) {
    controller_.reset();
    host_.texts[6057] = "Street not found: %s";
    host_.texts[6058] = "House number not found: %s";
    TestController& controller = In(6);
    DestinationRecord& asked = controller.GetWorkingRecord();
    asked.Clear();
    asked.SetName("Anna Schulz");
    asked.SetCity(city);
    asked.SetStreet(street);
    asked.SetHouseNumber(number);
    return controller;
  }

  PriorityStateTable table_{8};
  FakeConnection connection;
  RouteRequestManager* request_ = nullptr;
  std::unique_ptr<TestController> controller_;
};

TEST_F(RouteControlTest, TheRunningRequestsStepsMoveTheWorkflowAndTheProgressMode) {
  struct Case {
    const char* what;
    int code;
    bool needsConnection;
    bool ensured;
    std::uint16_t deviceSlot;
    int state;      // afterwards
    int mode;       // progress mode afterwards
    int text;       // message text; 0 none
    std::uint16_t slot5;
  };
  const Case cases[] = {
      {"1: waits for the go-ahead; no connection needed", 1, false, false, 0, 12, 0, 0, 0},
      {"1: a connection that cannot be made", 1, true, false, 0, 21, 0, 3002, 1},
      {"1: a connection that stands", 1, true, true, 0, 12, 0, 0, 1},
      {"1: the device is not ready: nothing more", 1, true, false, 7, 12, 0, 0, 1},
      {"2: service started", 2, false, false, 0, 13, 0, 0, 1},
      {"3: calculating", 3, false, false, 0, 13, 1, 0, 1},
      {"4: calculating", 4, false, false, 0, 13, 1, 0, 1},
      {"5: calculating", 5, false, false, 0, 13, 1, 0, 1},
      {"6: the route is ready", 6, false, false, 0, 13, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    table_.SetSlot(0, c.deviceSlot);
    connection.ensured = c.ensured;
    TestController& controller = In(2);
    controller.GetProgressState().SetMode(c.code == 2 ? 0 : 7);
    Script(1, c.code);
    Status().confirmService = c.needsConnection ? 1 : 0;
    controller.OnRouteRequestEvent(1, c.code);
    EXPECT_EQ(controller.GetState(), c.state);
    EXPECT_EQ(controller.GetProgressState().GetMode(), c.mode);
    if (c.text != 0) {
      EXPECT_EQ(controller.GetMessageTextId(), c.text);
    }
    EXPECT_EQ(table_.GetSlot(5), c.slot5);
  }
}

TEST_F(RouteControlTest, TheViewAfterTheCalculationFollowsTextSevenThousandTenAndTheStoppedMode) {
  struct Case {
    const char* what;
    const char* text7010;  // null: none
    bool stopped;
    const char* posted;
  };
  const Case cases[] = {
      {"the map", "MapTurnToggle.Map", false, "MapTurnToggle.Map"},
      {"the turn view", "MapTurnToggle.Turn", false, "MapTurnToggle.Turn"},
      {"only the first 17 characters count", "MapTurnToggle.Mapping", false, "MapTurnToggle.Map"},
      {"no text, the real position: nothing chosen", nullptr, false, "MapTurnToggle.(none)"},
      {"stopped mode: nothing chosen", "MapTurnToggle.Map", true, "MapTurnToggle.(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    host_.texts.erase(7010);
    if (c.text7010 != nullptr) host_.texts[7010] = c.text7010;
    engine_.stopped = c.stopped;
    TestController& controller = In(2);
    host_.actions.clear();
    Script(1, 6);
    controller.OnRouteRequestEvent(1, 6);
    EXPECT_EQ(host_.actions, std::vector<std::string>{c.posted});
  }
  // A request that wants the "CSM" action decides nothing more.
  controller_.reset();
  engine_.stopped = false;
  host_.texts[7010] = "MapTurnToggle.Map";
  TestController& controller = In(2);
  host_.actions.clear();
  Script(1, 6);
  Status().spare = 1;
  controller.OnRouteRequestEvent(1, 6);
  EXPECT_TRUE(host_.actions.empty());
  EXPECT_EQ(Status().spare, 0) << "the flag is taken";
}

// The map's part of the route control: the route overview it is asked for.
class RouteControlMapView : public LocationMapView {
 public:
  bool HasController() override { return true; }
  std::uint8_t GetViewFlags() override { return 0; }
  void SetMenu(int) override {}
  void SavePendingView() override {}
  bool ShowPosition(const MapPoint&) override { return true; }
  bool ShowRouteOverview() override {
    ++overviews;
    return true;
  }
  int overviews = 0;
};

// A route simulation that only runs.
class RouteControlSimulation : public RouteSimulation {
 public:
  void Start(PositionListener*) override {}
  int Stop() override { return 0; }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String&) override {}
  void SetSimulatedPosition(double, double, double, int, double, int) override {}
  void ReportNow() override {}
};

// Shown with a simulated position, the map first fits itself to the whole route; with the real
// position, or on the turn view, it keeps its view.
TEST_F(RouteControlTest, TheMapShowsTheWholeRouteOfASimulatedDrive) {
  const struct {
    const char* text7010;
    bool simulated;
    int overviews;
  } cases[] = {
      {"MapTurnToggle.Map", true, 1},
      {"MapTurnToggle.Map", false, 0},
      {nullptr, true, 1},
      {"MapTurnToggle.Turn", true, 0},
  };
  positions_.SetRouteSimulation(std::make_unique<RouteControlSimulation>());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text7010 != nullptr ? c.text7010 : "no text") + (c.simulated ? ", simulated" : ""));
    controller_.reset();
    host_.texts.erase(7010);
    if (c.text7010 != nullptr) host_.texts[7010] = c.text7010;
    engine_.stopped = false;
    TestController& controller = In(2);
    RouteControlMapView map;
    controller.SetMapView(&map);
    controller.SetPositionSimulated(c.simulated);
    // A plan that starts at the vehicle freezes the simulation until the vehicle moves.
    positions_.SetFrozen(false);
    Script(1, 6);
    controller.OnRouteRequestEvent(1, 6);
    EXPECT_EQ(map.overviews, c.overviews);
    controller.SetMapView(nullptr);
  }
}

TEST_F(RouteControlTest, ANewConnectionValueShowsTheConnectionIconForFiveSeconds) {
  TestController& controller = In(2);
  connection.connected = true;
  Script(1, 2);
  Status().retryCounter = 3;
  StatusUpdate();
  RunPosted();
  EXPECT_EQ(table_.GetSlot(3), 90);
  EXPECT_TRUE(controller.IsStatusIconTimerRunning());
  // The same value again leaves the icon alone.
  table_.SetSlot(3, 0);
  StatusUpdate();
  RunPosted();
  EXPECT_EQ(table_.GetSlot(3), 0);
  connection.connected = false;
  Status().retryCounter = 4;
  StatusUpdate();
  RunPosted();
  EXPECT_EQ(table_.GetSlot(3), 91);
}

TEST_F(RouteControlTest, AResolvedDestinationIsTakenAndStoredByTheInputItCameFrom) {
  struct Case {
    const char* what;
    int newest;  // the newest history entry's state
    bool poiInput;
  };
  for (const Case& c : {Case{"an address", 101, false}, Case{"a street", 103, false}, Case{"a POI", 105, false},
                        Case{"the start with POI input", 2, true}}) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    TestController& controller = In(c.newest);
    controller.SetPoiInput(c.poiInput);
    Script(2, 0);
    Status().destination.SetCity("Neubrandenburg");
    Status().destination.SetStreet("Marktplatz");
    controller.GotoState(13, true, false);
    controller.OnRouteRequestEvent(2, 0);
    EXPECT_EQ(controller.GetState(), 11);
    ASSERT_NE(controller.GetCurrentRecord(), nullptr);
    EXPECT_STREQ(controller.GetCurrentRecord()->GetStreet(), "Marktplatz");
  }
  // Without a selected request nothing happens.
  controller_.reset();
  TestController& controller = In(13);
  controller.SelectRequest(nullptr);
  controller.OnRouteRequestEvent(2, 0);
  EXPECT_EQ(controller.GetState(), 13);
  controller.OnRouteRequestEvent(3, 0);
  EXPECT_EQ(controller.GetState(), 13);
  // A result list goes to the list of the input it came from.
  controller.SelectRequest(request_);
  controller.GotoState(101, true, false);
  controller.OnRouteRequestEvent(3, 0);
  EXPECT_EQ(controller.GetState(), 10);
  const auto& calls = controller.GetRecordedCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "candidates to list model D"), calls.end());
}

// The search places an address it cannot find whole on what it did find: the town for a street
// the town does not have, the street for a house number it does not have. The summary then says
// what is missing and keeps the asked name; its Back leads to the address screen with what was
// found filled in (a found street is the one its Next takes), and from there on to where the
// address came from. Found whole, or asked without a street, nothing is said and Back goes back.
TEST_F(RouteControlTest, AnAddressFoundInPartSaysWhatIsMissingAndBackOffersTheAddressScreen) {
  struct Case {
    const char* what;
    const char* askedStreet;
    const char* askedNumber;
    const char* foundStreet;
    const char* foundNumber;
    const char* notice;
    int back;  // the state Back leads to from the summary
    const char* streetOnForm;
  };
  const Case cases[] = {
      {"a street the town does not have", "Zauberfl\xf6tenallee", "7", "", "", "Street not found: Zauberfl\xf6tenallee 7", 3, ""},
      {"the house number within the street, as contacts hold it", "Kiefernweg 999", "", "Kiefernweg", "",
       "House number not found: 999", 3, "Kiefernweg"},
      {"a house number the street does not have", "Kiefernweg", "999", "Kiefernweg", "", "House number not found: 999", 3,
       "Kiefernweg"},
      {"found whole", "Ponyweg", "21", "Ponyweg", "21", "", 6, nullptr},
      {"a house number written otherwise", "Ponyweg", "7a", "Ponyweg", "7 a", "", 6, nullptr},
      {"only a town asked", "", "", "", "", "", 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestController& controller = AskingFor("Neubrandenburg", c.askedStreet, c.askedNumber);
    controller.GetWorkingRecord().SetZip("17033");
    Script(2, 0);
    DestinationRecord& found = Status().destination;
    found.Clear();
    found.SetCity("Neubrandenburg");
    found.SetZip("17033");
    found.SetStreet(c.foundStreet);
    found.SetHouseNumber(c.foundNumber);
    found.latitude = 53.56;
    found.longitude = 13.26;
    found.geocodeType = 1;
    controller.GotoState(13, true, false);
    controller.OnRouteRequestEvent(2, 0);
    ASSERT_EQ(controller.GetState(), 11);
    const DestinationRecord* current = controller.GetCurrentRecord();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(controller.PartlyFoundNotice(current), c.notice);
    if (*c.notice != '\0') {
      EXPECT_STREQ(current->GetName(), "Anna Schulz");
      // Where the whole notice does not fit, its words without the name.
      EXPECT_EQ(controller.PartlyFoundNotice(current, true), std::string(c.notice, std::strchr(c.notice, ':')));
    }
    controller.Back();
    RunPosted();
    EXPECT_EQ(controller.GetState(), c.back);
    if (c.streetOnForm == nullptr) continue;
    FreeTargetController& input = controller.GetFreeInput();
    EXPECT_EQ(PoiController::Ansi(input.city), "Neubrandenburg");
    EXPECT_EQ(PoiController::Ansi(input.street), c.streetOnForm);
    EXPECT_EQ(PoiController::Ansi(input.houseNumber), "");
    EXPECT_NE(input.GetGeocodeType(), DestinationRecord::kNoCoordinates);
    controller.Back();
    RunPosted();
    EXPECT_EQ(controller.GetState(), 6) << "the address screen's Back leads to where the address came from";
  }
}

// The search lists several places for an address it cannot find whole (towns of that name, none
// with the street): the one taken from the list is summed up with what is missing, as a single
// find is. A candidate with the whole address says nothing.
TEST_F(RouteControlTest, ACandidateTakenFromTheListSaysWhatIsMissing) {
  struct Case {
    const char* what;
    const char* candidateStreet;
    const char* candidateNumber;
    const char* notice;
  };
  const Case cases[] = {
      {"towns without the street", "", "", "Street not found: Zauberfl\xf6tenallee 7"},
      {"the street without the number", "Zauberfl\xf6tenallee", "", "House number not found: 7"},
      {"the whole address in two towns", "Zauberfl\xf6tenallee", "7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestController& controller = AskingFor("Neustadt", "Zauberfl\xf6tenallee", "7");
    Script(3, 0);
    Status().destinations.RemoveAll();
    for (double latitude : {53.56, 52.41}) {
      DestinationRecord town = At(latitude, 13.26, "Neustadt");
      town.SetStreet(c.candidateStreet);
      town.SetHouseNumber(c.candidateNumber);
      Status().destinations.AddCopy(town);
    }
    controller.GotoState(13, true, false);
    controller.OnRouteRequestEvent(3, 0);
    ASSERT_EQ(controller.GetState(), 10);
    const std::string active = controller.GetActiveListModel();
    ASSERT_FALSE(active.empty());
    DestinationListModel& model = controller.GetListModel(active[0] - 'A');
    ASSERT_EQ(model.GetResults().GetCount(), 2);
    model.SetSelected(model.GetResults().GetAt(1));
    EXPECT_TRUE(controller.OnAction("59", nullptr));
    ASSERT_EQ(controller.GetState(), 11);
    const DestinationRecord* current = controller.GetCurrentRecord();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->latitude, 52.41);
    EXPECT_EQ(controller.PartlyFoundNotice(current), c.notice);
    if (*c.notice != '\0') {
      EXPECT_STREQ(current->GetName(), "Anna Schulz");
    }
  }
}

TEST_F(RouteControlTest, AFinishedRequestRecalculatesOnlyForARefusedTrafficCalculationOfModeOne) {
  struct Case {
    const char* what;
    int kind;
    int serviceRequestType;
    bool selected;
    int state;  // afterwards (from state 13, whose back step is the start)
  };
  const Case cases[] = {
      {"mode 1 of a traffic calculation: offline calculation", 2, 1, true, 27},
      {"mode 2 (the user's): back", 2, 2, true, 2},
      {"mode 3 (the timer's): back", 2, 3, true, 2},
      {"a destination list keeps an old type: back", 3, 1, true, 2},
      {"one destination: back", 1, 1, true, 2},
      {"no selected request: back", 2, 1, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    TestController& controller = In(2);
    controller.GotoState(13, true, false);
    if (!c.selected) controller.SelectRequest(nullptr);
    Script(4, 0);
    Status().kind = c.kind;
    Status().serviceRequestType = c.serviceRequestType;
    controller.OnRouteRequestEvent(4, 0);
    EXPECT_EQ(controller.GetState(), c.state);
    request_->Stop();
  }
}

TEST_F(RouteControlTest, FailuresRetryALostConnectionTwiceThenShowTheirText) {
  struct Case {
    const char* what;
    int result;
    std::vector<int> codes;  // event codes of the failures in turn
    int retries;             // the retry count afterwards
    int state;
    int text;
  };
  const Case cases[] = {
      {"result 2: two retries, then the text", 2, {0, 0, 0}, 2, 17, 2002},
      {"result 801: two retries, then the text", 801, {0, 0, 0}, 2, 17, 2801},
      {"a non-zero code does nothing", 2, {5}, 0, 13, 0},
      {"no route with this request, no alternative", 191, {0}, 0, 17, 2191},
      {"152 without an alternative", 152, {0}, 0, 17, 2152},
      {"211 without an alternative", 211, {0}, 0, 17, 2211},
      {"a service failure", 1, {0}, 0, 17, 2001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    TestController& controller = In(2);
    controller.GotoState(13, true, false);
    Script(5, 0);
    Status().resultCode = c.result;
    Status().kind = RouteRequestManager::kSingleDestination;
    for (int code : c.codes) controller.OnRouteRequestEvent(5, code);
    EXPECT_EQ(controller.GetRetryCount(), c.retries);
    EXPECT_EQ(controller.GetState(), c.state);
    if (c.text != 0) {
      EXPECT_EQ(controller.GetMessageTextId(), c.text);
    }
    int disconnects = 0;
    for (const std::string& call : connection.calls) disconnects += call == "disconnect 010";
    EXPECT_EQ(disconnects, c.retries);
  }
  // A failed recalculation of a traffic calculation asks (state 15).
  controller_.reset();
  TestController& controller = In(2);
  controller.GotoState(13, true, false);
  Script(5, 0);
  Status().resultCode = 232;
  Status().kind = RouteRequestManager::kServiceRequest;
  Status().serviceRequestType = 1;
  controller.OnRouteRequestEvent(5, 0);
  EXPECT_EQ(controller.GetState(), 15);
  EXPECT_EQ(controller.GetMessageTextId(), 2232);
}

TEST_F(RouteControlTest, AnAcceptedRouteEndsTheWaitingStatesOnly) {
  for (int state : {10, 12, 13, 17, 2, 11}) {
    SCOPED_TRACE(state);
    controller_.reset();
    TestController& controller = In(state);
    controller.OnRouteRequestEvent(6, 0);
    const bool accepted = state == 10 || state == 12 || state == 13 || state == 17;
    // State 19 accepts the calculation and returns to the start of the input.
    if (accepted) {
      EXPECT_EQ(controller.GetState(), 19);
    } else {
      EXPECT_EQ(controller.GetState(), state);
    }
  }
  // Idle in the waiting states: back to the start.
  controller_.reset();
  TestController& controller = In(12);
  controller.OnRouteRequestEvent(0, 0);
  EXPECT_EQ(controller.GetState(), 2);
}

TEST_F(RouteControlTest, SlotEventsWhileWaitingAskForAConnectionOrContinueOnceTheFixIsThere) {
  struct Case {
    const char* what;
    bool needsConnection;
    bool needsPosition;
    std::uint16_t gps;     // slot 2
    std::uint16_t comm;    // slot 4
    std::uint16_t link;    // slot 5
    int event;             // the slot of the event
    int connectAnswer;
    bool ensured;
    int state;             // afterwards
    int text;
    bool continued;        // the request left step 1
  };
  const Case cases[] = {
      {"slot 5 failed: 3000 with retry", true, false, 0, 1, 50, 5, 0, true, 21, 3000, false},
      {"waiting for a fix", false, true, 30, 1, 1, 2, 0, true, 12, 0, false},
      {"the fix is there: continue", false, true, 0, 1, 1, 2, 0, true, 12, 0, true},
      {"a connection cannot be started", true, false, 0, 0, 1, 4, 1, true, 21, 3002, false},
      {"a connection is refused", true, false, 0, 0, 1, 4, 2, true, 21, 3004, false},
      {"a connection that is not there afterwards", true, false, 0, 1, 1, 4, 0, false, 21, 3002, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controller_.reset();
    TestController& controller = In(2);
    connection.connectAnswer = c.connectAnswer;
    connection.ensured = c.ensured;
    controller.GotoState(12, true, false);
    // The request waits in step 1 for its go-ahead: no fix yet.
    table_.SetSlot(2, 30);
    DestinationList list;
    list.AddCopy(At(53.5575, 13.2615, "Neubrandenburg"));
    list.AddCopy(At(53.5627, 13.2786, "Neubrandenburg"));
    ASSERT_TRUE(request_->StartWithDestinations(list, RouteOptions(), true));
    ASSERT_EQ(Status().state, 1);
    ASSERT_EQ(Status().code, 1);
    // The request's own events first (they set the connection slots); the slots' events are
    // then handled one by one here.
    RunPosted();
    Status().confirmService = c.needsConnection ? 1 : 0;
    Status().confirmFirst = c.needsPosition ? 1 : 0;
    table_.SetSlot(2, c.gps);
    table_.SetSlot(4, c.comm);
    table_.SetSlot(5, c.link);
    controller.GotoState(12, false, false);
    controller.SelectRequest(request_);
    controller.OnStatusSlotEvent(c.event);
    EXPECT_EQ(controller.GetState(), c.state);
    if (c.text != 0) {
      EXPECT_EQ(controller.GetMessageTextId(), c.text);
    }
    if (c.text == 3000) {
      EXPECT_TRUE(controller.GetRetryAllowed());
    }
    EXPECT_EQ(Status().code != 1, c.continued);
    request_->Stop();
  }
}

TEST_F(RouteControlTest, ACalculationStartedWithDestinationsNeverAsksForAConnection) {
  TestController& controller = In(2);
  DestinationList list;
  list.AddCopy(At(53.5575, 13.2615, "Neubrandenburg"));
  list.AddCopy(At(53.5627, 13.2786, "Neubrandenburg"));
  ASSERT_TRUE(request_->StartWithDestinations(list, RouteOptions(), true));
  EXPECT_EQ(Status().confirmService, 0);
  EXPECT_EQ(Status().confirmFirst, 1) << "it waits for a position";
  controller.OnRouteRequestEvent(1, 1);
  EXPECT_EQ(controller.GetState(), 12);
  for (int slot : {0, 2, 4, 5}) controller.OnStatusSlotEvent(slot);
  EXPECT_EQ(controller.GetState(), 12);
  EXPECT_TRUE(std::find(connection.calls.begin(), connection.calls.end(), "connect") == connection.calls.end());
  request_->Stop();
}

// A request that refuses to start sends no status: the summary's Calculate then stood in state 27,
// whose next step does nothing, and no calculation ever came.
TEST_F(RouteControlTest, ARefusedCalculationLeavesTheSummaryWhoseCalculateTriesAgain) {
  TestController& controller = In(11);
  ASSERT_NE(controller.GetCurrentRecord(), nullptr);
  controller.GetCurrentRecord()->CopyAssign(At(53.5627, 13.2786, "Neubrandenburg"));
  RouteRequestManager* other = AddRequest(1);
  guidance_.activeRequest = other;
  EXPECT_TRUE(controller.OnAction("58", nullptr));
  EXPECT_EQ(controller.GetState(), 11);
  EXPECT_NE(Status().state, 1) << "the request did not start";
  guidance_.activeRequest = nullptr;
  EXPECT_TRUE(controller.OnAction("58", nullptr));
  EXPECT_EQ(controller.GetState(), 27);
  EXPECT_EQ(Status().state, 1) << "the calculation runs";
  request_->Stop();
}

TEST_F(RouteControlTest, TheTrafficTimerRunsWhileAGuidedRouteUsesTrafficAndWaitsNearTheCalculation) {
  TestController& controller = In(2);
  controller.GetRouteOptions().useTrafficInfo = true;
  controller.GetRouteOptions().trafficUpdateTime = 900;
  // A calculation with traffic sets the interval in use and asks the request (refused without an
  // online service: its status then drives the rest).
  controller.StartRouteCalculation(true);
  EXPECT_EQ(controller.GetTrafficTimerInterval(), 900 * 1000);
  EXPECT_EQ(Status().state, RouteRequestManager::kRefused);
  EXPECT_EQ(Status().serviceRequestType, 1);
  // A guided route: the snapshot's observer starts the timer.
  FollowRoute(request_);
  StatusUpdate();
  RunPosted();
  EXPECT_TRUE(controller.IsTrafficTimerRunning());
  // No guided route any more (the route cleared): stopped.
  EndRoute(false);
  StatusUpdate();
  RunPosted();
  EXPECT_FALSE(controller.IsTrafficTimerRunning());
  // Within 100 m of where the route was calculated the next update waits a minute.
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.latitude = 53.5575;
  fix.longitude = 13.2615;
  controller.OnPosition(fix);
  positions_.OnPosition(fix);
  Script(4, 0);
  Status().kind = RouteRequestManager::kSingleDestination;
  controller.GotoState(13, true, false);
  controller.OnRouteRequestEvent(4, 0);
  controller.OnTrafficUpdateTimer();
  EXPECT_EQ(controller.GetTrafficTimerInterval(), 60 * 1000);
}

TEST_F(RouteControlTest, ArrivalRemovesTheReachedStopOrEndsTheTour) {
  TestController& controller = Controller();
  // A tour of a start and three stops: arriving removes stop 1 only.
  controller.GetTourPlan().SetLastElement(At(53.55, 13.26, "A"));
  controller.GetTourPlan().AddEmptyElement();
  controller.GetTourPlan().SetLastElement(At(53.56, 13.27, "B"));
  controller.GetTourPlan().AddEmptyElement();
  controller.GetTourPlan().SetLastElement(At(53.57, 13.28, "C"));
  ASSERT_EQ(controller.GetTourPlan().GetLastIndex(), 3);
  ASSERT_TRUE(controller.SaveTourPlan());
  guidance_.destinationReached = 1;
  std::thread engine([&] {
    GuidanceChangeSet changes;
    controller.Update(&guidance_, &changes);
    controller.Update(&guidance_, &changes);  // reported once
  });
  engine.join();
  RunPosted();
  ASSERT_EQ(controller.GetTourPlan().GetLastIndex(), 2);
  EXPECT_STREQ(controller.GetTourPlan().GetElement(1)->GetCity(), "B");
  EXPECT_TRUE(std::filesystem::exists(PlanFile()));
  // The last stop: search-around mode, and the file goes.
  guidance_.destinationReached = 0;
  GuidanceChangeSet changes;
  controller.Update(&guidance_, &changes);
  controller.OnDestinationReached();
  controller.OnDestinationReached();
  EXPECT_EQ(controller.GetTourPlan().GetMode(), TourPlanModel::kModeSearchAround);
  EXPECT_FALSE(std::filesystem::exists(PlanFile()));
}

// A tour through two stop-overs as the guidance reports it: one update finishes the leg of each
// stop-over (its destination-reached flag stays clear), the last one the tour.
TEST_F(RouteControlTest, AReachedStopOverLeavesThePlanSoThatARestartGoesOnFromTheNextStop) {
  TestController& controller = Controller();
  TourPlanModel& plan = controller.GetTourPlan();
  plan.SetLastElement(At(53.55, 13.26, "A"));
  plan.AddEmptyElement();
  plan.SetLastElement(At(53.56, 13.27, "B"));
  plan.AddEmptyElement();
  plan.SetLastElement(At(53.57, 13.28, "C"));
  plan.SetMode(TourPlanModel::kModeTour);
  plan.SetCurrentIndex(1);
  ASSERT_TRUE(controller.SaveTourPlan());
  // The leg driven: the next one after each stop-over.
  int leg = 0;
  guidance_.legCount = 3;
  auto update = [&](std::uint8_t legFinished, std::uint8_t destinationReached, bool again) {
    if (again) --leg;
    guidance_.currentLeg = leg;
    if (legFinished != 0 && destinationReached == 0) ++leg;
    guidance_.legFinished = legFinished;
    guidance_.destinationReached = destinationReached;
    std::thread engine([&] {
      GuidanceChangeSet changes;
      controller.Update(&guidance_, &changes);
    });
    engine.join();
    RunPosted();
  };
  // What a program started now would find in the file and drive to.
  auto resumed = [&] {
    auto restarted = Make();
    EXPECT_TRUE(restarted->LoadTourPlan());
    TourPlanModel& loaded = restarted->GetTourPlan();
    DestinationList destinations;
    loaded.CopyDestinationsTo(destinations);
    std::string cities;
    for (int i = 0; i < destinations.GetCount(); ++i) cities += destinations.GetAt(i)->GetCity();
    const DestinationRecord* current = loaded.GetCurrentElement();
    return cities + "/" + (current != nullptr ? current->GetCity() : "-");
  };
  struct Step {
    const char* what;
    std::uint8_t legFinished, destinationReached;
    const char* after;  // the destinations left and the current element, as read back from the file
    bool again = false;  // the leg finished before is reported once more
  };
  const Step steps[] = {
      {"on the way to A", 0, 0, "ABC/A"},
      {"A reached", 1, 0, "BC/B"},
      {"A reported again before the route moved on", 1, 0, "BC/B", true},
      {"on the way to B", 0, 0, "BC/B"},
      {"still on the way to B", 0, 0, "BC/B"},
      {"B reached", 1, 0, "C/C"},
      {"on the way to C", 0, 0, "C/C"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    update(step.legFinished, step.destinationReached, step.again);
    EXPECT_EQ(resumed(), step.after);
  }
  EXPECT_EQ(plan.GetLastIndex(), 1);
  // The destination ends the tour, with the leg that finishes there.
  update(1, 1, false);
  EXPECT_EQ(plan.GetMode(), TourPlanModel::kModeSearchAround);
  EXPECT_FALSE(std::filesystem::exists(PlanFile()));
}

TEST_F(RouteControlTest, TheHomeDestinationGoesToTheOnlyRequestOrToTheStart) {
  TestController& controller = Controller();
  host_.texts.erase(8002);
  controller.StartHomeDestination();
  EXPECT_STREQ(controller.GetWorkingRecord().GetCity(), DestinationSC::kHomeCity);
  // One request: selected, and its calculation starts (the plan's last element is home).
  EXPECT_STREQ(controller.GetTourPlan().GetElement(controller.GetTourPlan().GetLastIndex())->GetCity(),
               DestinationSC::kHomeCity);
  EXPECT_TRUE(controller.GetHistory().empty() || controller.GetState() != 2);
  // Without requests: the start of the input.
  engine_.jobs.clear();
  controller_.reset();
  TestController& without = Controller();
  without.StartHomeDestination();
  EXPECT_EQ(without.GetState(), 2);
  EXPECT_EQ(without.GetSelectedRequest(), nullptr);
}

TEST_F(RouteControlTest, TheObserverForgetsTheEngineWhenTheSnapshotGoes) {
  TestController& controller = Controller();
  std::thread engine([&] { controller.Update(nullptr, nullptr); });
  engine.join();
  // Nothing of the engine is used afterwards: no requests, no snapshot to leave.
  EXPECT_FALSE(controller.RequestTrafficCalculation(2));
  controller.Deactivate();
  EXPECT_EQ(guidance_.CountListener(&controller), 1) << "the gone snapshot is not touched";
  // This test's snapshot stays: the controller leaves it by hand.
  guidance_.RemoveListener(&controller);
}

TEST_F(RouteControlTest, ARequestAcceptsThePoiTypeRangesOfItsOwnId) {
  struct Case {
    std::uint32_t lower, upper;
    bool accepted;
  };
  const std::uint32_t id = static_cast<std::uint32_t>(request_->GetId()) << 24;
  const Case cases[] = {
      {id | 1, id | 9, true},
      {id, id | 0xFFFFFF, true},
      {id | 1, (id + (1u << 24)) | 1, false},
      {0x01000001, id | 1, false},
      {0, 0, request_->GetId() == 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(request_->AcceptsPoiTypeRange(PoiTypeRange::Of(c.lower, c.upper)), c.accepted);
  }
}

}  // namespace

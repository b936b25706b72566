// The destination controller with a fake engine, a skin host that answers skin texts, settings
// in memory and a private device root: its start from the settings and the files,
// the workflow's transitions and history, the tour modes, the choice of route request and the
// start of a calculation, the commands, and the tour plan file that must survive a failed save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "destination/countries/CountryAliasTable.h"
#include "mapview/PoiCategoryTree.h"
#include "platform/tests/support/SaveFaults.h"
#include "support/DestinationControllerFixture.h"

namespace {

using namespace destination_test;

namespace fs = std::filesystem;

// Each row runs against a fresh controller, because the options are read while it is made. A row
// lists only the values it stores, so the other columns show the defaults: toll roads, ferries and
// traffic allowed, car, jam mode 0.
TEST_F(DestinationControllerTest, InitReadsTheRouteOptionsAndKeepsTheSpeedLimitSetting) {
  struct Case {
    const char* what;
    std::map<std::u16string, std::uint32_t> values;
    bool tollRoads, ferries, traffic, changed;
    std::int32_t naviMode, jamMode;
  };
  // OmitTollRoads works against its name: a stored 1 gives useTollRoads true, a 0 gives false, and
  // an absent value counts as allowed. DontUseFerries works as named, so 1 gives useFerries false.
  // The changed flag goes up for toll roads, ferries and the navigation mode, but not for traffic
  // or jam mode.
  const Case cases[] = {
      {"nothing stored", {}, true, true, true, false, RouteOptions::kCar, 0},
      {"OmitTollRoads 1 allows toll roads", {{u"OmitTollRoads", 1}}, true, true, true, false, RouteOptions::kCar, 0},
      {"OmitTollRoads 0 avoids them", {{u"OmitTollRoads", 0}}, false, true, true, true, RouteOptions::kCar, 0},
      {"ferries avoided", {{u"DontUseFerries", 1}}, true, false, true, true, RouteOptions::kCar, 0},
      {"traffic off does not count as a change", {{u"UseDynamicInfo", 0}}, true, true, false, false,
       RouteOptions::kCar, 0},
      {"bicycle", {{u"NaviMode", 2}}, true, true, true, true, RouteOptions::kBicycle, 0},
      {"jam mode does not count as a change", {{u"DynamicMode", 2}}, true, true, true, false, RouteOptions::kCar, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The store outlives the controllers made in the loop, so a key left from one row would change
    // the result of the next.
    settings_.dwords.clear();
    for (const auto& [name, value] : c.values) settings_.dwords[ControllerSettings::Key(u"RouteOptions", name)] = value;
    auto controller = Make();
    const RouteOptions& options = controller->GetRouteOptions();
    EXPECT_EQ(options.useTollRoads, c.tollRoads);
    EXPECT_EQ(options.useFerries, c.ferries);
    EXPECT_EQ(options.useTrafficInfo, c.traffic);
    EXPECT_EQ(options.changed, c.changed);
    EXPECT_EQ(options.naviMode, c.naviMode);
    EXPECT_EQ(options.trafficJamAvoidanceMode, c.jamMode);
  }

  const std::u16string speedLimit = ControllerSettings::Key(u"CommonSettings", u"SpeedLimit");
  settings_.dwords.clear();
  // The controller itself is not needed here: making it must already have put the default of 3
  // into the store.
  Make();
  EXPECT_EQ(settings_.dwords[speedLimit], 3u) << "written when absent";
  settings_.dwords[speedLimit] = 1;
  Make();
  EXPECT_EQ(settings_.dwords[speedLimit], 1u) << "kept when present";
}

TEST_F(DestinationControllerTest, StartContinuesOnlyAStoredPlanThatParsedAndLeadsSomewhere) {
  AddRequest(1);
  WriteGoodPlan();
  const std::string good = ReadFile(PlanFile());
  // The inner find locates the first element and the outer one the second, so the text is cut just
  // before the second element. The closing tags are then put back, which leaves a well-formed plan
  // with a start and no destination. The search text ends in ">", so it does not match the
  // enclosing "<TourPlanElements>" tag.
  const std::string startOnly = good.substr(0, good.find("<TourPlanElement>", good.find("<TourPlanElement>") + 1)) +
                                "</TourPlanElements>\n</TourPlanModel>\n";
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool autoContinue;
    int state, menu, area;
    bool continued;
  };
  // The good plan appears twice, and only autoContinue decides whether it rests in state 20 or
  // goes on to 27. Rejected plans must end exactly like a missing file, in state 2 with area 28.
  // The value -1 stands for a menu or area that has not been set yet.
  const Case cases[] = {
      {"no file", std::nullopt, false, 2, 2, 28, false},
      {"a good plan", good, false, 20, 7, 24, false},
      // Nothing was shown yet, and the continuing calculation shows its own screen.
      {"a good plan with text 800", good, true, 27, -1, -1, true},
      {"a damaged plan", good.substr(0, good.size() / 2), false, 2, 2, 28, false},
      {"a plan with only its start", startOnly, false, 2, 2, 28, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the previous row has to go, or the row without a file would read it.
    fs::remove(PlanFile());
    if (c.file) std::ofstream(PlanFile(), std::ios::binary) << *c.file;
    autoContinue_ = c.autoContinue;
    auto controller = Make();
    // Calls recorded while the controller was made are dropped, so an "action 77" found below
    // comes from Start.
    controller->ClearRecordedCalls();
    controller->Start();
    EXPECT_EQ(controller->GetState(), c.state);
    EXPECT_EQ(controller->GetMenuType(), c.menu);
    EXPECT_EQ(controller->GetAreaType(), c.area);
    const auto& calls = controller->GetRecordedCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "action 77") != calls.end(), c.continued);
    // In both rows that use the plan, the current record must already hold the plan's destination.
    if (c.state == 20 || c.continued) {
      ASSERT_NE(controller->GetCurrentRecord(), nullptr);
      EXPECT_STREQ(controller->GetCurrentRecord()->GetCity(), "Neubrandenburg");
    }
  }
}

// Start looks for the target file, takes the destination into a single-destination plan and moves
// to state 28. With one coordinate missing it does not enter that state.
TEST_F(DestinationControllerTest, ExternalDestinationIsTakenOnlyWithBothCoordinates) {
  AddRequest(1);
  const fs::path target = Host("My Documents/target.kna");
  fs::create_directories(target.parent_path());
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool taken;
    bool fileGone;
  };
  // The file is expected to be gone in each row, also when its content was refused. An incomplete
  // file is thus used up by one start and not tried again at the next.
  const Case cases[] = {
      {"a full destination", "Name:Marktplatz\r\nOrt:Neubrandenburg\r\nB:53.5575\r\nLae:13.2615\r\n", true, true},
      {"no longitude", "Name:Marktplatz\r\nB:53.5575\r\n", false, true},
      {"no file", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.file) std::ofstream(target, std::ios::binary) << *c.file;
    auto controller = Make();
    controller->Start();
    EXPECT_EQ(controller->GetState() == 28, c.taken);
    EXPECT_EQ(!fs::exists(target), c.fileGone);
    if (c.taken) {
      EXPECT_EQ(controller->GetMenuType(), 7);
      EXPECT_EQ(controller->GetAreaType(), 35);
      EXPECT_EQ(controller->GetTourPlan().GetMode(), TourPlanModel::kModeSingle);
      // The external destination goes into the last plan element, the place of the destination,
      // while the current record below holds the same place for the screen.
      const DestinationRecord* last = controller->GetTourPlan().GetElement(controller->GetTourPlan().GetLastIndex());
      EXPECT_DOUBLE_EQ(last->latitude, 53.5575);
      EXPECT_EQ(last->origin, 7);
      ASSERT_NE(controller->GetCurrentRecord(), nullptr);
      EXPECT_STREQ(controller->GetCurrentRecord()->GetCity(), "Neubrandenburg");
      // With an empty history, a back step from state 28 leads to the start and not to a state the
      // user never saw.
      EXPECT_TRUE(controller->GetHistory().empty());
    }
  }
}

// A file with only a name and coordinates after a full address: the second destination carries
// nothing of the first one's address, neither on the screen nor in the tour plan.
TEST_F(DestinationControllerTest, SecondExternalDestinationKeepsNothingOfTheFirst) {
  AddRequest(1);
  const fs::path target = Host("My Documents/target.kna");
  fs::create_directories(target.parent_path());
  auto controller = Make();
  std::ofstream(target, std::ios::binary) << "Name:Rathaus\r\nStrasse:Friedrich-Engels-Ring\r\nHausnr:53\r\n"
                                             "PLZ:17033\r\nOrt:Neubrandenburg\r\nB:53.5575\r\nLae:13.2615\r\n";
  ASSERT_TRUE(controller->TakeExternalDestination());
  ASSERT_NE(controller->GetCurrentRecord(), nullptr);
  ASSERT_STREQ(controller->GetCurrentRecord()->GetStreet(), "Friedrich-Engels-Ring");

  // The same controller takes the second file, since only its own records could carry over the
  // first address. Opening for output truncates, so nothing of the first text stays in the file
  // either.
  std::ofstream(target, std::ios::binary) << "Name:Tollensesee\r\nB:53.5100\r\nLae:13.2300\r\n";
  ASSERT_TRUE(controller->TakeExternalDestination());
  const DestinationRecord* last = controller->GetTourPlan().GetElement(controller->GetTourPlan().GetLastIndex());
  // The cast gives both list entries the same type. GetCurrentRecord returns a pointer to a
  // non-const record, and a braced list of mixed pointer types would not compile.
  for (const DestinationRecord* record : {static_cast<const DestinationRecord*>(controller->GetCurrentRecord()), last}) {
    EXPECT_STREQ(record->GetName(), "Tollensesee");
    EXPECT_STREQ(record->GetStreet(), "");
    EXPECT_STREQ(record->GetHouseNumber(), "");
    EXPECT_STREQ(record->GetZip(), "");
    EXPECT_STREQ(record->GetCity(), "");
    EXPECT_DOUBLE_EQ(record->latitude, 53.51);
    EXPECT_DOUBLE_EQ(record->longitude, 13.23);
  }
}

// A save goes to tourplan.xml.new first and reaches the real name only when complete. The test
// makes each write fail in turn and expects the old plan to stay byte for byte.
TEST_F(DestinationControllerTest, FailedSaveKeepsTheOldPlanAndALeftoverIsNeverRead) {
  WriteGoodPlan();
  const std::string old = ReadFile(PlanFile());
  auto controller = Make();
  controller->GetTourPlan().SetLastElement(At(53.6, 13.3, "Burg Stargard"));
  ASSERT_TRUE(controller->SaveTourPlan());
  // This successful save measures how many writes a whole plan takes; the loop below uses the
  // number to hit each of them once.
  const int writes = controller->lastWrites;
  const std::string changed = ReadFile(PlanFile());
  // If both texts were equal, the comparisons with the old plan would prove nothing. More than one
  // write is required so that a failure after a partly written file is covered too.
  ASSERT_NE(changed, old);
  ASSERT_GT(writes, 1);
  // The old plan is written back directly, past the controller, so the failing saves have a known
  // file to preserve.
  std::ofstream(PlanFile(), std::ios::binary | std::ios::trunc) << old;

  // The plan in memory now differs from the file, so a save that got through in spite of its
  // failure would show up in the comparison.
  controller->GetTourPlan().SetLastElement(At(53.7, 13.4, "Neustrelitz"));
  for (int failAt = 0; failAt < writes; ++failAt) {
    SCOPED_TRACE(failAt);
    controller->failAt = failAt;
    EXPECT_FALSE(controller->SaveTourPlan());
    EXPECT_EQ(ReadFile(PlanFile()), old);
    // A failed save also has to clear away its unfinished new file.
    EXPECT_FALSE(fs::exists(Host("Settings/tourplan.xml.new")));
  }

  // A save cut off before its last step leaves the new file beside the old one: it is not read,
  // and deleting the plan takes it along.
  std::ofstream(Host("Settings/tourplan.xml.new"), std::ios::binary) << "<TourPlanModel>";
  // A second controller holds no plan from the saves above and no failure setting, so what it
  // reports was read from the file.
  auto reader = Make();
  EXPECT_TRUE(reader->LoadTourPlan());
  EXPECT_STREQ(reader->GetTourPlan().GetElement(reader->GetTourPlan().GetLastIndex())->GetCity(), "Neubrandenburg");
  EXPECT_TRUE(reader->DeleteTourPlan());
  EXPECT_FALSE(fs::exists(PlanFile()));
  EXPECT_FALSE(fs::exists(Host("Settings/tourplan.xml.new")));
  // With both files deleted, loading reports failure instead of an empty plan.
  EXPECT_FALSE(reader->LoadTourPlan());
}

// Here the faults come from the shared save helpers and not from the controller's own failAt
// counter. After a fault or a kill, the file must hold either the complete old text or the
// complete new one.
TEST_F(DestinationControllerTest, EveryFaultAndKillDuringASaveKeepsTheOldOrTheNewPlan) {
  WriteGoodPlan();
  const std::string old = ReadFile(PlanFile());
  auto controller = Make();
  savefaults::SaveSubject subject;
  // Each round needs the same start: the old plan on disk and a different one in memory. Without
  // restoring the file, a round after a successful save would compare the new plan with itself.
  subject.restore = [&] {
    std::ofstream(PlanFile(), std::ios::binary | std::ios::trunc) << old;
    controller->GetTourPlan().SetLastElement(At(53.7, 13.4, "Neustrelitz"));
  };
  subject.save = [&] { return controller->SaveTourPlan(); };
  // A vanished file is reported with its own marker, so losing the plan cannot be mistaken for the
  // old or the new content.
  subject.read = [&] { return fs::exists(PlanFile()) ? ReadFile(PlanFile()) : savefaults::kMissing; };
  savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
}

// Each row enters one state from state 2 with a new controller, so no menu, area or overlay of an
// earlier row can remain. States 7 and 27 are not in the table: without a request they move on to
// state 2, and the check of the state would not hold.
TEST_F(DestinationControllerTest, EveryStateShowsItsMenuAndArea) {
  struct Case {
    int state;
    int menu, area;
    bool overlay;
  };
  // From state 2 in single-destination mode, without a selected request.
  const Case cases[] = {
      {0, 7, 34, false},   {1, 2, 10, false},   {3, 3, 11, false},   {4, 3, 25, false},  {5, 5, 26, false},
      {6, 3, 12, false},   {9, 3, 18, true},    {10, 3, 15, false},  {11, 2, 17, false}, {12, 3, 14, false},
      {13, 3, 14, false},  {14, 9, 20, false},  {15, 3, 21, true},   {16, 9, 20, false}, {17, 6, 22, true},
      {19, 2, 28, false},  {20, 7, 24, true},   {21, 6, 22, true},   {22, 7, 27, false}, {23, 3, 29, false},
      {24, 3, 30, false},  {25, 3, 31, false},  {26, 3, 11, false},  {28, 7, 35, true},  {100, 3, 37, false},
      {101, 3, 36, false}, {102, 3, 38, false}, {103, 3, 40, false}, {104, 3, 41, false}, {105, 3, 42, false},
      {108, 3, 43, false}, {109, 3, 43, false}, {112, 3, 39, false},
      // States without entry keep what was shown.
      {29, 3, 28, false},  {111, 3, 28, false}, {113, 3, 28, false}, {114, 3, 28, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    // SetTourMode has already led to state 2, and a transition to the current state does not enter
    // it again. The detour through 3 makes the controller really enter 2 and show the country
    // screen.
    controller->GotoState(3, false, false);
    controller->GotoState(2, false, false);
    ASSERT_EQ(controller->GetAreaType(), 28) << "the country screen, the start of a single destination";
    controller->GotoState(c.state, true, false);
    EXPECT_EQ(controller->GetState(), c.state);
    EXPECT_EQ(controller->GetMenuType(), c.menu);
    EXPECT_EQ(controller->GetAreaType(), c.area);
    // An overlay is recognised by priority 3. The comparison works in both directions, so a state
    // that should have none fails when it gets one.
    EXPECT_EQ(controller->GetOverlayInfo().priority == 3, c.overlay);
  }
}

// The second argument of GotoState decides whether the state being left is recorded. Back takes
// the newest entry, goes to its state and selects the request stored with it.
TEST_F(DestinationControllerTest, HistoryRecordsTheStatesTheBackStepReturnsTo) {
  RouteRequestManager* request = AddRequest(1);
  auto controller = Make();
  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  controller->Back();
  EXPECT_EQ(controller->GetState(), 2) << "an empty history goes to the start";

  controller->GotoState(3, true, false);    // 2 is recorded
  controller->SelectRequest(request);
  controller->GotoState(101, true, false);  // 3 with the request
  controller->GotoState(12, true, false);   // 101
  controller->GotoState(13, true, false);   // 12 is never recorded
  ASSERT_EQ(controller->GetHistory().size(), 3u);
  // An entry packs the request id into the bits from 16 upwards and the state into the lower 16,
  // with the newest entry first. The value 255 in place of an id means that no request was
  // selected: the oldest entry is 255 * 65536 + 2 = 16711682.
  EXPECT_EQ(controller->GetHistory()[0], (static_cast<std::uint32_t>(request->GetId()) << 16) | 101u);
  EXPECT_EQ(controller->GetHistory()[2], (255u << 16) | 2u);
  // With false, state 13 is not recorded, so 101 stays the newest entry and is what the next Back
  // finds.
  controller->GotoState(4, false, false);
  controller->Back();
  EXPECT_EQ(controller->GetState(), 101);
  EXPECT_EQ(controller->GetSelectedRequest(), request) << "the entry's request is selected again";
  controller->Back();
  EXPECT_EQ(controller->GetState(), 3);
  controller->Back();
  EXPECT_EQ(controller->GetState(), 2);
  EXPECT_TRUE(controller->GetHistory().empty());

  // A transition to the current state runs only the leave hook.
  controller->GotoState(2, true, false);
  // Recording was asked for, yet nothing was added: a state that leads to itself must not make the
  // back step stand still.
  EXPECT_TRUE(controller->GetHistory().empty());
}

// The three skin texts give the order of the input states, 101, 102, 103, and the lookup walks
// along it.
TEST_F(DestinationControllerTest, NextInputStateFollowsTheSkinsOrder) {
  host_.texts = {{8050, "101"}, {8051, "102"}, {8052, "103"}};
  auto controller = Make();
  struct Case {
    int state, field, next;
  };
  // State 100 counts like 101, so both lead to 102. The last state, 103, returns itself, as does a
  // state outside the order such as 55. From the result list, state 10, the input field decides:
  // field 2 goes on to 103, field 4 to 102, and field 0 stays.
  const Case cases[] = {
      {101, 0, 102}, {100, 0, 102}, {102, 0, 103}, {103, 0, 103},
      {10, 2, 103},  {10, 4, 102},  {10, 0, 10},   {55, 2, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    controller->SetInputField(c.field);
    EXPECT_EQ(controller->NextInputState(c.state), c.next);
  }
}

TEST_F(DestinationControllerTest, TourModesAndRestartingTheWorkflow) {
  positions_.SetRouteSimulation(nullptr);
  auto controller = Make();
  // Without a chosen mode, a new controller searches around and rests in state 2.
  EXPECT_EQ(controller->GetTourPlan().GetMode(), TourPlanModel::kModeSearchAround);
  EXPECT_EQ(controller->GetState(), 2);

  controller->SetTourMode(TourPlanModel::kModeTour, false);
  EXPECT_EQ(controller->GetState(), 1);
  EXPECT_TRUE(controller->GetKeepSimulationFlag());
  EXPECT_EQ(controller->GetMenuType(), 2);
  EXPECT_EQ(controller->GetAreaType(), 10);

  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  EXPECT_EQ(controller->GetState(), 2);
  // The second argument true resets the plan to two elements: index 0 for the start and index 1
  // for the destination.
  EXPECT_EQ(controller->GetTourPlan().GetLastIndex(), 1);
  EXPECT_TRUE(controller->GetTourPlan().IsDummy(0)) << "the reset plan starts at the vehicle";

  // A restart of a single destination shows the country screen, a tour's its list; a calculation
  // accepted rests on the start of its mode.
  struct Case {
    const char* what;
    std::int32_t mode;
    int state;
    int after;
    int area;
  };
  // States 13 and 19 are left alone, since a running or just accepted calculation must not be
  // thrown away by a restart. From the other states, a tour returns to 1 and the two other modes
  // return to 2. In state 19 the area still follows the mode: 10 for a tour, 28 otherwise.
  const Case cases[] = {
      {"single destination, in a list", TourPlanModel::kModeSingle, 4, 2, 28},
      {"single destination, resting", TourPlanModel::kModeSingle, 2, 2, 28},
      {"accepted, single destination", TourPlanModel::kModeSingle, 19, 19, 28},
      {"tour", TourPlanModel::kModeTour, 3, 1, 10},
      {"tour, resting", TourPlanModel::kModeTour, 1, 1, 10},
      {"accepted, tour", TourPlanModel::kModeTour, 19, 19, 10},
      {"calculating", TourPlanModel::kModeSingle, 13, 13, 14},
      {"accepted", TourPlanModel::kModeSearchAround, 19, 19, 28},
      {"search around in a list", TourPlanModel::kModeSearchAround, 5, 2, 28},
      {"search around at the start", TourPlanModel::kModeSearchAround, 2, 2, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode is set on the plan itself, because SetTourMode would change the state as well and
    // hide what the restart does.
    controller->GetTourPlan().SetMode(c.mode);
    controller->GotoState(c.state, false, false);
    controller->RestartWorkflowIfIdle();
    EXPECT_EQ(controller->GetState(), c.after);
    EXPECT_EQ(controller->GetAreaType(), c.area);
  }
  // A tour's start or stop is typed on the address screen.
  controller->GetTourPlan().SetMode(TourPlanModel::kModeTour);
  // Only a real entry into state 2 chooses its screen, hence the step through 3. The same state
  // shows area 28 for a single destination and area 11 for a tour.
  controller->GotoState(3, false, false);
  controller->GotoState(2, false, false);
  EXPECT_EQ(controller->GetAreaType(), 11);

  // Syncing tells the voice input the plan's mode.
  for (std::int32_t mode : {TourPlanModel::kModeTour, TourPlanModel::kModeSearchAround, TourPlanModel::kModeSingle}) {
    SCOPED_TRACE(mode);
    controller->GetTourPlan().SetMode(mode);
    controller->SyncTourMode();
    EXPECT_EQ(controller->GetVoiceInput().GetTourMode(), mode);
  }
}

// A postcode or a city alone becomes the destination (state 113): the working record is built
// from the current one, and the result list no longer offers similar results; going back to the
// results from the results offers them again.
TEST_F(DestinationControllerTest, APostcodeOrACityAloneBecomesTheDestination) {
  const struct {
    int field;
    const char* zip;
    const char* city;
    const char* street;
  } cases[] = {
      {2, "17033", "Neubrandenburg", "Ringstrasse"},  // the postcode's first part, the street kept
      {4, "", "Neubrandenburg", ""},                  // the city only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The engine's jobs and the requests belong to the fixture and would pile up from row to row;
    // each row needs exactly one request.
    engine_.jobs.clear();
    requests_.clear();
    RouteRequestManager* request = AddRequest(1);
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    controller->GetFreeInput().street = String("Ringstrasse");
    controller->GetFreeInput().city = String("Neubrandenburg");
    controller->SelectRequest(request);
    DestinationRecord entry = At(53.5575, 13.2615, "Neubrandenburg");
    // Two postcodes joined by "x" stand in one field. The row with field 2 expects only the part
    // before the "x", so "17033x17034" becomes "17033"; the row with field 4 drops the postcode
    // completely.
    entry.SetZip("17033x17034");
    entry.SetStreet("Ringstrasse");
    controller->GetCurrentRecord()->CopyAssign(entry);
    controller->SetInputField(c.field);
    DestinationListModel& results = controller->GetListModel(1);
    // The flag is raised first, so the false expected below can only come from entering state 113.
    results.similarResults = true;
    controller->GotoState(113, false, false);
    const DestinationRecord& working = controller->GetWorkingRecord();
    EXPECT_STREQ(working.GetZip(), c.zip);
    EXPECT_STREQ(working.GetCity(), c.city);
    EXPECT_STREQ(working.GetStreet(), c.street);
    // The entry had a position, but a postcode or a city alone is a different destination, so the
    // working record must be marked as having no coordinates.
    EXPECT_EQ(working.geocodeType, DestinationRecord::kNoCoordinates);
    EXPECT_FALSE(results.similarResults);

    controller->SetPoiInput(false);
    controller->GotoState(10, false, false);
    // Both flags are lowered so that a raised one comes from the next transition. That one goes
    // from state 10 to 10 with the third argument true, the return to the results.
    controller->GetListModel(0).similarResults = false;
    controller->GetListModel(5).similarResults = false;
    controller->GotoState(10, false, true);
    const std::string active = controller->GetActiveListModel();
    ASSERT_FALSE(active.empty());
    // The active list is named by a letter that counts from 'A', so "A" is model 0 and "F" is
    // model 5.
    EXPECT_TRUE(controller->GetListModel(active[0] - 'A').similarResults) << active;
  }
}

// Accepting a calculation (state 19) with assisted input lets the free input keep the accepted
// destination as the input the next one starts from; it once only wrote a line to the trace.
TEST_F(DestinationControllerTest, AnAcceptedCalculationIsKeptAsTheFreeInput) {
  // The numeric fields get different values, 2, 7, 8 and 9, so a copy that mixed up two of them
  // would fail the checks.
  DestinationRecord accepted = At(53.5575, 13.2615, "Neubrandenburg");
  accepted.SetStreet("Hauptstrasse");
  accepted.SetZip("17033");
  accepted.SetHouseNumber("12");
  accepted.SetName("Tierpark");
  accepted.countryCode = 43;
  accepted.geocodeType = 2;
  accepted.slot = 7;
  accepted.cityClusterId = 8;
  accepted.cityAdminNumber = 9;
  const struct {
    const char* what;
    bool assisted;
    bool poi;
  } cases[] = {{"assisted address input", true, false}, {"assisted POI input", true, true}, {"standard input", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.jobs.clear();
    requests_.clear();
    RouteRequestManager* request = AddRequest(1);
    auto controller = Make();
    CountryAliasTable countries;
    FreeTargetController& input = controller->GetFreeInput();
    input.SetCountryAliasTable(&countries);
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    // The input starts with country 49 and the accepted record carries 43, so it is visible
    // whether the country was taken over. The street differs from the accepted one for the same
    // reason.
    input.countryName = countries.GetCountryName(49);
    input.street = String("Ringstrasse");
    controller->SetAssistedInput(c.assisted);
    controller->SetPoiInput(c.poi);
    // The request has to be selected before its current record is filled, because that is the
    // record state 19 takes the destination from.
    controller->SelectRequest(request);
    controller->GetCurrentRecord()->CopyAssign(accepted);
    controller->GotoState(19, false, false);
    // Accepting also ends the selection of the request.
    EXPECT_EQ(controller->GetSelectedRequest(), nullptr);

    const bool kept = c.assisted;
    auto text = [](const String& s) { return PoiController::Ansi(s); };
    // Address and POI input keep different parts. With an address the street is replaced; with a
    // POI the old "Ringstrasse" stays, and the name goes to the POI controller. City, postcode,
    // house number and position are taken in both, while standard input changes nothing.
    EXPECT_EQ(text(input.street), kept && !c.poi ? "Hauptstrasse" : "Ringstrasse");
    EXPECT_EQ(text(controller->GetPoiController().poiName), kept && c.poi ? "Tierpark" : "");
    EXPECT_EQ(input.poiNameMode, kept && c.poi);
    EXPECT_EQ(input.countryName.Compare(countries.GetCountryName(kept ? 43 : 49)), 0) << text(input.countryName);
    EXPECT_EQ(text(input.city), kept ? "Neubrandenburg" : "");
    EXPECT_EQ(text(input.postcode), kept ? "17033" : "");
    EXPECT_EQ(text(input.houseNumber), kept ? "12" : "");
    EXPECT_EQ(input.GetLatitude(), kept ? 53.5575 : 0.0);
    EXPECT_EQ(input.GetLongitude(), kept ? 13.2615 : 0.0);
    EXPECT_EQ(input.GetGeocodeType(), kept ? 2 : DestinationRecord::kNoCoordinates);
    EXPECT_EQ(input.GetSlot(), kept ? 7u : 0u);
    EXPECT_EQ(input.GetCityClusterId(), kept ? 8 : 0);
    EXPECT_EQ(input.GetCityAdminNr(), kept ? 9 : 0);
    // What the assisted address screen shows: the place, street and number of that destination.
    const bool shown = kept && !c.poi;
    EXPECT_EQ(text(input.assistedCity), shown ? "Neubrandenburg" : "");
    EXPECT_EQ(text(input.assistedStreet), shown ? "Hauptstrasse" : "");
    EXPECT_EQ(text(input.assistedHouseNumber), shown ? "12" : "");
  }
}

// Next on a POI search by name started from the map (state 2, no request selected) first makes
// sure of a request: the search then starts from its current record, the place it is looked for
// in. Only the step's line in the trace was written once, and the search kept an older record.
TEST_F(DestinationControllerTest, NextOnAPoiByNameSearchStartsFromTheRequestsRecord) {
  RouteRequestManager* request = AddRequest(1);
  auto controller = Make();
  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  controller->SelectRequest(request);
  DestinationRecord place = At(53.5575, 13.2615, "Neubrandenburg");
  place.slot = 7;
  controller->GetCurrentRecord()->CopyAssign(place);
  // The selection is dropped but the request keeps its filled record, which is how the search
  // finds it when it started from the map.
  controller->SelectRequest(nullptr);
  // A different city in the working record makes it visible that Next replaced it.
  controller->GetWorkingRecord().SetCity("Berlin");
  controller->GetFreeInput().poiNameMode = true;
  controller->SetChosenListSource(&controller->GetFreeTarget());
  EXPECT_TRUE(controller->Next());
  EXPECT_STREQ(controller->GetWorkingRecord().GetCity(), "Neubrandenburg");
  // The slot shows that more than the city's text comes over from the request's record.
  EXPECT_EQ(controller->GetWorkingRecord().slot, 7u);
}

TEST_F(DestinationControllerTest, ChoosingTheRouteRequest) {
  struct Case {
    const char* what;
    int requests;
    bool argument;
    int state;
    bool selected;
    bool action65;
  };
  // State 7 is a rest only when there is something to choose, with two requests. With one, the
  // destination goes straight to that request and the workflow continues in 11; with none, it
  // falls back to 2.
  const Case cases[] = {
      {"no request: through state 8 back to the start", 0, false, 2, false, false},
      {"one request takes the resolved destination", 1, false, 11, true, false},
      // Coming back into the choice with a single request steps back once more.
      {"one request with the argument steps back", 1, true, 2, false, true},
      {"two requests: the choice", 2, false, 7, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.jobs.clear();
    requests_.clear();
    for (int i = 0; i < c.requests; ++i) AddRequest(i + 1);
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    // The working record holds the resolved destination; with a single request it must arrive in
    // that request's current record.
    controller->GetWorkingRecord() = At(53.5575, 13.2615, "Neubrandenburg");
    controller->ClearRecordedCalls();
    controller->GotoState(7, true, c.argument);
    EXPECT_EQ(controller->GetState(), c.state);
    EXPECT_EQ(controller->GetSelectedRequest() != nullptr, c.selected);
    const auto& calls = controller->GetRecordedCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "action 65") != calls.end(), c.action65);
    if (c.selected) {
      EXPECT_STREQ(controller->GetCurrentRecord()->GetCity(), "Neubrandenburg");
    }
    if (c.requests == 2) {
      EXPECT_EQ(controller->GetAreaType(), 13);
    }
  }
}

TEST_F(DestinationControllerTest, CalculationRestartsTheSelectedPositionEquipment) {
  RouteRequestManager* request = AddRequest(1);
  FakeEquipment chosen, other;
  equipment_.Add(3, static_cast<EquipmentEntry*>(&other));
  equipment_.Add(5, static_cast<EquipmentEntry*>(&chosen));
  // The setting names the equipment by the number it was added under, so 5 selects the second
  // entry and the one under 3 must stay untouched.
  settings_.dwords[ControllerSettings::Key(u"PosEquipmentConfig", u"PosEquipment")] = 5;
  auto controller = Make();
  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  // The plan gets a start and a destination beforehand, so in the first attempt below only the
  // request is missing.
  controller->GetTourPlan().SetElementPosition(0, PositionRecord());
  controller->GetTourPlan().SetLastElement(At(53.5575, 13.2615, "Neubrandenburg"));

  // A calculation without a request must fall back to the start before it touches the position
  // equipment.
  controller->GotoState(27, true, false);
  EXPECT_EQ(controller->GetState(), 2) << "without a selected request";
  EXPECT_EQ(chosen.activations, 0);

  controller->SelectRequest(request);
  controller->GotoState(27, true, false);
  EXPECT_EQ(controller->GetProgressPhase(), 3);
  // This stops the test if no request became active, since the following checks concern the
  // calculation started for exactly this request.
  ASSERT_EQ(guidance_.activeRequest, request);
  EXPECT_EQ(guidance_.GetRouteRequestStatus(request->GetId())->confirmFirst, 1);
  EXPECT_EQ(chosen.activations, 1);
  EXPECT_EQ(other.activations, 0);
}

TEST_F(DestinationControllerTest, ActionsRunCommandsFirstAndNumbersAfterwards) {
  auto controller = Make();
  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  struct Case {
    const char* action;
    bool taken;
    const char* recorded;  // null: nothing
  };
  // The return value tells whether the action was recognised, not whether it did something:
  // "tourplanload" and "10262" are taken without a recorded call. In "58 x" the leading number
  // counts and the rest does not prevent it. "10262" and "10263" stand on either side of the
  // limit.
  const Case cases[] = {
      {"next", true, "action 59"},      // "next" in state 10 goes on to the result list's action
      {"58 x", true, "action 59"},      // so does the numeric next step
      {"tourplanload", true, nullptr},  // does nothing
      {"nextstep", false, nullptr},     // no command of that name, and no number
      {"", false, nullptr},
      {"10263", false, nullptr},        // a number that names no action
      {"10262", true, nullptr},         // taken, and nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // An action may leave state 10, so each row enters it again. The recorded calls are cleared
    // after that, or the transition's own calls would count as the action's.
    controller->GotoState(10, false, false);
    controller->ClearRecordedCalls();
    EXPECT_EQ(controller->OnAction(c.action, nullptr), c.taken);
    const auto& calls = controller->GetRecordedCalls();
    if (c.recorded == nullptr) {
      EXPECT_TRUE(calls.empty());
    } else {
      // The expected call is searched for, because one action may record further calls beside it.
      EXPECT_NE(std::find(calls.begin(), calls.end(), c.recorded), calls.end());
    }
  }
  // Asked directly, without the fallback to numbers, RunCommand must refuse the unknown name and
  // the empty one as well.
  EXPECT_FALSE(controller->RunCommand("nextstep", nullptr));
  EXPECT_FALSE(controller->RunCommand("", nullptr));
}

TEST_F(DestinationControllerTest, TheKeyboardAndTheNotifierReachTheController) {
  auto controller = Make();
  // The keyboard casts the sub-controller to its listener: a pointer to the whole controller
  // would land on another of its parts.
  auto* listener = static_cast<KeyboardTextListener*>(controller->GetSubController(0));
  ASSERT_EQ(listener, static_cast<KeyboardTextListener*>(controller.get()));
  controller->ClearRecordedCalls();
  listener->OnKeyboardText("Neubr");
  EXPECT_EQ(controller->GetRecordedCalls(), std::vector<std::string>{"keyboard text Neubr"});
  // A controller that runs for days keeps only the latest steps of its trace, in order.
  const std::size_t typed = 10 * DestinationSC::kTracedCalls + 3;
  for (std::size_t k = 0; k < typed; ++k) listener->OnKeyboardText(std::to_string(k).c_str());
  const auto& calls = controller->GetRecordedCalls();
  ASSERT_EQ(calls.size(), DestinationSC::kTracedCalls);
  EXPECT_EQ(calls.front(), "keyboard text " + std::to_string(typed - DestinationSC::kTracedCalls));
  EXPECT_EQ(calls.back(), "keyboard text " + std::to_string(typed - 1));

  // The controller is registered once with its notifier. Deactivate must take that entry out
  // again, or the notifier would keep a listener that is no longer active.
  EXPECT_EQ(controller->GetNotifier()->GetCount(), 1u);
  controller->GetNotifier()->Notify(0, static_cast<std::uintptr_t>(-1), 0);
  controller->Deactivate();
  EXPECT_EQ(controller->GetNotifier()->GetCount(), 0u);
}

}  // namespace

TEST_F(DestinationControllerTest, ThePoiStatesSetThePoiModeAndTheStartChoiceLeadsOn) {
  struct Case {
    int startChoice;
    int next;
    int mode;
  };
  // Only the choices 1 and 2 lead to a search, to state 24 with mode 1 and to state 25 with mode
  // 2. Any other choice in the table returns to state 2 and leaves the mode at 0.
  const Case cases[] = {{1, 24, 1}, {2, 25, 2}, {0, 2, 0}, {3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startChoice);
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    controller->GotoState(23, true, false);
    // Entering the start screen must leave the mode at 0, so a mode seen after Next comes from the
    // choice.
    EXPECT_EQ(controller->GetPoiController().requestedMode, 0);
    controller->GetPoiController().startChoice = c.startChoice;
    EXPECT_TRUE(controller->Next());
    EXPECT_EQ(controller->GetState(), c.next);
    EXPECT_EQ(controller->GetPoiController().requestedMode, c.mode);
  }
}

// "Next" on the nearby search hands the request the POI controller's search around the vehicle
// with the chosen radius, not an empty address that finds nothing.
TEST_F(DestinationControllerTest, NextOnTheNearbySearchAsksTheRequestForPoisAroundTheVehicle) {
  RouteRequestManager* request = AddRequest(1);
  auto controller = Make();
  controller->SetTourMode(TourPlanModel::kModeSingle, true);
  controller->GotoState(23, true, false);
  controller->GetPoiController().startChoice = PoiInputState::kAround;
  ASSERT_TRUE(controller->Next());
  ASSERT_EQ(controller->GetState(), 25);
  // Area 31 is the one that state 25 shows. The radius is set after the area is created, so the
  // second Next works with this 10 whatever creating the form did to the value.
  SkinForm* form = controller->CreateArea(31, AreaRect{0, 479, 0, 167});
  controller->GetPoiController().radius = 10;
  ASSERT_TRUE(controller->Next());
  EXPECT_EQ(controller->GetWorkingRecord().poiSearchType, DestinationRecord::kSearchNearVehicle);
  EXPECT_EQ(controller->GetWorkingRecord().poiDistance, 10);
  EXPECT_EQ(controller->GetSelectedRequest(), request);
  // The working record alone would not prove that the request was asked, so the search type is
  // checked again in the destination that guidance holds for it.
  const RouteRequestStatus* status = guidance_.GetRouteRequestStatus(request->GetId());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->destination.poiSearchType, DestinationRecord::kSearchNearVehicle);
  // The form was created by hand and has to be given back the same way.
  controller->DestroyArea(31, form);
}

TEST_F(DestinationControllerTest, ThePoiActionsSkipTheStartScreenOnlyForASingleSearch) {
  struct Case {
    const char* what;
    const char* action;
    std::vector<std::int32_t> tops;  // empty: no POI categories at all
    int state;
  };
  // Action 305 opens the start screen, state 23, when both searches or no categories exist, and
  // skips it when a single known search is left: top 1 leads to 24, top 2 to 25. A single top of
  // another kind, here 7, leads nowhere and the state stays 2. Actions 310 and 311 go straight to
  // their search even when both exist.
  const Case cases[] = {
      {"no categories", "305", {}, 23},
      {"both searches", "305", {1, 2}, 23},
      {"only by name", "305", {1}, 24},
      {"only nearby", "305", {2}, 25},
      {"a single search of another kind", "305", {7}, 2},
      {"by name", "310", {1, 2}, 24},
      {"nearby", "311", {1, 2}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoiCategoryTree tree;
    // RootOf is called for its effect of putting the category into the tree; the result is not
    // needed. The tree is declared before the controller and so outlives it, which matters because
    // the controller is given its address.
    for (std::int32_t top : c.tops) tree.RootOf(top);
    auto controller = Make();
    controller->SetTourMode(TourPlanModel::kModeSingle, true);
    // An empty list passes null and not an empty tree, to cover the case without any
    // configuration.
    controller->GetPoiController().SetPoiConfiguration(c.tops.empty() ? nullptr : &tree);
    controller->GotoState(2, false, false);
    EXPECT_TRUE(controller->OnAction(c.action, nullptr));
    EXPECT_EQ(controller->GetState(), c.state);
  }
}

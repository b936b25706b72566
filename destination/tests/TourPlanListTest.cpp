// The tour plan list on the default skin at 320 x 240: the start as "your position" while it is a
// placeholder, the final destination numbered 16, the start button only for a plan of
// destinations, and the moves and deletions that the tour commands ask for, with their edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/PositionManager.h"
#include "destination/tourplan/TourPlanList.h"
#include "destination/tourplan/TourPlanModel.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Text.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The coordinates together with geocodeType 1 are what make the plan count this stop as a
// destination. A record with only a city, like the unplaced one in the first test, is dropped when
// the screen loads. An empty house number leaves no gap in the row: "1. Marktplatz,
// Neubrandenburg".
DestinationRecord TourPlanStop(const char* street, const char* houseNumber, double latitude, double longitude) {
  DestinationRecord record;
  record.SetCity("Neubrandenburg");
  record.SetStreet(street);
  record.SetHouseNumber(houseNumber);
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  return record;
}

class TourPlanListTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    // An ASSERT that fails inside UseDefaultSkin only returns from that function, so the failure
    // has to be asked for here before a host is built on the skin.
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    MakePlan();
  }
  // The vehicle's position, the market place, the station and Greifstrasse 12.
  void MakePlan() {
    // Starting from an empty plan lets a test call this again after its operations have changed
    // the order. AddEmptyElement appends a place and SetElementAt overwrites one, so the three
    // places are made first and the stops then land at the fixed indices 1 to 3, behind the start
    // at 0.
    plan_.RemoveAllElements();
    plan_.SetMode(TourPlanModel::kModeTour);
    plan_.AddPositionElement(PositionRecord());
    plan_.SetAsPosition(0);
    plan_.AddEmptyElement();
    plan_.AddEmptyElement();
    plan_.AddEmptyElement();
    plan_.SetElementAt(1, TourPlanStop("Marktplatz", "", 53.5575, 13.2615));
    // The literal is split after \xdf because a hex escape takes in each hex digit that follows,
    // and the "e" is one.
    plan_.SetElementAt(2, TourPlanStop("Bahnhofstra\xdf" "e", "", 53.5627, 13.2786));
    plan_.SetElementAt(3, TourPlanStop("Greifstra\xdf" "e", "12", 53.5638, 13.2626));
  }
  void TearDown() override {
    // The form is closed while the host of the base fixture still stands; the module path is reset
    // last because it outlives the test.
    Close();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }
  // Opens the screen anew over the current plan_. Loading is what removes stops that are no
  // destinations, so a test that changes the plan calls this again to see the effect.
  void Show() {
    Close();
    list_ = std::make_unique<TourPlanList>(plan_, &positions_);
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    ASSERT_TRUE(host_->OpenForm(TourPlanList::kFormName, list_.get(), &rect, list_.get(), nullptr, nullptr, 1));
    // Opening leaves work in the queue; the list is asked for only once that has run.
    RunQueued();
    ASSERT_NE(list_->GetList(), nullptr);
  }
  void Close() {
    if (list_ != nullptr) {
      // The host was given the raw pointer, so the form goes before the list it points to. With
      // nothing shown this does nothing, which lets Show and TearDown both call it.
      host_->CloseForm(TourPlanList::kFormName, 0);
      list_.reset();
    }
  }
  // Reads the order from the model rather than from the rows, so that a move or deletion is seen
  // to have reached the plan itself. The start counts as "position" only while it is a
  // placeholder.
  std::vector<std::string> Streets() {
    std::vector<std::string> streets;
    for (int i = 0; i <= plan_.GetLastIndex(); ++i) {
      streets.push_back(plan_.IsDummy(i) ? "position" : plan_.GetElement(i)->GetStreet());
    }
    return streets;
  }

  // The list works on plan_ directly and is declared after it, so it can never outlive the plan.
  TourPlanModel plan_;
  PositionManager positions_;
  std::unique_ptr<TourPlanList> list_;
};

TEST_F(TourPlanListTest, TheStartIsThePositionAndTheLastStopIsSixteen) {
  Show();
  std::vector<std::string> rows;
  for (int i = 0; i < list_->GetEntryCount(); ++i) rows.push_back(list_->EntryText(i));
  // The number is the index except in the last row: index 3 shows as 16. The start has "0#" as a
  // placeholder and "0." once it is a real destination.
  EXPECT_EQ(rows, (std::vector<std::string>{"0#Your position", "1. Marktplatz, Neubrandenburg",
                                            "2. Bahnhofstra\xdf" "e, Neubrandenburg",
                                            "16. Greifstra\xdf" "e 12, Neubrandenburg"}));
  ASSERT_NE(list_->GetStartButton(), nullptr);
  EXPECT_TRUE(list_->GetStartButton()->IsVisible()) << "every stop is a destination";

  const fs::path kept = BesideTestProgram("tour-plan-list");
  fs::create_directories(kept);
  const std::string picture = "tour-plan-list-320x240.png";
  ASSERT_TRUE(ce::WriteScreenPng((kept / picture).string()));
  const fs::path golden = fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data" / picture;
  // With the variable set to any value, the fresh picture replaces the golden one before the
  // comparison, which then compares the picture with its own copy.
  if (std::getenv("VELOMAR_UPDATE_GOLDEN") != nullptr) fs::copy_file(kept / picture, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CheckShot(kept / picture, golden, ShotTolerance{}, fs::path(picture).stem().string()), "");

  // Stops that are no destinations are dropped when the screen loads; a plan left with its start
  // alone has nothing to calculate.
  DestinationRecord unplaced;
  unplaced.SetCity("Neustrelitz");
  // Index 2 loses its place, so four elements become three and the last index falls from 3 to 2.
  plan_.SetElementAt(2, unplaced);
  Show();
  EXPECT_EQ(plan_.GetLastIndex(), 2) << "the unplaced stop went";
  EXPECT_TRUE(list_->GetStartButton()->IsVisible());
  plan_.SetElementAt(1, unplaced);
  // After the first removal the remaining stops are at 1 and 2; with both unplaced only the start
  // is left, at index 0.
  plan_.SetElementAt(2, unplaced);
  Show();
  EXPECT_EQ(plan_.GetLastIndex(), 0);
  EXPECT_FALSE(list_->GetStartButton()->IsVisible());
}

// The stops' names are the map's: under the Cyrillic page the letters it lacks are spelt out.
TEST_F(TourPlanListTest, UnderTheCyrillicPageTheStopsAreSpeltOut) {
  ASSERT_TRUE(ce::SetACP(ce::kCodePageCyrillic));
  // Street and city hold the byte 0xDF, the sharp s of the Western European page. The row must
  // show "ss" for it in both.
  DestinationRecord stop = TourPlanStop("Stra\xdf" "e des Friedens", "3", 53.5575, 13.2615);
  stop.SetCity("Gro\xdf Nemerow");
  plan_.SetElementAt(1, stop);
  Show();
  EXPECT_EQ(list_->EntryText(1), "1. Strasse des Friedens 3, Gross Nemerow");
  // The code page applies to the whole process, so it is put back for the tests that follow.
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
}

TEST_F(TourPlanListTest, MovesAndDeletionsWithTheirEdges) {
  struct Case {
    const char* what;
    int selected;
    void (TourPlanList::*operation)();
    std::vector<std::string> streets;
    int selectedAfter;
  };
  const std::string market = "Marktplatz", station = "Bahnhofstra\xdf" "e", greif = "Greifstra\xdf" "e";
  // The start keeps row 0, so neither it nor the first destination can move up, and it cannot move
  // down. A moved stop takes the selection along: "up" on 2 swaps rows 1 and 2 and selects 1.
  // After deleting row 2 of 0 to 3, the selection stays at 2, now Greifstrasse; after deleting row
  // 3 it has to fall back to 2.
  const Case cases[] = {
      {"up on the first destination", 1, &TourPlanList::MoveSelectedUp, {"position", market, station, greif}, 1},
      {"up on the start", 0, &TourPlanList::MoveSelectedUp, {"position", market, station, greif}, 0},
      {"down on the start", 0, &TourPlanList::MoveSelectedDown, {"position", market, station, greif}, 0},
      {"up", 2, &TourPlanList::MoveSelectedUp, {"position", station, market, greif}, 1},
      {"down", 1, &TourPlanList::MoveSelectedDown, {"position", station, market, greif}, 2},
      {"delete a stop", 2, &TourPlanList::DeleteSelected, {"position", market, greif}, 2},
      {"delete the last: the selection moves up first", 3, &TourPlanList::DeleteSelected, {"position", market, station},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The operations change plan_, so each case gets a fresh plan and a fresh list.
    MakePlan();
    Show();
    list_->GetList()->Select(c.selected, true);
    ASSERT_EQ(list_->GetList()->GetSelected(), c.selected);
    (list_.get()->*c.operation)();
    EXPECT_EQ(Streets(), c.streets);
    EXPECT_EQ(list_->GetList()->GetSelected(), c.selectedAfter);
    EXPECT_EQ(list_->GetList()->GetEntryCount(), static_cast<int>(c.streets.size()));
  }
}

TEST_F(TourPlanListTest, DeletingTheStartMakesItThePositionAgain) {
  // A real destination replaces the placeholder at index 0. Deleting it must not shift the stops
  // up into the start's place: the element stays, the last index remains 3, and only its content
  // turns back into the position.
  plan_.SetElementAt(0, TourPlanStop("Friedrich-Engels-Ring", "", 53.55, 13.26));
  ASSERT_FALSE(plan_.IsDummy(0));
  Show();
  EXPECT_EQ(list_->EntryText(0), "0. Friedrich-Engels-Ring, Neubrandenburg");
  list_->GetList()->Select(0, true);
  list_->DeleteSelected();
  EXPECT_EQ(plan_.GetLastIndex(), 3) << "the start stays";
  EXPECT_TRUE(plan_.IsDummy(0));
  EXPECT_EQ(list_->EntryText(0), "0#Your position");
}

}  // namespace

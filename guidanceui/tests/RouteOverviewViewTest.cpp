// The route overview on a fixture form: rows per street with the length still to drive on each,
// leg and country headers, the road class colours, the distance label, the row heights, why the
// list is not available, when a refresh is posted and that unloading leaves nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "foundation/MainThreadInvoker.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidanceui/RouteListEntry.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "guidanceui/RouteOverviewView.h"
#include "mapview/RoadIconDefinitions.h"
#include "platform/MessageLoop.h"
#include "routing/follow/RouteSegmentName.h"
#include "skin/ListBox.h"
#include "skin/KeyNames.h"
#include "skin/ListEntry.h"
#include "skin/SkinIcon.h"
#include "support/OverviewSkin.h"

namespace {

// Rows are at least 24 pixels high; the labels of the second and third texts are texts 9001 and
// 9002. Country 44 has no name.
constexpr char kSkin[] = R"skin(System { framename : Overview; }
Strings
{
  6081 : "Leg"; 5043 : "03#Austria"; 5049 : "Germany"; 5044 : "";
  20300 : "No route"; 20301 : "No street list"; 20100 : "You have arrived";
  9001 : "via"; 9002 : "to";
}
Fonts { 0 : "Tahoma,12"; }
Skins
{
  RouteOverviewFixture
  {
    coordinates : 0,0,480,272;
    StreetNameList { class : listbox; coordinates : 0,0,480,240; elemminheight : 24; border : 0;
                     enablefocus : 1; kup : up; kdown : down; sepcolumn : 80; label1 : 9001; label2 : 9002; textcolor : 0,0,0; bgcolor : 255,255,255;
                     DefaultRouteListEntryTextColor : 10,20,30; }
    NotAvailable { class : skintext; coordinates : 0,240,480,32; }
  }
}
)skin";

constexpr char kForm[] = "RouteOverviewFixture";

// Records the guidance switch.
class SwitchEngine : public FakeEngine {
 public:
  void SetGuidanceActive(bool on) override { switches.push_back(on); }
  std::vector<bool> switches;
};

struct Street {
  const char* text;
  int distance;  // to the end of the leg
  int kind = 5;  // drawn kind
  int country = 49;
  const char* ownName = nullptr;
  const char* direction = nullptr;
  int sign = 0;  // the sign's value: a road number's class
};

std::unique_ptr<RouteSegmentNameList> Streets(const std::vector<Street>& streets) {
  auto list = std::make_unique<RouteSegmentNameList>();
  for (const Street& s : streets) {
    auto item = std::make_unique<RouteSegmentName>(s.text, 0, 0);
    item->distance = s.distance;
    item->nameType = static_cast<std::uint8_t>(s.kind);
    item->signValue = static_cast<std::uint8_t>(s.sign);
    item->country = static_cast<std::uint8_t>(s.country);
    if (s.ownName) item->SetOwnName(s.ownName);
    if (s.direction) item->SetDirectionText(s.direction);
    list->Append(std::move(item));
  }
  return list;
}

Colour Rgb(int r, int g, int b) {
  Colour c;
  c.SetRgba(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
  return c;
}

class RouteOverviewViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_ = std::make_unique<OverviewSkin>(kSkin);
    std::string error;
    ASSERT_TRUE(skin_->Ready(&error)) << error;
    engine_.guidance = &info_;
    // The road colours of Germany's motorways (white on blue) and Bundesstrassen (black on yellow).
    AddColours(4902, Rgb(255, 255, 255), Rgb(0, 74, 173));
    AddColours(4903, Rgb(0, 0, 0), Rgb(255, 204, 0));
    view_ = std::make_unique<RouteOverviewView>(&info_, &engine_);
    view_->SetRoadIconSet(&icons_);
    baseCalls_ = InvokeRequest::LiveCount();
  }
  void TearDown() override {
    if (open_) skin_->Close(kForm);
    view_.reset();
    skin_.reset();
  }

  void AddColours(int key, const Colour& text, const Colour& background) {
    auto definition = std::make_unique<RoadIconDefImpl>(key);
    definition->SetTextColour(text);
    definition->SetTextBackgroundColour(background);
    icons_.Add(key, std::move(definition));
  }

  void Open() {
    ASSERT_TRUE(skin_->Open(kForm, view_.get(), view_.get()));
    open_ = true;
    ASSERT_NE(view_->GetStreetList(), nullptr);
    ASSERT_NE(view_->GetNotAvailable(), nullptr);
  }

  // A route whose current leg has these streets and the vehicle that many metres from its end.
  void Route(const std::vector<Street>& streets, int remaining) {
    current_ = Streets(streets);
    info_.hasRoute = 1;
    info_.currentLegRecord = current_.get();
    info_.remainingDistance = remaining;
    info_.legCount = 1;
    info_.currentLeg = 0;
  }
  // A later leg with its remaining distance and streets (none: no street list).
  void AddLeg(int distance, const std::vector<Street>& streets) {
    auto* item = new GuidanceLegItem();
    item->distance = distance;
    if (!streets.empty()) {
      later_.push_back(Streets(streets));
      item->record = later_.back().get();
    }
    info_.SetLegItemAt(info_.legCount, item);
    ++info_.legCount;
  }

  // The engine's notice with that flag set, then the loop runs the posted calls.
  void Notify(std::uint8_t GuidanceChangeSet::*flag) {
    GuidanceChangeSet changes;
    changes.*flag = 1;
    view_->Update(&info_, &changes);
    ce::RunUntilIdle();
  }

  std::vector<RouteListEntryRecord*> Records() {
    std::vector<RouteListEntryRecord*> records;
    ListBox* list = view_->GetStreetList();
    for (int i = 0; i < list->GetEntryCount(); ++i) {
      records.push_back(reinterpret_cast<RouteListEntryRecord*>(list->GetEntry(i)->userData));
    }
    return records;
  }
  std::vector<int> Distances() {
    std::vector<int> distances;
    for (RouteListEntryRecord* r : Records()) distances.push_back(r->distance);
    return distances;
  }
  // The rows laid out on the page.
  const std::vector<SkinElement*>& Rows() { return view_->GetStreetList()->GetEntryElements(); }
  std::string NotAvailableText() {
    const char* text = view_->GetNotAvailable()->GetText();
    return text ? text : "";
  }

  std::unique_ptr<OverviewSkin> skin_;
  GuidanceInfo info_;
  SwitchEngine engine_;
  RoadIconSetImpl icons_;
  std::unique_ptr<RouteSegmentNameList> current_;
  std::vector<std::unique_ptr<RouteSegmentNameList>> later_;
  std::unique_ptr<RouteOverviewView> view_;
  bool open_ = false;
  int baseCalls_ = 0;
};

TEST_F(RouteOverviewViewTest, EachRowShowsTheLengthStillToDriveOnItsStreet) {
  struct Case {
    const char* name;
    int start;
    std::vector<int> itemDistances;
    std::vector<int> rows;
    int openEnd = 0;  // where the list stops before the end of the leg
  };
  const Case cases[] = {
      {"the vehicle at the first street's start", 1000, {1000, 600, 200}, {400, 400, 200}},
      {"the vehicle past the second street's start", 500, {700, 600, 100}, {0, 500, 100}},
      {"one street", 300, {300}, {300}},
      // The names of the streets after the list are still to come: the last street it has does not
      // take their length, as if the destination lay on it.
      {"a list that stops before the end of the leg", 1000, {1000, 600}, {400, 300}, 300},
      {"one street of a list that stops", 1000, {1000}, {700}, 300},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Street> streets;
    for (int d : c.itemDistances) streets.push_back({"Street", d});
    view_->ClearStreets();
    std::unique_ptr<RouteSegmentNameList> list = Streets(streets);
    list->openEnd = c.openEnd;
    view_->AppendStreets(*list, c.start);
    EXPECT_EQ(Distances(), c.rows);
  }
}

TEST_F(RouteOverviewViewTest, LaterLegsFollowTheirHeadersAndBordersGiveCountryHeaders) {
  Open();
  // Three legs, the vehicle on the first; the third leg's list is not there yet.
  Route({{"Hauptstrasse", 900}, {RouteSegmentName::kBorderText, 400, 5, 43}, {"Bundesstrasse", 400, 2, 43}}, 800);
  AddLeg(2000, {{"Ringstrasse", 2000}, {"Seeweg", 500}});
  AddLeg(3000, {});
  Notify(&GuidanceChangeSet::remainingDistanceChanged);

  const std::vector<RouteListEntryRecord*> records = Records();
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[1]->name, RouteSegmentName::kBorderText);
  EXPECT_EQ(records[1]->country, 43);
  EXPECT_EQ(records[3]->legIndex, 1);
  EXPECT_EQ(records[4]->distance, 1500);
  EXPECT_EQ(records[5]->distance, 500);
  EXPECT_EQ(records[6]->legIndex, 2);

  std::vector<std::string> texts;
  std::vector<int> kinds;
  for (SkinElement* row : Rows()) {
    texts.push_back(row->GetText() ? row->GetText() : "");
    kinds.push_back(row->GetKind());
  }
  // The country text "03#Austria" shows its name without the sort prefix.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "Austria", "", "Leg 1", "", "", "Leg 2"}));
  EXPECT_EQ(kinds[1], SkinIcon::kKind);
  EXPECT_EQ(kinds[3], SkinIcon::kKind);
  EXPECT_STREQ(Rows()[3]->GetName(), "StreetNameList3");
  EXPECT_TRUE(view_->GetStreetList()->IsVisible());
  EXPECT_FALSE(view_->GetNotAvailable()->IsVisible());

  // A border into a country without a name gives no row.
  Route({{"Hauptstrasse", 900}, {RouteSegmentName::kBorderText, 400, 5, 44}, {"High Street", 400, 5, 44}}, 900);
  Notify(&GuidanceChangeSet::legsChanged);
  EXPECT_EQ(Records().size(), 3u);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(RouteOverviewViewTest, StreetsTakeTheirRoadClassColoursAndTheirOtherTexts) {
  struct Case {
    const char* name;
    Street street;
    Colour text;
    Colour back;
    bool secondLine;
    bool thirdLine;
  };
  const Colour plainText = Rgb(10, 20, 30), plainBack = Rgb(255, 255, 255);
  const Case cases[] = {
      {"a B road (drawn kind 2)", {"B96", 500, 2, 49, "Neustrelitzer Strasse", "Berlin"}, Rgb(0, 0, 0),
       Rgb(255, 204, 0), true, true},
      {"an Autobahn (kind 1)", {"A20", 500, 1, 49, "A20"}, Rgb(255, 255, 255), Rgb(0, 74, 173), false, false},
      {"a minor road (kind 6)", {"Weg", 500, 6, 49, nullptr, "Dorf"}, plainText, plainBack, false, true},
      {"no kind (255)", {"Pfad", 500, 255, 49}, plainText, plainBack, false, false},
      {"a kind without colours in that country", {"Route 1", 500, 2, 44}, plainText, plainBack, false, false},
      {"a B road's number sign (class 3) without kind", {"B104", 500, 0, 49, nullptr, nullptr, 3}, Rgb(0, 0, 0),
       Rgb(255, 204, 0), false, false},
      {"an Autobahn's sign (class 2) wins over a minor kind", {"A20", 500, 6, 49, nullptr, nullptr, 2},
       Rgb(255, 255, 255), Rgb(0, 74, 173), false, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route({c.street}, 500);
    Notify(&GuidanceChangeSet::remainingDistanceChanged);
    ASSERT_EQ(Rows().size(), 1u);
    auto* row = dynamic_cast<RouteListEntry*>(Rows()[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(ColourEquals(row->GetRowTextColour(), c.text)) << row->GetRowTextColour();
    EXPECT_TRUE(ColourEquals(row->GetRowBackColour(), c.back)) << row->GetRowBackColour();
    EXPECT_EQ(row->HasSecondLine(), c.secondLine);
    EXPECT_EQ(row->HasThirdLine(), c.thirdLine);
    EXPECT_EQ(row->GetDistanceText(), "0.5 km");
  }
}

TEST_F(RouteOverviewViewTest, RowsAreAsHighAsTheirTextsAndANamelessRowTakesTheMinimum) {
  Open();
  Route({{"B96", 900, 2, 49, "Neustrelitzer Strasse", "Berlin"}, {"Seeweg", 500}, {"", 100}}, 900);
  Notify(&GuidanceChangeSet::remainingDistanceChanged);
  ASSERT_EQ(Rows().size(), 3u);
  const int threeLines = Rows()[0]->GetHeight(), oneLine = Rows()[1]->GetHeight();
  EXPECT_GT(threeLines, oneLine);
  EXPECT_GE(oneLine, 24);
  // An empty name still measures a line; a record without any name measures nothing.
  RouteListEntryRecord nameless;
  nameless.distance = 100;
  RouteListEntry entry(view_->GetStreetList()->GetNode(), &nameless);
  entry.SetBounds(0, 479, 0, 23);
  entry.Create();
  entry.OnLoaded();
  EXPECT_EQ(entry.GetExtentRect().Height(), 0);
  entry.Destroy();
}

TEST(RouteListEntryDistance, BelowTenOneDecimalFromTenTheWholeNumber) {
  struct Case {
    int metres;
    bool imperial;
    const char* separator;
    const char* expected;
  };
  const Case cases[] = {
      {9940, false, " ", "9.9 km"},
      {9960, false, " ", "10.0 km"},  // rounds up; never the truncated "9"
      {12500, false, " ", "12 km"},
      {10000, false, " ", "10 km"},
      {400, false, " ", "0.4 km"},
      {0, false, " ", "0.0 km"},
      {12500, false, "", "12km"},
      {16093, true, " ", "10.0 mls"},  // 9.9997 miles
      {20000, true, " ", "12 mls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(RouteListEntry::FormatDistance(c.metres, c.imperial, c.separator, c.imperial ? "mls" : "km"),
              c.expected);
  }
}

TEST(RouteOverviewRoadClass, SignClassesFirstThenDrawnKinds) {
  const int expected[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {6, 0}, {7, 0}, {255, 0}, {-1, 0}};
  for (const auto& [kind, roadClass] : expected) {
    EXPECT_EQ(RouteOverviewView::RoadNumberClassOfDrawnKind(kind), roadClass) << kind;
    // A sign that is no road number class leaves the kind's class.
    for (int sign : {0, 1, 6, 255}) EXPECT_EQ(RouteOverviewView::RoadNumberClassOf(sign, kind), roadClass) << sign;
    for (int sign : {2, 3, 4, 5}) EXPECT_EQ(RouteOverviewView::RoadNumberClassOf(sign, kind), sign) << sign;
  }
}

TEST_F(RouteOverviewViewTest, NotAvailableSaysWhyAndHidesTheList) {
  struct Case {
    const char* name;
    bool route;
    bool streets;
    bool emptyList;
    bool atDestination;
    const char* text;
  };
  const Case cases[] = {
      {"no route", false, false, false, false, "No route"},
      {"a route without street list", true, false, false, false, "No street list"},
      {"a route whose street list is not filled yet", true, true, true, false, "No street list"},
      {"at the destination", true, true, false, true, "You have arrived"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A list with rows first, which each case empties.
    Route({{"Seeweg", 500}}, 500);
    info_.destinationReached = 0;
    Notify(&GuidanceChangeSet::remainingDistanceChanged);
    ASSERT_EQ(Records().size(), 1u);

    info_.hasRoute = c.route ? 1 : 0;
    if (!c.streets) info_.currentLegRecord = nullptr;
    if (c.emptyList) Route({}, 500);
    info_.destinationReached = c.atDestination ? 1 : 0;
    Notify(&GuidanceChangeSet::remainingDistanceChanged);
    EXPECT_EQ(NotAvailableText(), c.text);
    EXPECT_TRUE(view_->GetNotAvailable()->IsVisible());
    EXPECT_FALSE(view_->GetStreetList()->IsVisible());
    EXPECT_TRUE(Records().empty());
  }
}

// The streets of a route known at the load show at once, without waiting for a change that a
// standing car never brings; the engine's next notice fills the list anew.
TEST_F(RouteOverviewViewTest, LoadingFillsTheListOfAKnownRouteAndUpdatesRefillIt) {
  Route({{"Seeweg", 500}}, 500);
  Open();
  EXPECT_EQ(engine_.switches, std::vector<bool>{true});
  EXPECT_EQ(NotAvailableText(), "");
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_TRUE(view_->GetStreetList()->IsVisible());
  Route({{"Seeweg", 400}, {"Ringstrasse", 200}}, 400);
  info_.BeginUpdate();
  info_.changes.remainingDistanceChanged = 1;
  info_.EndUpdate();
  ce::RunUntilIdle();
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_FALSE(view_->GetNotAvailable()->IsVisible());
  EXPECT_TRUE(view_->GetStreetList()->IsVisible());
}

// A route longer than the page: the driver scrolls the list (the Down key, a page down, a drag) to
// see the rest of the route, and the page stays where it was taken while the list is refilled with
// every fix.
TEST_F(RouteOverviewViewTest, TheListScrollsToTheEndOfTheRouteAndStaysThereThroughRefreshes) {
  std::vector<Street> streets;
  const int count = 20;
  for (int i = 0; i < count; ++i) streets.push_back({"Strasse", 100 * (count - i)});
  Route(streets, 100 * count);
  Open();
  ListBox* list = view_->GetStreetList();
  ASSERT_EQ(Records().size(), static_cast<std::size_t>(count));
  ASSERT_LT(list->GetLastVisible(), count - 1) << "the route is longer than the page";

  const int down = KeyNameToCode("down");
  auto refresh = [&](int remaining) {
    Route(streets, remaining);
    Notify(&GuidanceChangeSet::remainingDistanceChanged);
  };
  for (int press = 0; press < count && list->GetLastVisible() < count - 1; ++press) {
    // The keys go to the screen, as the device's keys do.
    view_->OnKey(down, true, 0);
    view_->OnKey(down, false, 0);
    ce::RunUntilIdle();
    refresh(100 * count - press);
  }
  EXPECT_EQ(list->GetLastVisible(), count - 1) << "Down reaches the route's last street";
  refresh(100 * count - 50);
  EXPECT_EQ(list->GetLastVisible(), count - 1) << "a refresh keeps the page";

  // Scrolled back to the top, a page down shows the rows after the page.
  list->SetFirstVisible(0);
  refresh(100 * count - 60);
  const int lastOfFirstPage = list->GetLastVisible();
  list->PageDown();
  refresh(100 * count - 70);
  EXPECT_GT(list->GetFirstVisible(), 0);
  EXPECT_GT(list->GetLastVisible(), lastOfFirstPage);
}

TEST_F(RouteOverviewViewTest, OnlyRemainingDistanceAndStreetChangesPostARefresh) {
  struct Case {
    const char* name;
    std::uint8_t GuidanceChangeSet::*flag;
    bool refreshes;
  };
  const Case cases[] = {
      {"remaining distance", &GuidanceChangeSet::remainingDistanceChanged, true},
      {"leg street data", &GuidanceChangeSet::legsChanged, true},
      {"a new route's lists", &GuidanceChangeSet::newRouteTaken, true},
      {"manoeuvre distance", &GuidanceChangeSet::manoeuvreDistanceChanged, false},
      {"current street", &GuidanceChangeSet::currentStreetNameChanged, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route({{"Seeweg", 500}}, 500);
    view_->ClearStreets();
    Notify(c.flag);
    EXPECT_EQ(Records().size(), c.refreshes ? 1u : 0u);
  }
}

TEST_F(RouteOverviewViewTest, UnloadingSwitchesGuidanceOffStopsListeningAndCancelsQueuedRefreshes) {
  Route({{"Seeweg", 500}, {"Ringstrasse", 200}}, 500);
  Open();
  Notify(&GuidanceChangeSet::remainingDistanceChanged);
  ASSERT_EQ(Records().size(), 2u);

  // A refresh queued but not run when the form goes: it is dropped, and the records are freed
  // (the sanitizer build reports a leak or a late call).
  GuidanceChangeSet changes;
  changes.legsChanged = 1;
  view_->Update(&info_, &changes);
  EXPECT_EQ(InvokeRequest::LiveCount(), baseCalls_ + 1);
  skin_->Close(kForm);
  open_ = false;
  EXPECT_EQ(InvokeRequest::LiveCount(), baseCalls_);
  EXPECT_EQ(engine_.switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(view_->GetStreetList(), nullptr);

  // The snapshot's later notices reach the form no more.
  info_.BeginUpdate();
  info_.changes.remainingDistanceChanged = 1;
  info_.EndUpdate();
  EXPECT_EQ(InvokeRequest::LiveCount(), baseCalls_);
  ce::RunUntilIdle();
}

}  // namespace

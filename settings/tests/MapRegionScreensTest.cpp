// The map region screen and the on-board map screens of the settings unit, on a fixture skin with
// a map-data service double (its regions, and the preferences it is given), a guidance snapshot
// whose map file list the test fills, and a route job 0 that keeps the chosen map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AnsiText.h"
#include "app/frame/AppComponents.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/Lockable.h"
#include "foundation/SettingsStore.h"
#include "guidance/GuidanceInfo.h"
#include "search/SearchServiceHolder.h"
#include "settings/OnBoardMapSelection.h"
#include "settings/SelectMapRegions.h"
#include "settings/SettingSC.h"
#include "settings/SettingsScreens.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/TextListBox.h"
#include "skin/VirtualDataTextListBox.h"

namespace {

// Both region forms give their list the id 10183, so RegionList finds it whichever form is open.
// The map list is 60 high with rows of 20, which is why choosing row 7 of 10 has to scroll.
constexpr char kMapRegionScreensForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  ConfigBackMenu { B { class : skintext; id : 2; text : back; } }
  BackToSettingsMenu { B { class : skintext; id : 2; text : back; } }
  YesNoMenu_2 { B { class : skintext; id : 77; text : yes; } }
  SettingStartScreen { About { class : skintext; id : 38; text : about; } }
  SelectMapRegions { Regions { class : textlistbox; id : 10183; coordinates : 0,0,320,100; entryheight : 20; } }
  SelectInitialMapRegions { Regions { class : textlistbox; id : 10183; coordinates : 0,0,320,100; entryheight : 20; } }
  MapSelectionExit { T { class : skintext; id : 1; text : restart; } }
  OnBoardMapConfigArea { Maps { class : virtualdatatextlistbox; id : 66; coordinates : 0,0,320,60; entryheight : 20; } }
  OnBoardMapConfirmArea { Chosen { class : skintext; id : 220; text : none; } }
}
)";

// The region number is added to 62100 and the vehicle type to 62199: the pair {1, 1} reads 62101
// and 62200 and shows as "Car, Liechtenstein". Region 7 or vehicle type 9 has no text here, which
// the "missing texts" case relies on.
constexpr char kMapRegionScreensTexts[] = R"(62100 : "Germany"; 62101 : "Liechtenstein"; 62199 : "All vehicles"; 62200 : "Car";)";

// The map-data service: the pairs it reports (preferred first) and the preferences it is given.
class RegionService : public SearchServiceHolder {
 public:
  // The list is flat, two numbers per region: {1, 0, 0, 0} means region 1 with vehicle type 0,
  // then region 0 with vehicle type 0. The assignment replaces whatever the caller's vector held.
  void GetRegionVehiclePairs(std::vector<int>& out) const override { out = pairs; }
  // The preference is only logged and pairs stays as it was, so the service goes on reporting the
  // region that was preferred at the start.
  void SetPreferences(int region, int vehicleType) override { preferences.push_back({region, vehicleType}); }
  std::vector<int> pairs;
  std::vector<std::pair<int, int>> preferences;
};

// Counts holds; a read that returns while holding the lock shows as a depth above 0.
class CountingLock : public Lockable {
 public:
  // Counts without blocking: a lock taken twice shows up in the counters instead of hanging the
  // test. holds only grows, while depth returns to 0 once each Lock has met its Unlock.
  int Lock() override {
    ++depth;
    ++holds;
    return 0;
  }
  int Unlock() override {
    --depth;
    return 0;
  }
  int depth = 0;
  int holds = 0;
};

// Adds nothing but the id; the map reference the tests read back is kept by RouteJobBase.
class MapJob : public RouteJobBase {
 public:
  std::int32_t GetId() const override { return 0; }
};

// Clearing hasJob makes job 0 unavailable to the code under test while the object itself lives on,
// so a test can still check that its map reference was left alone.
class Engine : public FakeEngine {
 public:
  SearchServiceHolder* GetSearchService() override { return &maps; }
  RouteJobBase* GetRouteJob(std::int32_t id) override { return id == 0 && hasJob ? &job : nullptr; }
  RegionService maps;
  MapJob job;
  bool hasJob = true;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

class MapRegionScreensTest : public SkinHostFixture {
 protected:
  // The engine and the snapshot hold plain pointers to fixture members, so both stay usable for
  // the whole test.
  void SetUp() override {
    SkinHostFixture::SetUp();
    guidance_.lock = &lock_;
    engine_.guidance = &guidance_;
  }
  // The unit was built on a raw pointer to the store, so it is deactivated and destroyed before
  // the store goes. It may already be null, because the table tests dispose of it after each case.
  void TearDown() override {
    if (unit_) unit_->Deactivate();
    unit_.reset();
    store_.reset();
    SkinHostFixture::TearDown();
  }

  // The unit with the regions the service reports (preferred first) and the list recorded at the
  // previous start (null: none).
  SettingSC& Make(std::vector<int> pairs, const char16_t* recorded = nullptr) {
    // The order matters: the skin must be written before the host's Init loads it, and the
    // recorded list must be in the store before the unit's Init, so that the unit meets it as an
    // earlier start would have left it.
    WriteSkin(std::string(kAreaTexts) + kMapRegionScreensTexts, kMapRegionScreensForms);
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    // A null pointer leaves the entry missing altogether, which is a different start from an entry
    // with an empty text.
    if (recorded) store_->WriteString(String(u"CommonSettings"), String(u"NavDataInputList"), String(recorded));
    engine_.maps.pairs = std::move(pairs);
    // The engine outlives repeated calls of Make within one test, so preferences logged by the
    // previous case are dropped here.
    engine_.maps.preferences.clear();
    unit_ = std::make_unique<SettingSC>(store_.get());
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    unit_->SetSkinHost(host_.get());
    // The exit code is collected in exits_, so a test can carry on after the unit asks for the end
    // of the program and check the code.
    unit_->SetExitHandler([this](int code) { exits_.push_back(code); });
    SettingsUnitContext context;
    context.screens = &screens_;
    context.engine = &engine_;
    unit_->Init(context);
    return *unit_;
  }

  // The default "(none)" tells a missing entry from a stored empty text, which comes back as "".
  std::string Recorded() {
    String text;
    store_->ReadString(String(u"CommonSettings"), String(u"NavDataInputList"), text, String(u"(none)"));
    return NarrowAnsi(text.GetWide() ? text.GetWide() : u"");
  }

  // Gives null both when the form has no such element and when the element is of another class, so
  // callers check the result before using it.
  TextListBox* RegionList(SkinForm* form) { return dynamic_cast<TextListBox*>(FindFormElement(form, 10183)); }
  VirtualDataTextListBox* MapList(SkinForm* form) {
    return dynamic_cast<VirtualDataTextListBox*>(FindFormElement(form, 66));
  }

  // The guidance snapshot's map files: "map<i>.psf" of i MiB and a half, identified "REF<i>".
  void AddMapFiles(int count) {
    // Half a MiB is added so that the sizes have a fraction to show: for i = 1 the size is 1048576
    // + 524288 = 1572864 bytes, displayed as 1.500MB. File 0 has 0.500MB.
    for (int i = 0; i < count; ++i) {
      const std::string name = "map" + std::to_string(i) + ".psf";
      const std::string reference = "REF" + std::to_string(i);
      guidance_.mapFiles.Add(new MapFileInfo(name.c_str(), static_cast<std::uint32_t>(i * 1048576 + 524288),
                                             reference.c_str()));
    }
  }

  CountingLock lock_;
  GuidanceInfo guidance_;
  Engine engine_;
  RecordingScreens screens_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingSC> unit_;
  std::vector<int> exits_;
  // Horizontal bounds come first, then the vertical ones: 0 to 319 and 40 to 199, the area below
  // the 40 high main menu.
  const AreaRect rect_{0, 319, 40, 199};
};

}  // namespace

TEST(MapRegionTest, ListTextAndOrder) {
  // The order is by the first number and then by the second. The list text closes every pair with
  // a semicolon, the last one included, so two lists can be compared as plain texts.
  std::vector<MapRegion> regions = {{1, 2}, {0, 1}, {1, 0}, {0, 0}};
  std::sort(regions.begin(), regions.end());
  EXPECT_EQ(regions, (std::vector<MapRegion>{{0, 0}, {0, 1}, {1, 0}, {1, 2}}));
  EXPECT_EQ(SelectMapRegionsController::ListText(regions), "0,0;0,1;1,0;1,2;");
  EXPECT_EQ(SelectMapRegionsController::ListText({{4294967295u, 7}}), "4294967295,7;") << "unsigned";
}

// At every start the regions are recorded; "list changed" says whether they differ from the list
// recorded at the previous start.
TEST(MapRegionTest, RefreshRecordsTheSortedListAndNoticesAChange) {
  // active is the pair the service reports first, whatever its place in the sorted list.
  struct Case {
    const char* name;
    std::vector<int> pairs;
    const char16_t* recorded;  // null: none
    const char16_t* written;   // null: nothing written
    bool changed;
    MapRegion active;
  };
  // In the first case the service reports 1,0 then 0,0 then 0,2. Sorted, that is written as
  // "0,0;0,2;1,0;", while the active region stays {1, 0}. An empty report writes nothing and
  // counts as no change, so a list recorded earlier survives a start without regions.
  const Case cases[] = {
      {"first start", {1, 0, 0, 0, 0, 2}, nullptr, u"0,0;0,2;1,0;", true, {1, 0}},
      {"unchanged", {1, 0, 0, 0, 0, 2}, u"0,0;0,2;1,0;", u"0,0;0,2;1,0;", false, {1, 0}},
      {"a region more", {0, 0, 3, 1}, u"0,0;", u"0,0;3,1;", true, {0, 0}},
      {"a region less", {0, 0}, u"0,0;3,1;", u"0,0;", true, {0, 0}},
      {"no region", {}, u"0,0;", nullptr, false, kNoMapRegion},
      {"no region, nothing recorded", {}, nullptr, nullptr, false, kNoMapRegion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionService maps;
    maps.pairs = c.pairs;
    MemorySettings settings;
    if (c.recorded) settings.texts[{u"CommonSettings", u"NavDataInputList"}] = c.recorded;
    SelectMapRegionsController controller(nullptr, &maps, &settings);
    controller.Bind();
    EXPECT_EQ(controller.IsListChanged(), c.changed);
    EXPECT_EQ(controller.GetActiveRegion(), c.active);
    // Two reported numbers make one region, hence the division.
    EXPECT_EQ(controller.GetRegionCount(), static_cast<int>(c.pairs.size() / 2));
    const auto value = settings.texts.find({u"CommonSettings", u"NavDataInputList"});
    if (c.written) {
      ASSERT_NE(value, settings.texts.end());
      EXPECT_EQ(value->second, c.written);
    } else if (c.recorded) {
      EXPECT_EQ(value->second, c.recorded) << "kept as it was";
    } else {
      EXPECT_EQ(value, settings.texts.end());
    }
    EXPECT_FALSE(controller.Commit()) << "no form: nothing to commit";
    EXPECT_TRUE(maps.preferences.empty());
  }
}

TEST_F(MapRegionScreensTest, TheRegionScreenListsTheRegionsWithTheActiveOneSelected) {
  struct Case {
    const char* name;
    std::vector<int> pairs;
    std::vector<std::string> entries;
    int selected;
  };
  // The rows follow the sorted regions, not the reported order. In "active last" the service
  // reports {1, 1} and then {0, 0}; sorting puts {0, 0} in row 0, so the active region is found in
  // row 1. Without regions the selection is -1.
  const Case cases[] = {
      {"active first", {0, 0, 1, 0}, {"All vehicles, Germany", "All vehicles, Liechtenstein"}, 0},
      // Selected although it is not the first entry: confirming the screen as shown keeps it.
      {"active last", {1, 1, 0, 0}, {"All vehicles, Germany", "Car, Liechtenstein"}, 1},
      {"missing texts", {7, 1, 0, 9}, {"???, Germany", "Car, ???"}, 1},
      {"no region", {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingSC& unit = Make(c.pairs);
    for (int type : {43, 44}) {
      SCOPED_TRACE(type);
      SkinForm* form = unit.CreateArea(type, rect_);
      ASSERT_NE(form, nullptr);
      TextListBox* list = RegionList(form);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->GetStore(), c.entries);
      EXPECT_EQ(list->GetSelectedIndex(), c.selected);
      // Rows and GetRegions() run in the same order, so the selected row doubles as the index of
      // the region. With no selection the form must answer kNoMapRegion.
      const MapRegion expected =
          c.selected < 0 ? kNoMapRegion : unit.GetRegionController()->GetRegions()[static_cast<std::size_t>(c.selected)];
      EXPECT_EQ(unit.GetRegionController()->GetForm()->GetSelectedRegion(), expected);
      // While one region form is open, asking for the other type yields null, and the open form
      // stays the controller's form until DestroyArea.
      EXPECT_EQ(unit.CreateArea(type == 43 ? 44 : 43, rect_), nullptr) << "one region form at a time";
      unit.DestroyArea(type, form);
      EXPECT_EQ(unit.GetRegionController()->GetForm(), nullptr);
    }
    // The unit keeps a pointer to the host, so it goes first. Both must be gone before the next
    // case, whose Make writes the skin again and builds new ones.
    unit_->Deactivate();
    unit_.reset();
    host_->Exit();
    host_.reset();
  }
}

TEST(MapRegionTest, EntryTextsAreCutToTheirBuffer) {
  const std::string longName = Repeat('n', 400);
  const std::string text = SelectMapRegions::EntryText("Car", longName.c_str());
  EXPECT_EQ(text.size(), static_cast<std::size_t>(SelectMapRegions::kMaxEntryText - 1));
  EXPECT_EQ(text.substr(0, 7), "Car, nn");
  EXPECT_EQ(SelectMapRegions::EntryText(nullptr, nullptr), "???, ???");
}

// Outside the start-up: an unchanged choice goes back to the map menu, a changed one asks for the
// restart, whose confirmation ends the program with 99.
TEST_F(MapRegionScreensTest, ConfirmingTheRegionScreenChangesThePreferenceOnlyForAnotherRegion) {
  struct Case {
    const char* name;
    std::vector<int> pairs;
    std::vector<int> choices;  // entries selected and confirmed in turn; -1: as shown
    std::vector<std::pair<int, int>> preferences;
    int area;  // after the last confirmation
    bool mapMenu;
  };
  // With the pairs {1, 0, 0, 0} the active region is {1, 0}, and the sorted rows are 0 = {0, 0}
  // and 1 = {1, 0}. Choosing row 1 therefore changes nothing, and row 0 sets the preference {0, 0}
  // and leads to area 48. Choosing row 0 twice sets it twice, because the active region remains
  // the one reported at the start.
  const Case cases[] = {
      {"as shown", {1, 0, 0, 0}, {-1}, {}, 43, true},
      {"the active one again", {1, 0, 0, 0}, {1}, {}, 43, true},
      {"another one", {1, 0, 0, 0}, {0}, {{0, 0}}, 48, false},
      {"another one twice", {1, 0, 0, 0}, {0, 0}, {{0, 0}, {0, 0}}, 48, false},
      // The other region became the preference: the active one must become it again.
      {"another one, then back", {1, 0, 0, 0}, {0, 1}, {{0, 0}, {1, 0}}, 43, true},
      {"no region", {}, {-1}, {}, 43, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded list equals the sorted list of the two-region cases, so for them this start
    // does not count as a changed list.
    SettingSC& unit = Make(c.pairs, u"0,0;1,0;");
    std::vector<std::string> targets;
    RecordingTarget mapMenu(targets, "MapMenu");
    skin_->RegisterActionTarget("MapMenu", &mapMenu);
    for (int choice : c.choices) {
      // Only what the last confirmation calls is checked, so calls from earlier rounds are
      // dropped.
      targets.clear();
      unit.OnAction("10168", nullptr);
      ASSERT_EQ(unit.GetAreaType(), 43);
      SkinForm* form = unit.CreateArea(43, rect_);
      ASSERT_NE(form, nullptr);
      if (choice >= 0) RegionList(form)->Select(choice, false);
      // The confirmation comes while the form is still open, since the chosen row is held by the
      // form's list; the form is destroyed only afterwards.
      EXPECT_TRUE(unit.OnAction("10170", nullptr));
      unit.DestroyArea(43, form);
    }
    EXPECT_EQ(engine_.maps.preferences, c.preferences);
    EXPECT_EQ(unit.GetAreaType(), c.area);
    EXPECT_EQ(targets, c.mapMenu ? std::vector<std::string>{"MapMenu back"} : std::vector<std::string>{});
    EXPECT_TRUE(exits_.empty());
    if (c.area == 48) {
      unit.OnAction("10189", nullptr);
      EXPECT_EQ(exits_, std::vector<int>{99});
    }
    EXPECT_EQ(Recorded(), "0,0;1,0;") << "a choice leaves the recorded list as the maps report it";
    // exits_ belongs to the fixture and would carry over into the next case. mapMenu is local to
    // this round, so it must be unregistered before it goes out of scope.
    exits_.clear();
    skin_->UnregisterActionTarget("MapMenu");
    unit_->Deactivate();
    unit_.reset();
    host_->Exit();
    host_.reset();
  }
}

TEST(OnBoardMapTest, EntryTextShowsTheSizeInMegabytesAndCutsLongNames) {
  struct Case {
    std::string name;
    std::uint32_t size;
    std::string text;
  };
  // The size is divided by 1048576 and rounded to three decimals: 1572864 gives 1.500, and
  // 4294967295 gives 4095.999999, which rounds up to 4096.000. An empty name still leaves the
  // space before the size.
  const Case cases[] = {
      {"a.psf", 1572864, "a.psf 1.500MB"},
      {"empty.psf", 0, "empty.psf 0.000MB"},
      {"big.psf", 4294967295u, "big.psf 4096.000MB"},
      {"", 1048576, " 1.000MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OnBoardMapConfigArea::EntryText(MapFileInfo(c.name.c_str(), c.size, "")), c.text);
  }
  const std::string longName = Repeat('x', 300);
  const std::string text = OnBoardMapConfigArea::EntryText(MapFileInfo(longName.c_str(), 1572864, ""));
  EXPECT_EQ(text.size(), static_cast<std::size_t>(OnBoardMapConfigArea::kMaxEntryText - 1));
  // The ending " 1.500MB" takes 8 characters, so the name gets what remains of kMaxEntryText - 1.
  EXPECT_EQ(text.substr(text.size() - 8), " 1.500MB") << "the name is cut, not the size";
}

TEST_F(MapRegionScreensTest, TheMapListReadsTheGuidanceFilesUnderTheirLock) {
  AddMapFiles(3);
  OnBoardMapInfo info;
  OnBoardMapConfigArea area(&engine_, info);
  struct Case {
    int first, count;
    std::vector<std::string> texts;
  };
  // Three files exist. A request running past the end is shortened: 5 from index 1 gives two
  // texts. A start at 3, just behind the last file, gives none, and a negative start is refused
  // rather than moved up to 0.
  const Case cases[] = {{0, 2, {"map0.psf 0.500MB", "map1.psf 1.500MB"}},
                        {1, 5, {"map1.psf 1.500MB", "map2.psf 2.500MB"}},
                        {3, 1, {}},
                        {-1, 2, {}},
                        {0, 0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    std::vector<std::string> texts;
    EXPECT_EQ(area.GetEntries(c.first, c.count, texts), static_cast<int>(c.texts.size()));
    EXPECT_EQ(texts, c.texts);
    // Holds for the requests that yield nothing too: the lock must be released on those paths as
    // well.
    EXPECT_EQ(lock_.depth, 0);
  }
  // GetEntries has already taken the lock, so only the difference counts: one hold for reading the
  // number of files.
  const int before = lock_.holds;
  EXPECT_EQ(area.GetEntryCount(), 3);
  EXPECT_EQ(lock_.holds, before + 1);
  EXPECT_EQ(lock_.depth, 0);
  OnBoardMapConfigArea noEngine(nullptr, info);
  EXPECT_EQ(noEngine.GetEntryCount(), 0);
}

// The list shows 3 rows. Leaving it keeps where it stood and the chosen file's texts; coming back
// shows it so again.
TEST_F(MapRegionScreensTest, TheMapListKeepsPositionAndChoiceBetweenVisits) {
  SettingSC& unit = Make({0, 0});
  // The files are added after the unit's start; the list still has them because the form takes its
  // count from the guidance snapshot.
  AddMapFiles(10);
  OnBoardMapInfo& info = unit.GetOnBoardMapInfo();
  EXPECT_EQ(info.selected, 0);
  EXPECT_EQ(info.top, 0);

  SkinForm* form = unit.CreateArea(21, rect_);
  ASSERT_NE(form, nullptr);
  VirtualDataTextListBox* list = MapList(form);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetEntryCount(), 10);
  EXPECT_EQ(list->GetSelectedIndex(), 0);
  ASSERT_TRUE(list->Select(7, false));
  const int top = list->GetFirstVisible();
  EXPECT_GT(top, 0) << "scrolled to the chosen row";
  // Destroying the form is what copies the list's state into info. Row 7 is the file "map7.psf",
  // whose size of 7 MiB and a half becomes the display text.
  unit.DestroyArea(21, form);
  EXPECT_EQ(info.selected, 7);
  EXPECT_EQ(info.top, top);
  EXPECT_EQ(info.referenceText, "REF7");
  EXPECT_EQ(info.displayText, "map7.psf 7.500MB");
  EXPECT_EQ(lock_.depth, 0);

  form = unit.CreateArea(21, rect_);
  list = MapList(form);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetFirstVisible(), top);
  EXPECT_EQ(list->GetSelectedIndex(), 7);
  // A visit in which nothing is chosen must write back the same position and choice, so they do
  // not drift from visit to visit.
  unit.DestroyArea(21, form);
  EXPECT_EQ(info.selected, 7);
  EXPECT_EQ(info.top, top);

  // Action 70 asks to confirm the chosen map, 77 hands it to job 0 and returns to the list.
  unit.OnAction("70", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 23);
  SkinForm* confirm = unit.CreateArea(23, rect_);
  ASSERT_NE(confirm, nullptr);
  EXPECT_STREQ(FindFormElement(confirm, 220)->GetText(), "map7.psf 7.500MB");
  unit.DestroyArea(23, confirm);
  unit.OnAction("77", nullptr);
  EXPECT_EQ(engine_.job.GetMapReference(), "REF7");
  EXPECT_EQ(unit.GetAreaType(), 21);
  // The reference is changed together with taking the job away: had anything been handed over, the
  // job would now hold "OTHER" instead of "REF7".
  engine_.hasJob = false;
  info.referenceText = "OTHER";
  unit.OnAction("77", nullptr);
  EXPECT_EQ(engine_.job.GetMapReference(), "REF7") << "no job 0: nothing handed over";
  EXPECT_EQ(unit.GetAreaType(), 21);
}

TEST_F(MapRegionScreensTest, AnEmptyMapListKeepsTheChosenTexts) {
  SettingSC& unit = Make({0, 0});
  OnBoardMapInfo& info = unit.GetOnBoardMapInfo();
  info.referenceText = "REF";
  info.displayText = "kept 1.000MB";
  SkinForm* form = unit.CreateArea(21, rect_);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(MapList(form)->GetEntryCount(), 0);
  unit.DestroyArea(21, form);
  // The empty list has no selection, and that -1 is stored; the texts of the earlier choice are
  // not overwritten.
  EXPECT_EQ(info.selected, -1);
  EXPECT_EQ(info.referenceText, "REF");
  EXPECT_EQ(info.displayText, "kept 1.000MB");
}

TEST_F(MapRegionScreensTest, AChoiceBeyondTheListEmptiesTheReferenceOnly) {
  AddMapFiles(2);
  OnBoardMapInfo info;
  info.selected = 5;
  info.referenceText = "GONE";
  info.displayText = "gone 1.000MB";
  OnBoardMapConfigArea area(&engine_, info);
  // OnHide works without a form here: it uses info.selected as it stands. Index 5 is beyond the
  // two files, so the reference is emptied while the display text stays.
  area.OnHide();
  EXPECT_EQ(info.referenceText, "");
  EXPECT_EQ(info.displayText, "gone 1.000MB");
  // A reference longer than its buffer is cut.
  const std::string longReference = Repeat('r', 300);
  // This becomes the third file, index 2. Its reference of 300 characters is cut to kMaxText - 1,
  // leaving room for the terminating zero.
  guidance_.mapFiles.Add(new MapFileInfo("long.psf", 1, longReference.c_str()));
  info.selected = 2;
  area.OnHide();
  EXPECT_EQ(info.referenceText, Repeat('r', OnBoardMapInfo::kMaxText - 1));
}

// The map display screen in both skin styles (drop-downs, buttons), the preferred petrol brands
// with their screen, and the quick POI category screen, on fixture skins.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "app/frame/UnitManager.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "app/tests/support/MemorySettings.h"
#include "destination/stores/PreferredPetrols.h"
#include "foundation/PairArray.h"
#include "foundation/SettingsStore.h"
#include "mapview/MapConfigStore.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/FastPoiCategory.h"
#include "mapview/tests/support/PoiCategoryHost.h"
#include "settings/MapConfigArea.h"
#include "settings/OffboardRasterSwitch.h"
#include "settings/PreferredPetrolArea.h"
#include "settings/SelectFastPoiAmbitSearchCategory.h"
#include "settings/SettingsScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/SkinMessage.h"

namespace {

// Tests the map display, petrol brand and quick POI category screens by opening them from small
// skins held as raw strings and comparing what they show and store. A screen test first writes a
// skin and starts the skin host, then builds its settings and stores as locals, and opens a form
// on them. Input is simulated by selecting list rows or by handing numbered messages to the form.
// Closing makes the screens write their settings, so stored values are checked after it. The value
// mappings and the petrol list's loading and saving are tested without a host.
constexpr char kMapDisplayDropDowns[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  MapConfigArea
  {
    Rot { class : dropdown; id : 10165; coordinates : 0,0,150,20; listbox : RotList; listboxform : RotPopup; firsttextid : 900; lasttextid : 903; }
    Des { class : dropdown; id : 10200; coordinates : 0,20,150,20; listbox : DesList; listboxform : DesPopup; firsttextid : 910; lasttextid : 912; }
    Aut { class : dropdown; id : 10201; coordinates : 0,40,150,20; listbox : AutList; listboxform : AutPopup; firsttextid : 920; lasttextid : 921; }
    Uni { class : dropdown; id : 10209; coordinates : 0,60,150,20; listbox : UniList; listboxform : UniPopup; firsttextid : 920; lasttextid : 921; }
    Pow { class : dropdown; id : 10212; coordinates : 0,80,150,20; listbox : PowList; listboxform : PowPopup; firsttextid : 920; lasttextid : 921; }
    Tim { class : dropdown; id : 10220; coordinates : 0,100,150,20; listbox : TimList; listboxform : TimPopup; firsttextid : 920; lasttextid : 921; }
    SmartCenterToggleButton { class : togglebutton; id : 305; coordinates : 160,0,60,20; text1 : on; text2 : off; }
  }
  RotPopup { coordinates : 0,0,150,80; RotList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
  DesPopup { coordinates : 0,0,150,80; DesList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
  AutPopup { coordinates : 0,0,150,80; AutList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
  UniPopup { coordinates : 0,0,150,80; UniList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
  PowPopup { coordinates : 0,0,150,80; PowList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
  TimPopup { coordinates : 0,0,150,80; TimList { class : listbox; coordinates : 0,0,150,80; elemminheight : 20; } }
}
)";

// The petrol and POI forms exist only in this skin, so their tests use it too. The number of
// states matters: the design button has three here, so its last state wraps to the first and
// design 0 cannot be reached by tapping. The four-state case therefore brings a skin of its own.
constexpr char kMapDisplayButtons[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  MapConfigArea
  {
    RotateToggleButton { class : nstatebutton; id : 307; states : 4; coordinates : 0,0,60,20; text1 : a; text2 : b; text3 : c; text4 : d; }
    DesignButton { class : nstatebutton; id : 308; states : 3; coordinates : 0,20,60,20; text1 : a; text2 : d; text3 : n; }
    AutoSwitch { class : nstatebutton; id : 211; states : 2; coordinates : 0,40,60,20; text1 : m; text2 : a; }
    MetricImperialUnits { class : togglebutton; id : 213; coordinates : 0,60,60,20; text1 : mi; text2 : km; }
    PowersaveMode { class : togglebutton; id : 212; coordinates : 0,80,60,20; text1 : on; text2 : off; }
    SmartCenterToggleButton { class : togglebutton; id : 305; coordinates : 0,100,60,20; text1 : on; text2 : off; }
  }
  PreferredPetrolArea { BrandList { class : listbox; id : 5; coordinates : 0,0,300,100; elemminheight : 20; } }
  SelectFastPoiAmbitSearchCategory { FastPoiAmbitSearchTextListBox { class : listbox; id : 6; coordinates : 0,0,300,100; elemminheight : 20; } }
}
)";

// The ranges must fit the firsttextid and lasttextid of the drop-downs: 900 to 903 gives four
// rotation rows, 910 to 912 three design rows, and 920 to 921 serves the four two-way choices. The
// 52001 to 52005 texts name the POI groups, some with a number and "#" in front to exercise the
// sorting.
constexpr char kMapDisplayTexts[] = R"(
  900 : "auto"; 901 : "heading"; 902 : "north"; 903 : "3d"; 910 : "auto"; 911 : "day"; 912 : "night";
  920 : "first"; 921 : "second"; 53021 : "Others";
  52001 : "10#Bakery"; 52002 : "20#apothecary"; 52003 : "30#Cafe"; 52004 : "Top"; 52005 : "Next";
)";

// Stands in for the offboard switch. Setting and saving are kept apart: a set value shows at once
// in value, while Save only counts, so a test can tell that closing the screen saved exactly once.
class CountingOffboard : public OffboardRasterSwitch {
 public:
  int GetAutoSwitch() const override { return value; }
  void SetAutoSwitch(int v) override { value = v; }
  void Save() override { ++saves; }
  int value = 0;
  int saves = 0;
};

// The host runs on the fixture's settings_, while the tests pass their screens separate settings
// objects. What a test reads back therefore comes from the screen and not from the host.
class MapDisplayScreensTest : public SkinHostFixture {
 protected:
  // The skin has to be written before Init, which loads it. A failed ASSERT leaves only this
  // helper and not the calling test, so later failures in the same test may merely follow from
  // this one.
  void MakeSkin(const char* forms) {
    WriteSkin(std::string(kAreaTexts) + kMapDisplayTexts, forms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
  }
  // Opens the form with the screen as its own event target.
  template <typename Form>
  Form* Open(const char* name, Form* form) {
    EXPECT_TRUE(host_->OpenForm(name, form, nullptr, form, nullptr, nullptr, 1));
    return form;
  }
  // Leaves the event target null. The POI test can use this because it sends the form no events:
  // it selects a row and closes.
  template <typename Form>
  Form* OpenPlain(const char* name, Form* form) {
    EXPECT_TRUE(host_->OpenForm(name, form, nullptr, nullptr, nullptr, nullptr, 1));
    return form;
  }
  // The order matters: CloseForm still works with the form, so the delete must come second. The
  // caller's pointer, and element pointers taken from the form, must not be used afterwards.
  void Close(const char* name, SkinForm* form) {
    host_->CloseForm(name, 0);
    delete form;
  }
  // Returns -99 when the element is missing, is no drop-down or has no list. No test expects that
  // number, so a broken skin fails the comparison instead of crashing.
  static int Position(SkinForm* form, int id) {
    auto* box = dynamic_cast<DropDown*>(FindFormElement(form, id));
    return box && box->GetList() ? box->GetList()->GetSelected() : -99;
  }
  // Also used for the skin's togglebutton elements, which the cast accepts as n-state buttons. As
  // above, -99 marks an element that is missing or of another class.
  static int State(SkinForm* form, const char* name) {
    auto* button = dynamic_cast<NStateButton*>(FindFormElement(form, name));
    return button ? button->GetState() : -99;
  }
  // Selecting the row does not by itself tell the form; message 23 does, and the form must consume
  // it. The function returns void because ASSERT_NE needs that.
  static void Choose(MapConfigArea* form, int id, int position) {
    auto* box = dynamic_cast<DropDown*>(FindFormElement(form, id));
    ASSERT_NE(box, nullptr);
    box->GetList()->Select(position, true);
    EXPECT_TRUE(form->OnElementEvent(box, 23));
  }

  MemorySettings store_;
};

}  // namespace

TEST(MapConfigAreaTest, ValuesAndPositionsAndTheStateMessages) {
  struct Rotation {
    int position;
    int mode;
  };
  // The modes do not rise with the positions: position 2 is mode 17 and position 3 is mode 10.
  // Both directions are checked for each pair, so the two mappings cannot drift apart.
  for (const Rotation& r : {Rotation{0, 5}, Rotation{1, 9}, Rotation{2, 17}, Rotation{3, 10}}) {
    EXPECT_EQ(MapConfigArea::RotationOfPosition(r.position), r.mode);
    EXPECT_EQ(MapConfigArea::PositionOfRotation(r.mode), r.position);
  }
  EXPECT_EQ(MapConfigArea::RotationOfPosition(-1), 5) << "no list";
  // An unknown mode falls back to the first position, so the mappings are not inverse for it: 12
  // gives position 0, and position 0 gives mode 5.
  EXPECT_EQ(MapConfigArea::PositionOfRotation(12), 0);
  // The list has three designs, so position 3 and the -1 of an empty selection both give design 0.
  for (int position : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(position);
    const int expected[] = {1, 2, 3, 0};
    EXPECT_EQ(MapConfigArea::DesignOfPosition(position), position >= 0 && position < 3 ? expected[position] : 0);
  }
  const int byState[] = {1, 2, 3, 0};
  for (int state = 0; state < 4; ++state) EXPECT_EQ(MapConfigArea::DesignOfState(state), byState[state]);
  EXPECT_EQ(MapConfigArea::PositionOfDesign(2), 1);
  EXPECT_EQ(MapConfigArea::PositionOfDesign(3), 2);
  // Design 0 has no row of its own and shares position 0 with design 1. Going back from position 0
  // gives 1, not 0.
  EXPECT_EQ(MapConfigArea::PositionOfDesign(0), 0);
  // 33 + the state left; past the last state back to 0.
  struct Message {
    int message, states, next;
  };
  // The new state is (message - 33 + 1) modulo the number of states. Message 35 leaves state 2:
  // with four states the next is 3, with three it wraps to 0.
  for (const Message& m : {Message{33, 3, 1}, Message{34, 3, 2}, Message{35, 3, 0}, Message{35, 4, 3}, Message{36, 4, 0},
                           Message{33, 2, 1}, Message{34, 2, 0}}) {
    EXPECT_EQ(MapConfigArea::NewStateOfMessage(m.message, m.states), m.next) << m.message << " of " << m.states;
  }
}

TEST_F(MapDisplayScreensTest, TheDropDownStyleShowsTheStoreAndKeepsChoicesUntilItCloses) {
  MakeSkin(kMapDisplayDropDowns);
  struct Case {
    const char* name;
    std::vector<std::pair<const char16_t*, std::uint32_t>> stored;
    // The first three are list positions, and smart is a button state. For power saving and smart
    // centre, 0 means on and 1 means off, the reverse of the stored numbers.
    int rotation, design, powerSave, smart;
    std::uint32_t rotateAfterClose;
  };
  const Case cases[] = {
      {"nothing stored", {}, 1, 0, 0, 0, 9},
      // 12 is no mode of the list: shown as the first, and kept unless the user picks it.
      {"a rotation of 12", {{u"Rotate", 12}}, 0, 0, 0, 0, 12},
      {"night, north up, no smart centre", {{u"Rotate", 17}, {u"Design", 3}, {u"SmartCenter", 0}}, 2, 2, 0, 1, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings settings;
    // The numbers have to be in place before Reload, since the store takes its values from the
    // settings there.
    for (const auto& [name, value] : c.stored) settings.numbers[{u"MapConfig", name}] = value;
    MapConfigStore store(settings);
    store.Reload();
    CountingOffboard offboard;
    offboard.value = 1;
    auto* form = Open("MapConfigArea", new MapConfigArea(store, &offboard));
    EXPECT_EQ(Position(form, 10165), c.rotation);
    EXPECT_EQ(Position(form, 10200), c.design);
    EXPECT_EQ(Position(form, 10201), 1) << "the offboard switch";
    EXPECT_EQ(Position(form, 10212), c.powerSave);
    EXPECT_EQ(State(form, "SmartCenterToggleButton"), c.smart);
    EXPECT_FALSE(FindFormElement(form, 10209)->IsVisible()) << "no unit manager: no choice of units";
    Close("MapConfigArea", form);
    // Reading a missing key with [] would give 0, so the 9 in the first case proves that closing
    // wrote the default rotation.
    EXPECT_EQ((settings.numbers[{u"MapConfig", u"Rotate"}]), c.rotateAfterClose) << "saved also when unchanged";
    EXPECT_EQ(offboard.saves, 1);
  }

  // Choices: picked, kept in the store, written when the screen closes.
  MemorySettings settings;
  settings.numbers[{u"MapConfig", u"Rotate"}] = 12;
  MapConfigStore store(settings);
  store.Reload();
  CountingOffboard offboard;
  auto* form = Open("MapConfigArea", new MapConfigArea(store, &offboard));
  // Position 0 is already the one shown for the stored 12. Picking it again must still count as a
  // choice, so that the store moves from 12 to RotationOfPosition(0), which is 5.
  Choose(form, 10165, 0);
  EXPECT_EQ(store.GetRotation(), 5) << "12 becomes 5 once picked";
  Choose(form, 10200, 2);
  EXPECT_EQ(store.GetDesign(), 3);
  Choose(form, 10212, 1);
  EXPECT_FALSE(store.IsPowerSaveOn());
  Choose(form, 10201, 1);
  EXPECT_EQ(offboard.value, 1);
  // Uses count because [] would insert the key and so create the very entry whose absence is
  // checked.
  EXPECT_TRUE(settings.numbers.count({u"MapConfig", u"Design"}) == 0) << "nothing written before closing";
  Close("MapConfigArea", form);
  EXPECT_EQ((settings.numbers[{u"MapConfig", u"Rotate"}]), 5u);
  EXPECT_EQ((settings.numbers[{u"MapConfig", u"Design"}]), 3u);
  EXPECT_EQ((settings.numbers[{u"CommonSettings", u"PowerSave"}]), 0u);
}

TEST_F(MapDisplayScreensTest, TheButtonStyleCyclesItsStatesAndHidesTheUnitsWithoutAnEnglishVoice) {
  MakeSkin(kMapDisplayButtons);
  // The voice name decides whether the units can be chosen. Both passes send the same messages, so
  // differences in the result come from the voice alone.
  for (const char* voice : {"EnglishVoicePrompter", "GermanVoicePrompter"}) {
    SCOPED_TRACE(voice);
    MemorySettings settings;
    // The unit manager is declared before the store that keeps a pointer to it, so it is destroyed
    // after it. Its text lookup knows only number 7000 and returns null for all others.
    UnitManager units(settings, [voice](int number) -> const char* { return number == 7000 ? voice : nullptr; });
    units.Load();
    MapConfigStore store(settings);
    store.SetUnitManager(&units);
    store.Reload();
    auto* form = Open("MapConfigArea", new MapConfigArea(store, nullptr));
    EXPECT_EQ(State(form, "RotateToggleButton"), 1);
    EXPECT_EQ(State(form, "DesignButton"), 0);
    EXPECT_EQ(State(form, "PowersaveMode"), 0);
    EXPECT_EQ(State(form, "SmartCenterToggleButton"), 0);
    const bool english = std::string(voice) == "EnglishVoicePrompter";
    EXPECT_EQ(FindFormElement(form, "MetricImperialUnits")->IsVisible(), english);
    EXPECT_EQ(State(form, "MetricImperialUnits"), english ? 1 : 0) << "metric shows state 1";

    // The three-state design button: 1 → 2 → 3 → 1.
    SkinElement* design = FindFormElement(form, "DesignButton");
    // The message carries the state left, so the result does not depend on what the button
    // currently shows. Message 33 leaves state 0 for state 1, which is design 2; 35 leaves state
    // 2, wraps to 0 and gives design 1.
    for (const auto& [message, expected] : std::vector<std::pair<int, int>>{{33, 2}, {34, 3}, {35, 1}}) {
      EXPECT_TRUE(form->OnElementEvent(design, message));
      EXPECT_EQ(store.GetDesign(), expected) << message;
    }
    SkinElement* rotate = FindFormElement(form, "RotateToggleButton");
    EXPECT_TRUE(form->OnElementEvent(rotate, 34));  // state 1 left: 2, north up
    EXPECT_EQ(store.GetRotation(), 17);
    EXPECT_TRUE(form->OnElementEvent(rotate, 36)) << "the fourth state left: back to the first";
    EXPECT_EQ(store.GetRotation(), 5);
    EXPECT_TRUE(form->OnElementEvent(FindFormElement(form, "SmartCenterToggleButton"), 33));
    EXPECT_FALSE(store.IsSmartCenterOn());
    // The return value says whether the event was consumed, not whether it had an effect: the
    // power saving and unit buttons return false and still change their value, unlike the design,
    // rotation and smart centre buttons.
    EXPECT_FALSE(form->OnElementEvent(FindFormElement(form, "PowersaveMode"), 33)) << "handled, not consumed";
    EXPECT_FALSE(store.IsPowerSaveOn());
    EXPECT_FALSE(form->OnElementEvent(FindFormElement(form, "MetricImperialUnits"), 34));
    EXPECT_EQ(units.GetUnitMode(), 1);
    EXPECT_FALSE(form->OnElementEvent(FindFormElement(form, "AutoSwitch"), 30)) << "a plain tap";
    Close("MapConfigArea", form);
    EXPECT_EQ((settings.numbers[{u"MapConfig", u"Rotate"}]), 5u);
    // The unit message was sent in both passes and GetUnitMode gave 1 in both, yet the mode is
    // written only with the English voice, where the choice is offered.
    EXPECT_EQ(settings.numbers.count({u"UnitManager", u"UnitMode"}) > 0, english) << "the unit manager saved with the store";
  }
}

// A four-state design button reaches design 0 (day).
TEST_F(MapDisplayScreensTest, AFourStateDesignButtonReachesDesignZero) {
  MakeSkin(R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  MapConfigArea { DesignButton { class : nstatebutton; id : 308; states : 4; coordinates : 0,20,60,20; text1 : a; text2 : d; text3 : n; text4 : z; } }
}
)");
  MemorySettings settings;
  MapConfigStore store(settings);
  store.Reload();
  auto* form = Open("MapConfigArea", new MapConfigArea(store, nullptr));
  SkinElement* design = FindFormElement(form, "DesignButton");
  // With four states, message 35 leads to state 3, which is design 0, where the three-state button
  // already wraps. Message 36 then wraps to state 0, design 1.
  for (const auto& [message, expected] : std::vector<std::pair<int, int>>{{33, 2}, {34, 3}, {35, 0}, {36, 1}}) {
    EXPECT_TRUE(form->OnElementEvent(design, message));
    EXPECT_EQ(store.GetDesign(), expected) << message;
  }
  Close("MapConfigArea", form);
}

TEST(PreferredPetrolsTest, LoadsBrandIdentifiersAndSavesTheCodes) {
  MemorySettings settings;
  PairArray list;
  // A pair put in beforehand shows that loading clears the list even when there is nothing stored
  // to replace it.
  list.Add(WordPair{1, 1});
  LoadPreferredPetrols(list, &settings);
  EXPECT_EQ(list.GetSize(), 0) << "emptied; nothing stored";
  settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = u"1000,1024";
  LoadPreferredPetrols(list, &settings);
  ASSERT_EQ(list.GetSize(), 2);
  // The identifier is the code's low 24 bits with 0x3000000 set above them; the second word of the
  // pair stays 0.
  EXPECT_EQ(list[0], (WordPair{1000 | 0x3000000u, 0}));
  EXPECT_EQ(list[1], (WordPair{1024 | 0x3000000u, 0}));
  // A field that is no number names no brand: it is skipped, as the result lists skip it, and
  // never becomes brand 0.
  settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = u"x,1000,,12a, 1024 ,4294967296";
  LoadPreferredPetrols(list, &settings);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[0], (WordPair{1000 | 0x3000000u, 0}));
  EXPECT_EQ(list[1], (WordPair{1024 | 0x3000000u, 0}));
  EXPECT_EQ(ReadPreferredPetrolCodes(&settings), (std::vector<std::uint32_t>{1000, 1024}));
  settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = u"16777217";  // 2^24 + 1: the low 24 bits
  LoadPreferredPetrols(list, &settings);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list[0].first, 1 | 0x3000000u);
  // Saving drops the 0x3000000 again, so identifier 0x3000001 is written as "1" and not as the
  // 16777217 that was loaded.
  SavePreferredPetrols(list, &settings);
  EXPECT_EQ((settings.texts[{u"CommonSettings", u"PreferredPetrols"}]), u"1");
  // The text held "1" just before, so the empty result shows that saving an empty list replaces
  // the old choice.
  SavePreferredPetrols(PairArray(), &settings);
  EXPECT_EQ((settings.texts[{u"CommonSettings", u"PreferredPetrols"}]), u"");
}

TEST_F(MapDisplayScreensTest, ThePetrolScreenShowsTheStoredBrandsAndWritesTheChosenInTableOrder) {
  MakeSkin(kMapDisplayButtons);
  MemorySettings settings;
  // 1000 and 1024 are the brands in rows 20 and 4, so rows do not follow the codes. 999 belongs to
  // no row and therefore marks none.
  settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = u"1000,1024,999";
  auto* form = Open("PreferredPetrolArea", new PreferredPetrolArea(&settings));
  auto* list = dynamic_cast<ListBox*>(FindFormElement(form, "BrandList"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetEntryCount(), 29) << "28 brands and the other brands";
  EXPECT_EQ(list->GetEntry(4)->text.value_or(""), "BP");
  EXPECT_EQ(list->GetEntry(20)->text.value_or(""), "Shell");
  EXPECT_EQ(list->GetEntry(28)->text.value_or(""), "Others");
  for (int i = 0; i < 29; ++i) EXPECT_EQ(list->GetEntry(i)->state, i == 4 || i == 20 ? 1 : 0) << i;
  // A choice flips the entry: Agip chosen, BP no more.
  SkinMessage chosen(29, nullptr, nullptr);
  // The row is selected first, so that the form handles the message with that row as the list's
  // selection. The message itself carries only null pointers.
  for (int position : {0, 4}) {
    list->Select(position, true);
    EXPECT_FALSE(form->HandleMessage(list, &chosen));
  }
  EXPECT_EQ(list->GetEntry(0)->state, 1);
  EXPECT_EQ(list->GetEntry(4)->state, 0);
  Close("PreferredPetrolArea", form);
  // Rows 0 and 20 are left on, with codes 1003 and 1000. They are written from the top row down,
  // not by number or in the order of choosing.
  EXPECT_EQ((settings.texts[{u"CommonSettings", u"PreferredPetrols"}]), u"1003,1000") << "table order; 999 dropped";

  // Nothing chosen: an empty text.
  settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = u"1003";
  form = Open("PreferredPetrolArea", new PreferredPetrolArea(&settings));
  // The list is looked up again because the earlier pointer belonged to the form that was closed
  // and deleted.
  list = dynamic_cast<ListBox*>(FindFormElement(form, "BrandList"));
  list->Select(0, true);
  form->HandleMessage(list, &chosen);
  Close("PreferredPetrolArea", form);
  EXPECT_EQ((settings.texts[{u"CommonSettings", u"PreferredPetrols"}]), u"");
}

TEST_F(MapDisplayScreensTest, TheQuickPoiCategoryScreenSortsTheGroupsAndStoresOnlyAChange) {
  MakeSkin(kMapDisplayButtons);
  // The SettingsStore below works in \Settings\, so that folder is created first under the
  // device's host folder.
  std::filesystem::create_directories(device_.HostFolder() + "/Settings");
  SettingsStore settings(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
  PoiTreeCatalogues catalogues;
  NavEngineHost host(nullptr, u"\\Settings\\Velomar.reg", u"\\Settings\\");
  host.SetMapCatalogues(&catalogues);
  PoiHostNavigation navigation;
  // The screen receives only the navigation object and reaches the category tree from there
  // through the host and its catalogues. All of these are locals that must outlive the forms.
  navigation.host = &host;
  // The proximity search's groups: 55 (text "30#Cafe"), 101 ("Next"), 7 ("10#Bakery"), 100 ("Top"),
  // 8 ("20#apothecary"), 9 (no text: not listed).
  PoiCategoryTree& tree = catalogues.tree;
  PoiCategoryNode* root = tree.RootOf(PoiCategoryTree::kProximitySearch);
  // The order of adding is mixed on purpose of the check: it fixes the child indexes used below,
  // 55 being child 0 and 7 being child 2, and differs from the sorted order.
  const std::pair<int, int> groups[] = {{55, 52003}, {101, 52005}, {7, 52001}, {100, 52004}, {8, 52002}, {9, 0}};
  for (const auto& [id, text] : groups) {
    root->AddChild(id);
    if (text) tree.SetCategoryItem(id, std::make_unique<PoiCategoryItem>(0, text));
  }
  // A missing list gives an empty vector and a row without text gives "?", so either shows up as a
  // difference from the expected texts.
  const auto entries = [](SkinForm* form) {
    std::vector<std::string> texts;
    auto* list = dynamic_cast<ListBox*>(FindFormElement(form, SelectFastPoiAmbitSearchCategory::kListName));
    for (int i = 0; list && i < list->GetEntryCount(); ++i) texts.push_back(list->GetEntry(i)->text.value_or("?"));
    return texts;
  };
  // By the texts after "#", case ignored: the numbers before it do not count.
  const std::vector<std::string> sorted = {"Top", "Next", "20#apothecary", "10#Bakery", "30#Cafe"};
  auto* form = OpenPlain("SelectFastPoiAmbitSearchCategory", new SelectFastPoiAmbitSearchCategory(&navigation, &settings));
  EXPECT_EQ(entries(form), sorted);
  auto* list = dynamic_cast<ListBox*>(FindFormElement(form, SelectFastPoiAmbitSearchCategory::kListName));
  EXPECT_EQ(list->GetSelected(), 4) << "the default, group 55";
  Close("SelectFastPoiAmbitSearchCategory", form);
  std::uint8_t bytes[64];
  std::uint16_t size = 0;
  EXPECT_FALSE(settings.ReadBinary(String(u"CommonSettings"), String(u"FastPoiAmbitSearchCategory"), bytes, sizeof bytes, size))
      << "unchanged: nothing written";

  form = OpenPlain("SelectFastPoiAmbitSearchCategory", new SelectFastPoiAmbitSearchCategory(&navigation, &settings));
  list = dynamic_cast<ListBox*>(FindFormElement(form, SelectFastPoiAmbitSearchCategory::kListName));
  // No message follows the selection, so the form picks up the chosen row while closing. Row 3 is
  // child 2 of the root, which shows that the row is translated back from the sorted order.
  list->Select(3, true);  // "10#Bakery", group 7
  Close("SelectFastPoiAmbitSearchCategory", form);
  EXPECT_EQ(GetFastPoiAmbitSearchCategory(&navigation, &settings), root->GetChild(2)) << "the quick search's category";

  // A stored path the tree no longer has: none, and the screen starts from the top-level group.
  const std::uint8_t stale[8] = {2, 0, 0, 0, 40, 0, 0, 0};
  settings.WriteBinary(String(u"CommonSettings"), String(u"FastPoiAmbitSearchCategory"), stale, sizeof stale);
  EXPECT_EQ(GetFastPoiAmbitSearchCategory(&navigation, &settings), nullptr);
  form = OpenPlain("SelectFastPoiAmbitSearchCategory", new SelectFastPoiAmbitSearchCategory(&navigation, &settings));
  EXPECT_EQ(entries(form), sorted);
  // The starting group is the first child in tree order, 55, although it is listed in the last
  // row. The lookup function gives null for the same stored path; only the screen falls back.
  EXPECT_EQ(static_cast<SelectFastPoiAmbitSearchCategory*>(form)->GetKept(), root->GetChild(0));
  Close("SelectFastPoiAmbitSearchCategory", form);
}

// The language, keyboard and time zone screens of the settings unit, on a fixture skin and a
// fixture program folder whose "res" folder holds some languages: the language list and the
// restart it asks for, the keyboard stored on selection, and the time zone lists by continent with
// the choice stored when the screen closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/AppComponents.h"
#include "app/frame/LanguageSettings.h"
#include "app/frame/NavAppObject.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "foundation/SettingsStore.h"
#include "settings/NumberedTexts.h"
#include "settings/SelectKeyboard.h"
#include "settings/SelectLanguage.h"
#include "settings/SelectTimeZone.h"
#include "settings/SettingSC.h"
#include "settings/SettingsScreens.h"
#include "settings/ValueList.h"
#include "settings/tests/support/RecordingScreens.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

// The ids here are the ones the tests look up: 10 and 10218 for the language and keyboard lists,
// 10221 for the single zone list of the Europe form, 10158 and 10220 for the zone and daylight
// drop-downs of the other. A list is filled from the texts between its first and last id, so a
// continent without such a pair, like number 3 in the time zone test, gets no zone entries.
constexpr char kLanguageScreensForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  BackToSettingsMenu { B { class : skintext; id : 10077; text : back; } }
  SelectLanguage { LanguageTextListBox { class : listbox; id : 10; coordinates : 0,0,320,100; elemminheight : 20;
                                         firsttextid : 15601; lasttextid : 15606; } }
  LangSelectionExit { T { class : skintext; id : 1; text : restart; } }
  SelectKeyboard { Keyboards { class : listbox; id : 10218; coordinates : 0,0,320,60; elemminheight : 20; } }
  SelectTimeZone { Zones { class : listbox; id : 10221; coordinates : 0,0,320,100; elemminheight : 20;
                           FirstTextIDEurope : 15620; LastTextIDEurope : 15624;
                           FirstTextIDNorthAmerica : 15630; LastTextIDNorthAmerica : 15631;
                           FirstTextIDOceania : 15640; LastTextIDOceania : 15641; } }
  SelectTimeZoneAndDayLight
  {
    Zones2 { class : dropdown; id : 10158; coordinates : 0,0,320,20; listbox : ZoneEntries; listboxform : ZonePopup;
             FirstTextIDEurope : 15620; LastTextIDEurope : 15624;
             FirstTextIDNorthAmerica : 15630; LastTextIDNorthAmerica : 15631;
             FirstTextIDOceania : 15640; LastTextIDOceania : 15641; }
    Modes { class : dropdown; id : 10220; coordinates : 0,30,320,20; listbox : ModeEntries; listboxform : ModePopup;
            FirstDayLightTextID : 15650; LastDayLightTextID : 15652; }
  }
  ZonePopup { coordinates : 0,0,320,100; ZoneEntries { class : listbox; coordinates : 0,0,320,100; elemminheight : 20; } }
  ModePopup { coordinates : 0,0,320,100; ModeEntries { class : listbox; coordinates : 0,0,320,100; elemminheight : 20; } }
}
)";

// Languages 1 (gb), 3 (de), 9 (dk) and 2 (fr) named; 0 is never offered; 15606 has no comma.
// Zone text 15622 is missing inside the European range.
constexpr char kLanguageScreensTexts[] = R"(
  15601 : "1,English"; 15602 : "3,Deutsch"; 15603 : "2,Francais"; 15604 : "9,Dansk"; 15605 : "0,Device";
  15606 : "Klingon";
  15620 : "0,Berlin"; 15621 : "1,London"; 15623 : "3,Helsinki"; 15624 : "2,Athens";
  15630 : "12,Pacific"; 15631 : "15,Eastern"; 15640 : "30,Perth"; 15641 : "32,Sydney";
  15650 : "0,Automatic"; 15651 : "1,Summer time"; 15652 : "2,Winter time";
  20460 : "standardkeyboard,Letters"; 20461 : "phonekeyboard,Phone keys";
)";

// Each object Make builds holds a pointer or reference to an earlier one: the access wraps the
// store, the language settings use the access, and the unit gets the store, the host and the
// language settings. They therefore have to be released from the unit backwards.
class LanguageScreensTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    // The application is the navigator's: the language confirmation sets its reboot flag.
    app_.reset();
    // The old application is reset before this line because a plain assignment would construct the
    // new object while the old one still lived.
    app_ = std::make_unique<NavAppObject>();
    skin_ = GetSkinManager();
  }

  void TearDown() override {
    // A test may already have dropped the unit at the end of its loop, hence the check. The unit
    // goes first, then what it points to, with the store last.
    if (unit_) unit_->Deactivate();
    unit_.reset();
    languages_.reset();
    access_.reset();
    store_.reset();
    SkinHostFixture::TearDown();
  }

  // The unit over the fixture skin with the languages installed (folder codes) and LangID stored
  // (0: none); with `languageReg` a "Language.reg" lies beside the settings file.
  SettingSC& Make(const std::vector<std::string>& installed, std::uint32_t langId, bool languageReg = false) {
    // The skin has to be on disk before the host is initialised further down.
    WriteSkin(std::string(kAreaTexts) + kLanguageScreensTexts, kLanguageScreensForms);
    const std::string root = device_.HostFolder();
    std::filesystem::create_directories(root + "/Settings");
    // An installed language is nothing more than an empty folder named by its code, so removing
    // "Program" uninstalls them all.
    for (const std::string& code : installed) std::filesystem::create_directories(root + "/Program/res/" + code);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LanguageSettings is built. Its content "old" is no language, which lets a test tell a
    // rewritten file from an untouched one.
    if (languageReg) std::ofstream(root + "/Settings/Language.reg") << "old";
    // Calling Make again destroys the previous store here, while a unit from the earlier call
    // would still point to it. Tests that loop over Make must therefore deactivate and reset unit_
    // first.
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    if (langId) store_->WriteDword(String(u"CommonSettings"), String(u"LangID"), langId);
    access_ = std::make_unique<SettingsStoreAccess>(store_.get());
    languages_ = std::make_unique<LanguageSettings>(*access_, String(u"\\Settings\\"), String(u"\\Program\\"));
    unit_ = std::make_unique<SettingSC>(store_.get());
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    unit_->SetSkinHost(host_.get());
    // The exit code is only recorded, so a test can carry on after the unit has asked to end the
    // program.
    unit_->SetExitHandler([this](int code) { exits_.push_back(code); });
    SettingsUnitContext context;
    context.screens = &screens_;
    context.language = languages_.get();
    unit_->Init(context);
    return *unit_;
  }

  ListBox* LanguageList() { return dynamic_cast<ListBox*>(skin_->FindElement(SelectLanguage::kListName)); }

  // A missing list gives no entries and an entry without text gives "?", so either shows up as a
  // difference in the comparison instead of a crash.
  static std::vector<std::string> Entries(ListBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; list && i < list->GetEntryCount(); ++i) texts.push_back(list->GetEntry(i)->text.value_or("?"));
    return texts;
  }

  // The fallback 12345 is no value the tests store, so a missing setting cannot pass for an
  // expected one.
  std::uint32_t StoredNumber(const char16_t* name, std::uint32_t fallback = 12345) {
    std::uint32_t value = fallback;
    store_->ReadDword(String(u"CommonSettings"), String(name), value, fallback);
    return value;
  }

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsStoreAccess> access_;
  std::unique_ptr<LanguageSettings> languages_;
  std::unique_ptr<SettingSC> unit_;
  // Declared after unit_, this would be destroyed before it if the members were left to their own
  // order; TearDown resets the unit while the screens still exist.
  RecordingScreens screens_;
  std::vector<int> exits_;
  const AreaRect rect_{0, 319, 40, 199};
};

}  // namespace

// The range ends arrive as strings and both count. Ids 1 to 5 give three entries, from 1, 4 and 5:
// id 2 has no comma and id 3 has no text, and both are passed over without ending the walk.
TEST(NumberedTextsTest, ARangeOfSkinTextsGivesItsNumberedEntries) {
  const auto lookup = [](int id) -> const char* {
    switch (id) {
      case 1: return "7,Seven";
      case 2: return "no comma";
      case 4: return "12,Twelve, with a comma";
      case 5: return ",empty number";
      default: return nullptr;
    }
  };
  const std::vector<NumberedText> texts = ReadNumberedTexts("1", "5", lookup);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].value, 7);
  EXPECT_EQ(texts[0].name, "Seven");
  EXPECT_EQ(texts[1].value, 12);
  EXPECT_EQ(texts[1].name, "Twelve, with a comma") << "everything after the first comma";
  // A text that starts with the comma is kept, with its empty number read as 0.
  EXPECT_EQ(texts[2].value, 0);
  // A null or empty end, or a first id above the last, gives an empty result.
  for (const auto& [first, last] : std::vector<std::pair<const char*, const char*>>{
           {nullptr, "5"}, {"1", nullptr}, {"", "5"}, {"1", ""}, {"5", "1"}}) {
    EXPECT_TRUE(ReadNumberedTexts(first, last, lookup).empty());
  }
  // A mistyped range is cut, not walked for millions of ids.
  int asked = 0;
  // Counting the lookups shows the cut directly, since a lookup that finds nothing would give an
  // empty result with or without it.
  ReadNumberedTexts("0", "2000000000", [&asked](int) -> const char* {
    ++asked;
    return nullptr;
  });
  EXPECT_LE(asked, 1000);
}

TEST_F(LanguageScreensTest, TheLanguageListOffersTheInstalledLanguagesSortedWithTheActiveOneSelected) {
  struct Case {
    const char* name;
    std::vector<std::string> installed;
    std::uint32_t langId;
    std::vector<std::string> entries;
    int selected;
  };
  // Rows are sorted by name, not by language number or text id: with gb, de and dk installed,
  // Dansk (9) comes before Deutsch (3) and English (1), so the active language 3 is row 1. The
  // folders "default" and "us" add no row because no skin text names them. Language 17 has no row
  // either, so the selection falls on row 0.
  const Case cases[] = {
      // "fr" is named by the skin but not installed; 0 and the text without a comma never show.
      {"German active", {"gb", "de", "dk", "default"}, 3, {"Dansk", "Deutsch", "English"}, 1},
      {"English active", {"gb", "de"}, 1, {"Deutsch", "English"}, 1},
      {"an active language the skin does not name", {"gb", "us"}, 17, {"English"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingSC& unit = Make(c.installed, c.langId);
    SkinForm* form = unit.CreateArea(37, rect_);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(unit.GetLanguageForm(), form);
    // The form keeps the stored language even when the list cannot show it: 17 stays 17 while
    // "English" is selected.
    EXPECT_EQ(unit.GetLanguageForm()->GetCurrentLanguage(), c.langId);
    EXPECT_EQ(Entries(LanguageList()), c.entries);
    EXPECT_EQ(LanguageList()->GetSelected(), c.selected);
    unit.DestroyArea(37, form);
    EXPECT_EQ(unit.GetLanguageForm(), nullptr);
    unit_->Deactivate();
    unit_.reset();
    host_->Exit();
    host_.reset();
    // Without this the folders would pile up over the cases: "dk" from the first one would add
    // "Dansk" to the second list.
    std::filesystem::remove_all(device_.HostFolder() + "/Program");
  }
}

// 10169 with the language in use leaves the settings; with another it asks for the restart, whose
// confirmation writes the language, saves and ends with 99 (rebooting the device only when the
// shell's "Language.reg" was rewritten).
TEST_F(LanguageScreensTest, ChoosingALanguageAsksForTheRestartOnlyWhenItChanges) {
  for (bool languageReg : {false, true}) {
    SCOPED_TRACE(languageReg ? "with Language.reg" : "without Language.reg");
    SettingSC& unit = Make({"gb", "de"}, 1, languageReg);
    std::vector<std::string> targets;
    RecordingTarget mapMenu(targets, "MapMenu");
    skin_->RegisterActionTarget("MapMenu", &mapMenu);
    // Both passes share one application object, so the flag is put into a known state before each.
    NavAppObject::Get()->SetRebootFlag(false);

    unit.OnAction("10167", nullptr);
    ASSERT_EQ(unit.GetAreaType(), 37);
    // One entry in the history here gives the later check for an empty history something to prove.
    ASSERT_EQ(unit.GetAreaHistory().size(), 1u);
    SkinForm* form = unit.CreateArea(37, rect_);
    ASSERT_NE(form, nullptr);
    ListBox* list = LanguageList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Entries(list), (std::vector<std::string>{"Deutsch", "English"}));

    // The one in use again: history cleared, the map menu asked to leave, nothing written.
    EXPECT_TRUE(unit.OnAction("10169", nullptr));
    EXPECT_TRUE(unit.GetAreaHistory().empty());
    EXPECT_EQ(targets, std::vector<std::string>{"MapMenu leave"});
    EXPECT_EQ(unit.GetAreaType(), 37);

    // Row 0 is "Deutsch" because of the sorting; its number, 3, is what the unit has to remember
    // as the chosen language.
    list->Select(0, true);  // Deutsch
    targets.clear();
    EXPECT_TRUE(unit.OnAction("10169", nullptr));
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(unit.GetAreaType(), 47);
    EXPECT_EQ(unit.GetMenuType(), 13);
    EXPECT_EQ(unit.GetChosenLanguage(), 3);
    EXPECT_EQ(StoredNumber(u"LangID"), 1u) << "written only on confirmation";
    // The form is gone before the confirmation, so action 10188 has to take the language from the
    // unit and cannot read it from the list.
    unit.DestroyArea(37, form);

    // An unrelated value gives the store something to save besides the language.
    store_->WriteDword(String(u"CommonSettings"), String(u"Probe"), 1);
    EXPECT_TRUE(unit.OnAction("10188", nullptr));
    EXPECT_EQ(exits_, std::vector<int>{99});
    EXPECT_EQ(StoredNumber(u"LangID"), 3u);
    EXPECT_FALSE(store_->IsSavePending()) << "saved before the exit";
    EXPECT_EQ(NavAppObject::Get()->GetRebootFlag(), languageReg);
    const std::string regFile = device_.HostFolder() + "/Settings/Language.reg";
    EXPECT_EQ(std::filesystem::exists(regFile), languageReg) << "rewritten, never created";
    if (languageReg) {
      // Starts at 0, so the 3 checked below can only come from the file.
      std::uint32_t fromFile = 0;
      EXPECT_TRUE(languages_->ReadLanguageReg(fromFile));
      EXPECT_EQ(fromFile, 3u);
    }

    // 10189 ends with 99 without writing the language.
    exits_.clear();
    // The stored language goes back to 1 while 3 is set as the chosen one. Finding 1 after action
    // 10189 then shows that it ignored the choice, although it still saves and exits.
    store_->WriteDword(String(u"CommonSettings"), String(u"LangID"), 1);
    unit.SetChosenLanguage(3);
    EXPECT_TRUE(unit.OnAction("10189", nullptr));
    EXPECT_EQ(exits_, std::vector<int>{99});
    EXPECT_EQ(StoredNumber(u"LangID"), 1u);
    EXPECT_FALSE(store_->IsSavePending());

    // The skin manager was given the address of mapMenu, which goes out of scope at the end of
    // this pass, so it has to be unregistered first.
    skin_->UnregisterActionTarget("MapMenu");
    unit_->Deactivate();
    unit_.reset();
    host_->Exit();
    host_.reset();
    // The recorded codes belong to the fixture and would otherwise carry over into the next pass,
    // as would the settings folder removed below. "Program" may stay, since both passes install
    // the same languages.
    exits_.clear();
    std::filesystem::remove_all(device_.HostFolder() + "/Settings");
  }
}

TEST_F(LanguageScreensTest, TheKeyboardIsStoredOnSelectionUnlessItIsTheStoredOne) {
  SettingSC& unit = Make({"gb"}, 1);
  // Reads the store afresh on each call; "(none)" stands for a missing value, which keeps it apart
  // from a stored empty text.
  const auto stored = [this] {
    String text;
    store_->ReadString(String(u"CommonSettings"), String(u"Keyboard"), text, String(u"(none)"));
    return std::u16string(text.GetWide() ? text.GetWide() : u"");
  };
  struct Case {
    const char* name;
    const char16_t* before;  // null: nothing stored
    int shown;               // the entry selected when the screen opens
    int choose;
    const char16_t* after;
  };
  // Row 0 is "standardkeyboard" and row 1 "phonekeyboard", in the order of their text ids. The
  // stored name is matched without regard to case, so choosing row 1 over "PhoneKeyboard" writes
  // nothing and keeps that spelling. "bigkeys" matches no row: row 0 is only shown, and choosing
  // it does write, because it differs from what is stored.
  const Case cases[] = {
      {"nothing stored: the standard keyboard", nullptr, 0, 1, u"phonekeyboard"},
      {"stored, another case", u"PhoneKeyboard", 1, 1, u"PhoneKeyboard"},
      {"back to the standard one", u"phonekeyboard", 1, 0, u"standardkeyboard"},
      {"an unknown keyboard shows the first", u"bigkeys", 0, 0, u"standardkeyboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) {
      store_->WriteString(String(u"CommonSettings"), String(u"Keyboard"), String(c.before));
    } else {
      store_->DeleteValue(String(u"CommonSettings"), String(u"Keyboard"));
    }
    unit.OnAction("41", nullptr);
    ASSERT_EQ(unit.GetAreaType(), 50);
    SkinForm* form = unit.CreateArea(50, rect_);
    ASSERT_NE(form, nullptr);
    auto* list = dynamic_cast<ListBox*>(FindFormElement(form, SelectKeyboard::kListElement));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Letters", "Phone keys"}));
    EXPECT_EQ(list->GetSelected(), c.shown);
    EXPECT_EQ(stored(), c.before ? c.before : u"(none)") << "opening writes nothing";
    // The list tells the form's own handler (the form was opened with it as event target).
    if (list->GetSelected() == c.choose) {
      // When the wanted row is already selected, the message is handed to the form directly, so
      // the case does not depend on Select reporting a row that has not changed.
      SkinMessage changed(SkinMessage::kSelection, nullptr, nullptr);
      dynamic_cast<SelectKeyboard*>(form)->HandleMessage(list, &changed);
    } else {
      list->Select(c.choose, true);
    }
    EXPECT_EQ(stored(), c.after) << "written at once";
    unit.DestroyArea(50, form);
    // Leaves the screen again, so that the next case opens it anew with its own stored keyboard.
    unit.OnAction("10077", nullptr);
  }

  // Other events are not the form's; the selection event is answered even without the list.
  SelectKeyboard loose(access_.get());
  SkinNode node(nullptr);
  node.id = SelectKeyboard::kListElement;
  SkinElement element(&node);
  EXPECT_TRUE(loose.OnElementEvent(&element, SkinMessage::kSelection));
  EXPECT_FALSE(loose.OnElementEvent(&element, SkinMessage::kTapAction));
  node.id = 10219;
  // A new element is built after the id has changed, so the check does not depend on when an
  // element reads its node's id.
  SkinElement other(&node);
  EXPECT_FALSE(loose.OnElementEvent(&other, SkinMessage::kSelection));
}

TEST_F(LanguageScreensTest, TheTimeZoneFormFollowsTheContinentAndStoresTheChoiceOnClosing) {
  SettingSC& unit = Make({"gb"}, 1);
  // The manager belongs to the unit and outlives the single cases, so each of them sets both the
  // zone and the mode before opening a form.
  TimeZoneManager& zones = unit.GetTimeZoneManager();
  struct Case {
    const char* name;
    int continent;
    int zoneBefore, modeBefore;
    const char* form;
    std::vector<std::string> zoneEntries;
    int zoneShown;
    int choose;  // entry to select, -1: none
    int zoneAfter, modeAfter;
  };
  // Zone rows follow the text ids, and the value stored is the number in the text, not the row:
  // Helsinki is row 2 but zone 3. For North America, zone 15 shows row 1, and choosing row 0
  // stores 12 while mode 1 stays. For Oceania, zone 1 is not in the list, so row 0 is shown and
  // closing stores its 30 although nothing was chosen. With no zone list, zone 14 and mode 2 are
  // left as they were.
  const Case cases[] = {
      // 15622 is missing: "Helsinki" (3) still finds its entry. Closing Europe's form resets a
      // daylight mode other than 0, whether or not the zone changed.
      {"Europe, texts missing", 0, 3, 2, "SelectTimeZone", {"Berlin", "London", "Helsinki", "Athens"}, 2, -1, 3, 0},
      {"Europe, London chosen", 0, 0, 1, "SelectTimeZone", {"Berlin", "London", "Helsinki", "Athens"}, 0, 1, 1, 0},
      {"North America", 1, 15, 1, "SelectTimeZoneAndDayLight", {"Pacific", "Eastern"}, 1, 0, 12, 1},
      {"Oceania, a zone of another continent", 2, 1, 0, "SelectTimeZoneAndDayLight", {"Perth", "Sydney"}, 0, -1, 30, 0},
      {"no zone list", 3, 14, 2, "SelectTimeZoneAndDayLight", {}, -1, -1, 14, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zones.SetTimeZone(c.zoneBefore);
    zones.SetDstMode(c.modeBefore);
    // The controller asks for the continent through this callback, and the answer decides both the
    // form and the range of zone texts.
    SelectTimeZoneController controller(host_.get(), &zones, [&c] { return c.continent; });
    EXPECT_STREQ(controller.FormName(), c.form);
    SkinForm* form = controller.CreateForm(38, rect_);
    ASSERT_NE(form, nullptr);
    SkinElement* zoneElement = FindFormElement(form, c.continent == 0 ? 10221 : 10158);
    ASSERT_NE(zoneElement, nullptr);
    // Gives the list behind either kind of element, so the same checks serve Europe's list box and
    // the drop-down of the other form.
    ListBox* list = ValueListOf(zoneElement);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Entries(list), c.zoneEntries);
    if (c.zoneShown >= 0) {
      EXPECT_EQ(list->GetSelected(), c.zoneShown);
    }
    if (c.continent != 0) {
      ListBox* modes = ValueListOf(FindFormElement(form, 10220));
      ASSERT_NE(modes, nullptr);
      EXPECT_EQ(Entries(modes), (std::vector<std::string>{"Automatic", "Summer time", "Winter time"}));
      // The daylight texts number their modes 0, 1 and 2 in row order, so here the mode can be
      // compared with the row.
      EXPECT_EQ(modes->GetSelected(), c.modeBefore);
    }
    if (c.choose >= 0) list->Select(c.choose, true);
    // Selecting a row changes only the list; DestroyForm below reads the selection and passes it
    // to the manager.
    EXPECT_EQ(zones.GetTimeZone(), c.zoneBefore) << "stored only when the screen closes";
    controller.DestroyForm(38, form);
    EXPECT_EQ(zones.GetTimeZone(), c.zoneAfter);
    EXPECT_EQ(zones.GetDstMode(), c.modeAfter);
    // The zone has to reach the settings store too, not just the manager.
    EXPECT_EQ(StoredNumber(u"TimeZone"), static_cast<std::uint32_t>(c.zoneAfter));
  }
  // The unit opens the screen through its own controller (Europe without maps).
  unit.OnAction("10157", nullptr);
  EXPECT_EQ(unit.GetAreaType(), 38);
  ASSERT_NE(unit.GetTimeZoneController(), nullptr);
  SkinForm* form = unit.CreateArea(38, rect_);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(unit.GetTimeZoneController()->GetForm(), form);
  unit.DestroyArea(38, form);
  // The controller must forget the form once it is destroyed, or it would keep a pointer to a dead
  // object.
  EXPECT_EQ(unit.GetTimeZoneController()->GetForm(), nullptr);
}

// The shell's language, time zone and MP3 popup screens with a fixture skin: the drop-downs and
// the list filled from the numbered texts, the selection of the stored value, what leaving the
// language screen stores, and the popup option written into the navigator's file and key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Registry.h"
#include "programs/shell/ConfigScreen.h"
#include "programs/shell/tests/support/ShellFixture.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"

namespace {

// Each drop-down names its list box and the popup form holding it; both names must match those in
// kConfigPopups.
const char kConfigForms[] =
    "    LanguageDropDownBox { class : dropdown; coordinates : 10,30,200,30; listbox : LanguageTextListBox;\n"
    "             listboxform : LanguagePopup; droppedcoordinates : 10,60,200,150; }\n"
    "    TimeZoneDropDownBox { class : dropdown; coordinates : 240,30,200,30; listbox : TimeZoneTextListBox;\n"
    "             listboxform : TimeZonePopup; droppedcoordinates : 240,60,200,150; }\n";
const char kConfigPopups[] =
    "  LanguagePopup\n  {\n    coordinates : 0,0,200,150;\n"
    "    LanguageTextListBox { class : listbox; coordinates : 0,0,200,150; elemminheight : 30; }\n  }\n"
    "  TimeZonePopup\n  {\n    coordinates : 0,0,200,150;\n"
    "    TimeZoneTextListBox { class : listbox; coordinates : 0,0,200,150; elemminheight : 30; }\n  }\n";
// This list stands directly on its form, without a drop-down, so the tests find it by its own
// name.
const char kMp3Form[] = "    MP3PopupListBox { class : listbox; coordinates : 10,30,200,120; elemminheight : 30; }\n";

// Languages 0 (never stored), 1, 3 and 17 (whose label keeps its comma), a text without a comma,
// and two entries for 3; the zones 0 to 2; the popup options 0 and 1.
const char kConfigTexts[] =
    "  20000 : \"0,Default\";\n  20001 : \"1,English\";\n  20002 : \"3,Deutsch\";\n  20003 : \"no comma\";\n"
    "  20004 : \"17,English, US\";\n  20005 : \"3,Deutsch (AT)\";\n"
    "  20100 : \"0,UTC\";\n  20101 : \"1,CET\";\n  20102 : \"2,EET\";\n"
    "  41000 : \"0,Never,shown\";\n  41001 : \"1,Allowed\";\n";

// Tests start the shell themselves through StartConfig, which lets them prepare the navigator's
// file beforehand or start several shells in a row.
class ConfigScreenTest : public ShellRunTest {
 protected:
  // Only the texts can be replaced. The forms stay the same, so a test can leave out the language
  // texts and still have both drop-downs.
  void StartConfig(const std::string& texts = kConfigTexts) {
    Install({u"de", u"us"});
    Start(Skin({}, texts, {{"ConfigScreen", kConfigForms}, {"MP3PopupSettingsScreen", kMp3Form}}, kConfigPopups));
  }
  // Null when the element is missing or is not a drop-down.
  ListBox* List(const char* dropDown) {
    auto* box = dynamic_cast<DropDown*>(SkinManager::Instance()->FindElement(dropDown));
    return box ? box->GetList() : nullptr;
  }
  // Writes each entry as "value:label", which shows how a text was split: "17,English, US" becomes
  // "17:English, US". A null list gives no entries.
  static std::vector<std::string> Entries(ListBox* list) {
    std::vector<std::string> entries;
    for (int i = 0; list && i < list->GetEntryCount(); ++i) {
      ListEntry* entry = list->GetEntry(i);
      entries.push_back(std::to_string(entry->userData) + ":" + entry->text.value_or(""));
    }
    return entries;
  }
  // 0xFFFFFFFF stands for a missing value, but a stored time zone of -1 reads the same, so the two
  // cannot be told apart here.
  std::uint32_t StoredShell(const char16_t* name) {
    std::uint32_t value = 0xFFFFFFFFu;
    AppServices::Get()->GetSettingsStore()->ReadDword(String(kShellCommon), String(name), value, 0xFFFFFFFFu);
    return value;
  }
};

TEST_F(ConfigScreenTest, TheDropDownsShowTheChoicesAndTheStoredValues) {
  StartConfig();
  // Set before the screen opens, because the lists take their selection from the settings at that
  // point.
  Settings().SetLangId(3);
  Settings().SetTimeZone(2);
  ASSERT_TRUE(Action("MainFU", "Config"));
  ce::RunUntilIdle();
  ListBox* language = List("LanguageDropDownBox");
  ListBox* zone = List("TimeZoneDropDownBox");
  ASSERT_NE(language, nullptr);
  ASSERT_NE(zone, nullptr);
  // Six language texts give five entries, as the one without a comma is dropped. Value 3 stands at
  // indexes 2 and 4, and the later one is selected.
  EXPECT_EQ(Entries(language),
            std::vector<std::string>({"0:Default", "1:English", "3:Deutsch", "17:English, US", "3:Deutsch (AT)"}));
  EXPECT_EQ(language->GetSelected(), 4) << "the last entry of the value";
  EXPECT_EQ(Entries(zone), std::vector<std::string>({"0:UTC", "1:CET", "2:EET"}));
  EXPECT_EQ(zone->GetSelected(), 2);
  // Filled anew at each opening.
  ASSERT_TRUE(Action("MainFU", "Main"));
  ASSERT_TRUE(Action("MainFU", "Config"));
  // Entries added to the old ones would make 10.
  EXPECT_EQ(List("LanguageDropDownBox")->GetEntryCount(), 5);
}

TEST_F(ConfigScreenTest, WithoutLanguageTextsTheDropDownStaysEmptyAndTheLanguageIsKept) {
  StartConfig("  20100 : \"0,UTC\";\n");
  // Taken from the running shell rather than fixed, as the start has already chosen a language.
  // The test only asks that leaving the screen does not change it.
  const int language = Settings().GetLangId();
  ASSERT_TRUE(Action("MainFU", "Config"));
  EXPECT_EQ(List("LanguageDropDownBox")->GetEntryCount(), 0);
  ASSERT_TRUE(Action("MainFU", "Main"));
  EXPECT_EQ(Settings().GetLangId(), language);
  EXPECT_FALSE(Settings().IsRestartPending());
}

// Leaving the screen by any request stores a changed choice, saves and sets the restart flag.
TEST_F(ConfigScreenTest, LeavingTheScreenStoresOnlyRealChanges) {
  struct Case {
    const char* name;
    // The settings given to the shell before the screen opens; -1 as the zone means none chosen
    // yet.
    int langId;
    int timeZone;
    // The picks are positions in the lists, not values: position 2 of the languages is
    // "3,Deutsch", so that row expects langAfter 3.
    int pickLanguage;  // -1: no choice
    int pickZone;
    const char* leave;  // the request that leaves
    int langAfter;
    int zoneAfter;
    bool restart;
    std::uint32_t storedLang;  // in the shell's settings; 0xFFFFFFFF: not stored
    // A save writes both values, so the rows that change only the zone expect LangID 1 in the
    // store as well. The row that changes only the language saves zone -1, which reads back as
    // 0xFFFFFFFF.
    std::uint32_t storedZone;
  } cases[] = {
      {"no choice on a fresh shell", 1, -1, -1, -1, "Main", 1, -1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"the same language again", 1, -1, 1, -1, "Main", 1, -1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"language 0 is never stored", 1, -1, 0, -1, "Main", 1, -1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"another language", 1, -1, 2, -1, "Main", 3, -1, true, 3, 0xFFFFFFFFu},
      {"another zone, the same screen asked", 1, 0, -1, 1, "Config", 1, 1, true, 1, 1},
      // The first zone is what a fresh shell shows: choosing it is no change.
      {"the shown zone on a fresh shell", 1, -1, -1, 0, "Main", 1, -1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"another zone on a fresh shell", 1, -1, -1, 1, "Main", 1, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartConfig();
    Settings().SetLangId(c.langId);
    Settings().SetTimeZone(c.timeZone);
    ASSERT_TRUE(Action("MainFU", "Config"));
    if (c.pickLanguage >= 0) List("LanguageDropDownBox")->Select(c.pickLanguage, true);
    if (c.pickZone >= 0) List("TimeZoneDropDownBox")->Select(c.pickZone, true);
    // In the "Config" row the screen asked for is already open; the choice must be stored all the
    // same, and the restart flag then brings up the reboot screen.
    EXPECT_TRUE(Action("MainFU", c.leave));
    EXPECT_EQ(Settings().GetLangId(), c.langAfter);
    EXPECT_EQ(Settings().GetTimeZone(), c.zoneAfter);
    EXPECT_EQ(Settings().IsRestartPending(), c.restart);
    // A pending restart wins over the requested screen; otherwise the numbers are the types of the
    // main (1) and language (2) screens.
    EXPECT_EQ(Current(), c.restart ? ShellScreens::kReboot : (std::string(c.leave) == "Main" ? 1 : 2));
    EXPECT_EQ(StoredShell(u"LangID"), c.storedLang);
    EXPECT_EQ(StoredShell(u"TimeZone"), c.storedZone);
    // The shell ends before the clean-up below, because Exit saves the settings store; values
    // deleted earlier could be written back.
    WhileTheClockRuns([&] { shell_->Exit(); });
    shell_.reset();
    // The next case starts from a shell without stored values.
    SettingsStore store(String(u"VidirOzirur"), String(kShellSettingsFolder), nullptr);
    store.DeleteValue(String(kShellCommon), String(u"LangID"));
    store.DeleteValue(String(kShellCommon), String(u"TimeZone"));
    // The deletions are flushed before the next round's StartConfig, so that LangID or TimeZone
    // from one row cannot decide the result of another.
    store.Flush();
  }
}

TEST_F(ConfigScreenTest, TheMp3PopupOptionGoesIntoTheNavigatorsFileAndKey) {
  // The file starts with 1, so the selection of entry 1 below shows that the option was read and
  // not just defaulted to the first entry. Choosing 0 afterwards is then a visible change.
  ASSERT_TRUE(ShellWrite(kShellNavigatorFile, ShellRegText("\"AllowMP3Popup\"=dword:00000001")));
  StartConfig();
  ASSERT_TRUE(Action("MainFU", "MP3PopupSettings"));
  auto* list = dynamic_cast<ListBox*>(SkinManager::Instance()->FindElement("MP3PopupListBox"));
  ASSERT_NE(list, nullptr);
  // Unlike the language labels, which keep later commas, "0,Never,shown" gives only "Never".
  EXPECT_EQ(Entries(list), std::vector<std::string>({"0:Never", "1:Allowed"})) << "a label ends at its second comma";
  EXPECT_EQ(list->GetSelected(), 1);
  list->Select(0, true);
  EXPECT_TRUE(Action("SaveMP3PopupSettings", "any"));
  // Saving also returns to the main screen, which closes the form with the list; the last check of
  // this test relies on that.
  EXPECT_EQ(Current(), ShellScreens::kMain);
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"AllowMP3Popup"), 0u);
  ce::HKEY key = nullptr;
  ASSERT_EQ(ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, u"Software\\KORVEX\\Velomar\\CommonSettings", 0, 0, &key),
            ce::ERROR_SUCCESS);
  // Starts at 7, which is neither option, so a query that leaves the variable untouched cannot
  // pass for a stored 0.
  ce::DWORD value = 7, size = sizeof value, type = 0;
  EXPECT_EQ(ce::RegQueryValueEx(key, u"AllowMP3Popup", nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size),
            ce::ERROR_SUCCESS);
  EXPECT_EQ(value, 0u);
  ce::RegCloseKey(key);
  // Without the screen's list the action answers false.
  EXPECT_FALSE(Action("SaveMP3PopupSettings", "any"));
}

// No option is written before the start here, unlike in the test above, and the list still has to
// open with a selection: entry 0, "Never".
TEST_F(ConfigScreenTest, AnUnreadableOptionSelectsTheFirstEntry) {
  StartConfig();
  ASSERT_TRUE(Action("MainFU", "MP3PopupSettings"));
  auto* list = dynamic_cast<ListBox*>(SkinManager::Instance()->FindElement("MP3PopupListBox"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSelected(), 0);
}

}  // namespace

// The start-screen shell in this process: its language choice and the restore of the navigator's
// settings file on a simulated device, and its screens and actions with a fixture skin, a
// recording launcher and the test clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "programs/shell/tests/support/ShellFixture.h"

namespace {

// The rows fix an order of precedence. A non-zero LangID in Language.reg wins, and a zero one asks
// for the device's language even though velomar.reg holds 1. Without Language.reg the navigator's
// LangID counts, then the device. A language that is not installed falls back to gb, then to the
// lowest installed index.
TEST_F(ShellDeviceTest, LanguageFromLanguageRegTheNavigatorsFileOrTheDevice) {
  struct Case {
    const char* name;
    // The order of this list has no effect on the result: {it, fr} with the missing language 3
    // gives 2 for fr, not 7 for it, which is named first.
    std::initializer_list<const char16_t*> installed;
    ce::WORD device;
    const char* languageReg;  // null: no file
    const char* navigatorLangId;  // null: no value
    bool chosen;
    // Compared only when chosen is true, so the 0 in the last row is a filler and not the index of
    // "default".
    int index;
  } cases[] = {
      {"Language.reg 0: the device's language", {u"gb", u"de"}, 0x0407, "00000000", "00000001", true, 3},
      {"Language.reg wins over velomar.reg", {u"gb", u"de"}, 0x0409, "00000003", "00000001", true, 3},
      {"English (United States)", {u"gb", u"us"}, 0x0409, nullptr, nullptr, true, 17},
      {"other English", {u"gb", u"us"}, 0x0809, nullptr, nullptr, true, 1},
      {"an unlisted language: gb", {u"gb", u"us"}, 0x0411, nullptr, nullptr, true, 1},
      {"an unlisted language with default", {u"default", u"gb"}, 0x0411, nullptr, nullptr, true, 0},
      {"de missing, gb present", {u"gb", u"fr"}, 0x0409, nullptr, "00000003", true, 1},
      {"first available without gb", {u"it", u"fr"}, 0x0409, nullptr, "00000003", true, 2},
      {"no Language.reg: LangID of velomar.reg", {u"gb", u"it"}, 0x0409, nullptr, "00000007", true, 7},
      {"no language at all", {}, 0x0409, nullptr, nullptr, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own device tree. A row with null writes no file and deletes none, so a
    // Language.reg left by the row before would decide its result. SetUp has to run again after
    // the new root exists, because the folders the fixture prepares belong to it.
    ce::TestDeviceRoot root;
    SetUp();
    Install(c.installed);
    SetDeviceLanguage(c.device);
    if (c.languageReg) {
      ASSERT_TRUE(ShellWrite(std::u16string(kShellSettingsFolder) + u"Language.reg",
                             ShellRegText(std::string("\"LangID\"=dword:") + c.languageReg)));
    }
    if (c.navigatorLangId) {
      ASSERT_TRUE(ShellWrite(kShellNavigatorFile, ShellRegText(std::string("\"LangID\"=dword:") + c.navigatorLangId)));
    }
    // No language has the index -1, so a call that returns true without setting the index fails
    // the comparison below.
    int index = -1;
    EXPECT_EQ(ShellApp::ChooseLanguage(String(kShellProgramFolder), String(kShellSettingsFolder), index), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(index, c.index);
    }
  }
}

// A missing file and an empty one both count as lost and take the factory's 5, while a file with
// content keeps its own 2 and must not be overwritten.
TEST_F(ShellDeviceTest, TheNavigatorsSettingsFileComesBackFromTheFactoryCopy) {
  const std::u16string factory = std::u16string(kShellProgramFolder) + u"velomar_orig.reg";
  ASSERT_TRUE(ShellWrite(factory, ShellRegText("\"LangID\"=dword:00000005")));
  // The source is made read-only because a plain file copy carries that attribute along. The
  // navigator's file has to end up writable all the same, or later settings could not be saved.
  ce::SetFileAttributes(factory.c_str(), ce::FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* name;
    const char* present;  // null: no file
    std::uint32_t langId;
  } cases[] = {{"missing", nullptr, 5}, {"empty", "", 5}, {"present", "\"LangID\"=dword:00000002", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DeleteFile refuses a read-only file, so the attribute is cleared first. Otherwise a copy
    // left read-only by one case would survive into the next.
    ce::SetFileAttributes(kShellNavigatorFile, ce::FILE_ATTRIBUTE_NORMAL);
    ce::DeleteFile(kShellNavigatorFile);
    if (c.present) {
      // Null, "" and text are three different cases: no file, a file of zero bytes without even a
      // registry header, and a valid settings file.
      ASSERT_TRUE(ShellWrite(kShellNavigatorFile, *c.present ? ShellRegText(c.present) : ""));
    }
    ShellApp::RestoreNavigatorSettings(String(kShellProgramFolder), String(kShellSettingsFolder));
    EXPECT_EQ(ShellDword(kShellNavigatorFile, u"LangID"), c.langId);
    EXPECT_FALSE(ce::GetFileAttributes(kShellNavigatorFile) & ce::FILE_ATTRIBUTE_READONLY) << "a writable copy";
  }
}

TEST_F(ShellRunTest, StartsAtTheMainScreenWithItsLanguageAndHidesTheMp3Button) {
  Start(Skin());
  EXPECT_EQ(Current(), ShellScreens::kMain);
  EXPECT_EQ(Settings().GetLangId(), 1);
  SkinElement* mp3 = SkinManager::Instance()->FindElement("MP3SettingsButton");
  ASSERT_NE(mp3, nullptr);
  EXPECT_FALSE(mp3->IsShown()) << "no MP3 player below \\My Flash Disk\\";
  // -1 means that no zone has been chosen. The hand-over to the navigator relies on this value to
  // leave TimeZone out of the file.
  EXPECT_EQ(Settings().GetTimeZone(), -1);
}

TEST_F(ShellRunTest, AnInstalledMp3PlayerShowsItsButton) {
  // CreateDirectory makes one level at a time, so the parent comes first in the list.
  for (const char16_t* folder : {u"\\My Flash Disk", u"\\My Flash Disk\\Tolvan"}) ce::CreateDirectory(folder, nullptr);
  // The single byte "x" is enough: the presence of the file decides, not its content. It is
  // written before the start, so the main screen finds it when it is first shown.
  ASSERT_TRUE(ShellWrite(u"\\My Flash Disk\\Tolvan\\MP3Player.exe", "x"));
  Start(Skin());
  EXPECT_TRUE(SkinManager::Instance()->FindElement("MP3SettingsButton")->IsShown());
}

TEST_F(ShellRunTest, MainScreenActionsSwitchScreens) {
  // The named form is left out of the fixture skin, which makes the DeviceInfo step below fail.
  Start(Skin({"DeviceInfoScreen"}));
  // The steps share one running shell, so their order matters: where an action fails or shows
  // nothing, current repeats the screen of the step before. "DeviceInfo" stays at 11 after
  // "BatteryStatus", and "main" stays at 14 because action texts are case-sensitive. "Top"
  // succeeds without changing the screen, and asking for the screen already shown succeeds too.
  struct Step {
    const char* action;
    bool result;
    int current;
  } steps[] = {
      {"Config", true, 2},          {"Main", true, 1},           {"PhoneFake", true, 4},
      {"Brightness", true, 8},      {"Powermanagement", true, 9}, {"SetupVolume", true, 10},
      {"BatteryStatus", true, 11},  {"DeviceInfo", false, 11},   // no such form: the screen stays
      {"FactoryDefaults", true, 13}, {"MP3PopupSettings", true, 14}, {"MP3PopupSettings", true, 14},
      {"main", false, 14},          {"Top", true, 14},           {"Unknown", false, 14},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    EXPECT_EQ(Action("MainFU", step.action), step.result);
    ce::RunUntilIdle();
    EXPECT_EQ(Current(), step.current);
  }
  EXPECT_TRUE(Exists("LabelMP3PopupSettingsScreen"));
  EXPECT_FALSE(Exists("LabelBatteryStatus")) << "the previous form is unloaded";
  EXPECT_FALSE(App().GetMainScreenActions().OnAction(nullptr, nullptr));
  EXPECT_FALSE(SkinManager::Instance()->IsExitRequested());
  EXPECT_TRUE(Action("MainFU", "Exit"));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

// The pending flag replaces the screen, not the result: each action still reports success, but the
// current screen is kReboot whichever one was asked for.
TEST_F(ShellRunTest, TheRestartFlagTurnsEveryScreenIntoTheRebootScreen) {
  Start(Skin());
  Settings().SetRestartPending(true);
  for (const char* action : {"Main", "Config", "Brightness"}) {
    SCOPED_TRACE(action);
    EXPECT_TRUE(Action("MainFU", action));
    EXPECT_EQ(Current(), ShellScreens::kReboot);
  }
  EXPECT_TRUE(Exists("LabelRebootScreen"));
}

TEST_F(ShellRunTest, ShellActionsTable) {
  Start(Skin());
  // The counters belong to the simulated device and not to this test, so a copy is kept and only
  // the difference is checked.
  const ce::DeviceActivity before = ce::GetDeviceActivity();
  EXPECT_TRUE(Action("PDFU", "KalDisp"));
  EXPECT_EQ(ce::GetDeviceActivity().touchCalibrations, before.touchCalibrations + 1);
  EXPECT_TRUE(Action("PDFU", "Top"));
  EXPECT_FALSE(Action("PDFU", "Unknown"));
  EXPECT_FALSE(Action("PDFU", "reboot")) << "exact texts";
  EXPECT_FALSE(shell_->GetActions().OnAction(nullptr, nullptr));

  // "LaunchUB" hands the language over (a zone of -1 stays out), starts the program as it is,
  // without parameters, and keeps the shell running.
  EXPECT_FALSE(Action("PDFU", "LaunchUB"));
  // The launcher records "program|parameters", so nothing after the bar means the program was
  // started without parameters. The action returns false although the start took place, so its
  // result can't be read as a failure to launch.
  EXPECT_EQ(launched_, std::vector<std::string>({"VelomarApp.exe|"}));
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"LangID"), 1u);
  // ShellDword gives 0xFFFFFFFF for a value that is not in the file, which is how the checks here
  // tell "not written" from a written zone.
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), 0xFFFFFFFFu) << "no zone written for -1";
  EXPECT_FALSE(SkinManager::Instance()->IsExitRequested());

  // "LaunchUBDirect" starts it with its parameters and ends the shell.
  EXPECT_TRUE(Action("PDFU", "LaunchUBDirect"));
  EXPECT_EQ(launched_.back(), "VelomarApp.exe|-p 1");
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

TEST_F(ShellRunTest, LaunchUBLeavesTheFileAloneWhileTheNavigatorRuns) {
  Start(Skin());
  ce::WNDCLASS wc{};
  wc.lpfnWndProc = ce::DefWindowProc;
  wc.lpszClassName = u"SkinFrame";
  ce::RegisterClass(&wc);
  // A window with this class and title is all that marks the navigator as running; no second
  // process is needed.
  const ce::HWND navigator =
      ce::CreateWindowEx(0, u"SkinFrame", u"Velomar", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The zone must be a real one here. With -1 nothing would be written in either case, and the
  // check would pass without proving that the window held the write back.
  Settings().SetTimeZone(3);
  EXPECT_FALSE(Action("PDFU", "LaunchUB"));
  EXPECT_EQ(launched_.size(), 1u) << "started all the same";
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), 0xFFFFFFFFu);
  ce::DestroyWindow(navigator);
  // The same action with the same settings now writes the 3, so the window alone made the
  // difference.
  EXPECT_FALSE(Action("PDFU", "LaunchUB"));
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), 3u);
}

TEST_F(ShellRunTest, SaveMapAndStartWritesTheMapStartsFromTheProgramFolderAndEnds) {
  Start(Skin());
  // An old map is already in the file, so the first case has to replace a value. The second case
  // then finds x.psf from the first and has to remove it, since null means that no map is chosen.
  ASSERT_TRUE(RegFile::FormatString(String(kShellNavigatorFile), String(kShellCommon), String(u"CurrentPsf"),
                                    String(u"old.psf")));
  struct Case {
    const char* map;  // null: none chosen
    const char* written;  // null: no value
  } cases[] = {{"SD\\/MapRegions/x.psf", "SD\\/MapRegions/x.psf"}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map ? c.map : "none");
    Settings().SetCurrentPsf(c.map);
    const std::uint32_t start = ce::GetTickCount();
    // The action itself waits out the 7 seconds before it returns, so the test clock has to move
    // during the call.
    WhileTheClockRuns([&] { EXPECT_TRUE(Action("PDFU", "SaveMapAndStart")); });
    EXPECT_GE(ce::GetTickCount() - start, 7000u) << "the shell ends 7 s after the start";
    String value;
    EXPECT_EQ(RegFile::ReadString(String(kShellNavigatorFile), String(kShellCommon), String(u"CurrentPsf"), value),
              c.written != nullptr);
    if (c.written) {
      EXPECT_EQ(String(kEncodingNarrow, value).GetNarrow(), std::string(c.written));
    }
    EXPECT_EQ(launched_.back(), "\\Storage\\Velomar\\VelomarApp.exe|-p 1");
    EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
  }
}

TEST_F(ShellRunTest, StartNaviShowsTheStartScreenThenStartsTheNavigator20msLater) {
  Start(Skin());
  EXPECT_TRUE(Action("MainFU", "StartNavi"));
  EXPECT_EQ(Current(), ShellScreens::kStartupNavi);
  // Handling the waiting messages without moving the clock must not start anything: the launch
  // hangs on the delay, not on the next idle moment.
  ce::RunUntilIdle();
  EXPECT_TRUE(launched_.empty());
  clock_.Advance(MainScreenActions::kStartDelayMs);
  WhileTheClockRuns([] { ce::RunUntilIdle(); });
  EXPECT_EQ(launched_, std::vector<std::string>({"\\Storage\\Velomar\\VelomarApp.exe|-p 1"}));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

// While a language or zone change waits for the restart, every start and the reboot hand both
// over first; not while the navigator's frame exists, and a zone of -1 never.
TEST_F(ShellRunTest, APendingChangeIsHandedOverByEveryStartAndTheReboot) {
  struct Case {
    const char* action;
    int zone;
    bool navigatorRuns;
    std::uint32_t langId;
    std::uint32_t timeZone;
  } cases[] = {{"SaveMapAndStart", 2, false, 3, 2}, {"LaunchUBDirect", 2, false, 3, 2}, {"Reboot", 2, false, 3, 2},
               {"Reboot", -1, false, 3, 0xFFFFFFFFu}, {"SaveMapAndStart", 2, true, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  // Language 3 set below is de, so its folder is installed before the shell starts.
  Install({u"de"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.action << " " << c.zone << " " << c.navigatorRuns);
    ce::SetFileAttributes(kShellNavigatorFile, ce::FILE_ATTRIBUTE_NORMAL);
    ce::DeleteFile(kShellNavigatorFile);
    // The file is rewritten for each case with an unrelated value only. A LangID or TimeZone found
    // afterwards can therefore come only from this case's action, and 0xFFFFFFFF shows that it
    // wrote none.
    ASSERT_TRUE(ShellWrite(kShellNavigatorFile, ShellRegText("\"Other\"=dword:00000001")));
    Start(Skin());
    // The changes are made after the start, since the shell settles its own language while
    // starting. The pending flag goes with them, as it marks the change as not yet handed over.
    Settings().SetLangId(3);
    Settings().SetTimeZone(c.zone);
    Settings().SetRestartPending(true);
    ce::HWND navigator = nullptr;
    if (c.navigatorRuns) {
      ce::WNDCLASS wc{};
      wc.lpfnWndProc = ce::DefWindowProc;
      wc.lpszClassName = u"SkinFrame";
      ce::RegisterClass(&wc);
      navigator = ce::CreateWindowEx(0, u"SkinFrame", u"Velomar", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    WhileTheClockRuns([&] { EXPECT_TRUE(Action("PDFU", c.action)); });
    EXPECT_EQ(ShellDword(kShellNavigatorFile, u"LangID"), c.langId);
    EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), c.timeZone);
    if (navigator) ce::DestroyWindow(navigator);
    // The shell is ended and destroyed, and its last messages handled, before the next case starts
    // another one in the same process.
    WhileTheClockRuns([&] { shell_->Exit(); });
    shell_.reset();
    ce::RunUntilIdle();
  }
}

// The factory reset empties "\My Flash Disk\" and the settings folder of the five names after the
// shell's end (which saves its own file), then reboots 500 ms later.
TEST_F(ShellRunTest, TheFactoryResetDeletesTheSettingsFilesAfterTheEndAndReboots) {
  const std::vector<std::u16string> names = {u"Velomar.reg", u"VidirOzirur.reg", u"vx.cdb", u"Navi.mvf", u"Started.reg"};
  ce::CreateDirectory(u"\\My Flash Disk", nullptr);
  ce::CreateDirectory(u"\\My Flash Disk\\vx.cdb", nullptr);  // a whole tree goes too
  // The shell's own file in "\My Flash Disk\" would make that its settings folder: the image's
  // settings stay in \Storage\Settings\Navigation\.
  for (const std::u16string& name : names) {
    if (name != u"VidirOzirur.reg") {
      ASSERT_TRUE(ShellWrite(name == u"vx.cdb" ? u"\\My Flash Disk\\vx.cdb\\part" : u"\\My Flash Disk\\" + name, "x"));
    }
    // In the settings folder vx.cdb is a plain file, while on the flash disk it is a folder with a
    // file in it, so the reset has to cope with both forms of the same name.
    ASSERT_TRUE(ShellWrite(kShellSettingsFolder + name, "x"));
  }
  // A read-only file must be deleted as well, which a bare DeleteFile would refuse.
  ce::SetFileAttributes((std::u16string(kShellSettingsFolder) + u"Navi.mvf").c_str(), ce::FILE_ATTRIBUTE_READONLY);
  Start(Skin());
  const int reboots = ce::GetDeviceActivity().reboots;
  // The target alone triggers the reset; the action text after it is not looked at.
  EXPECT_TRUE(Action("RestoreFactoryDefaultsFU", "anything"));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
  EXPECT_TRUE(ShellExists(std::u16string(kShellSettingsFolder) + u"Velomar.reg")) << "nothing deleted before the end";
  // Taken after the action and before Exit, so the delay measured is the one between the shell's
  // end and the reboot, not time spent in the action.
  const std::uint32_t start = ce::GetTickCount();
  WhileTheClockRuns([&] { EXPECT_EQ(shell_->Exit(), 0); });
  shell_.reset();
  for (const std::u16string& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    EXPECT_FALSE(ShellExists(u"\\My Flash Disk\\" + name));
    EXPECT_FALSE(ShellExists(kShellSettingsFolder + name));
  }
  EXPECT_EQ(ce::GetDeviceActivity().reboots, reboots + 1);
  EXPECT_GE(ce::GetTickCount() - start, StartShell::kRebootDelayMs);
}

TEST_F(ShellRunTest, TheMapSelectionTextStartsTheNavigatorAtOnce) {
  // No action is sent here: text 8006 set to "1" makes the start itself launch the navigator. That
  // is why the clock has to run around Start, where the other tests run it around an action.
  WhileTheClockRuns([&] { Start(Skin({}, "  8006 : \"1\";\n")); });
  EXPECT_EQ(launched_, std::vector<std::string>({"\\Storage\\Velomar\\VelomarApp.exe|-p 1"}));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

}  // namespace

// The start-screen shell in this process: its language choice and the restore of the navigator's
// settings file on a simulated device, and its screens and actions with a fixture skin, a
// recording launcher and the test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "programs/shell/FactoryResetAction.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellApp.h"
#include "programs/shell/ShellLauncher.h"
#include "programs/shell/StartShell.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kShellProgramFolder[] = u"\\Storage\\Velomar\\";
constexpr char16_t kShellSettingsFolder[] = u"\\Storage\\Settings\\Navigation\\";
constexpr char16_t kShellNavigatorFile[] = u"\\Storage\\Settings\\Navigation\\velomar.reg";
constexpr char16_t kShellCommon[] = u"CommonSettings";

// The text of a registry text file as the navigator's store writes it (UTF-16 with a byte-order
// mark), with one value line in CommonSettings.
std::string ShellRegText(const std::string& valueLine) {
  const std::string text = "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n" + valueLine + "\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

bool ShellWrite(const std::u16string& path, const std::string& bytes) {
  const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS, 0, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::DWORD written = 0;
  const bool ok = ce::WriteFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &written, nullptr);
  ce::CloseHandle(file);
  return ok && written == bytes.size();
}

bool ShellExists(const std::u16string& path) { return ce::GetFileAttributes(path.c_str()) != ce::INVALID_FILE_ATTRIBUTES; }

std::uint32_t ShellDword(const std::u16string& path, const char16_t* name, std::uint32_t missing = 0xFFFFFFFFu) {
  std::uint32_t value = 0;
  return RegFile::ReadDword(String(path.c_str()), String(kShellCommon), String(name), value) ? value : missing;
}

class ShellDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* folder : {u"\\Storage", u"\\Storage\\Velomar", u"\\Storage\\Velomar\\res", u"\\Storage\\Settings",
                                   u"\\Storage\\Settings\\Navigation"}) {
      ce::CreateDirectory(folder, nullptr);
    }
  }
  void TearDown() override { ce::ResetDeviceConfig(); }
  static void Install(std::initializer_list<const char16_t*> codes) {
    for (const char16_t* code : codes) {
      ce::CreateDirectory((std::u16string(kShellProgramFolder) + u"res\\" + code).c_str(), nullptr);
    }
  }
  static void SetDeviceLanguage(ce::WORD id) {
    ce::DeviceConfig config;
    config.uiLanguage = id;
    ce::SetDeviceConfig(config);
  }

  ce::TestDeviceRoot root_;
};

TEST_F(ShellDeviceTest, LanguageFromLanguageRegTheNavigatorsFileOrTheDevice) {
  struct Case {
    const char* name;
    std::initializer_list<const char16_t*> installed;
    ce::WORD device;
    const char* languageReg;  // null: no file
    const char* navigatorLangId;  // null: no value
    bool chosen;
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
    int index = -1;
    EXPECT_EQ(ShellApp::ChooseLanguage(String(kShellProgramFolder), String(kShellSettingsFolder), index), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(index, c.index);
    }
  }
}

TEST_F(ShellDeviceTest, TheNavigatorsSettingsFileComesBackFromTheFactoryCopy) {
  const std::u16string factory = std::u16string(kShellProgramFolder) + u"velomar_orig.reg";
  ASSERT_TRUE(ShellWrite(factory, ShellRegText("\"LangID\"=dword:00000005")));
  ce::SetFileAttributes(factory.c_str(), ce::FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* name;
    const char* present;  // null: no file
    std::uint32_t langId;
  } cases[] = {{"missing", nullptr, 5}, {"empty", "", 5}, {"present", "\"LangID\"=dword:00000002", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ce::SetFileAttributes(kShellNavigatorFile, ce::FILE_ATTRIBUTE_NORMAL);
    ce::DeleteFile(kShellNavigatorFile);
    if (c.present) {
      ASSERT_TRUE(ShellWrite(kShellNavigatorFile, *c.present ? ShellRegText(c.present) : ""));
    }
    ShellApp::RestoreNavigatorSettings(String(kShellProgramFolder), String(kShellSettingsFolder));
    EXPECT_EQ(ShellDword(kShellNavigatorFile, u"LangID"), c.langId);
    EXPECT_FALSE(ce::GetFileAttributes(kShellNavigatorFile) & ce::FILE_ATTRIBUTE_READONLY) << "a writable copy";
  }
}

// A shell on the test's thread: the fixture skin in the program folder, a recording launcher.
class ShellRunTest : public ShellDeviceTest {
 protected:
  void SetUp() override {
    ShellDeviceTest::SetUp();
    Install({u"gb"});
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    TimerManager::DestroyInstance();
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
    ShellLauncher::Set([this](const std::string& program, const std::string& parameters) {
      launched_.push_back(program + "|" + parameters);
      return true;
    });
  }
  void TearDown() override {
    if (shell_) {
      EXPECT_EQ(shell_->Exit(), 0);
      shell_.reset();
    }
    ce::RunUntilIdle();
    ShellLauncher::Set(nullptr);
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    TimerManager::DestroyInstance();
    ShellDeviceTest::TearDown();
  }

  // The fixture skin; the forms named in `without` are left out.
  static std::string Skin(const std::vector<std::string>& without = {}, const std::string& texts = "") {
    std::string skin =
        "System\n{\n  framename : \"Shell\";\n  Urbexa : \"VelomarApp.exe\";\n  UrbexaParams : \"-p 1\";\n"
        "  UBFrameName : \"Velomar\";\n  UBRegFile : \"velomar.reg\";\n}\n";
    if (!texts.empty()) skin += "Strings\n{\n" + texts + "}\n";
    skin += "Forms\n{\n";
    for (const char* form : {"MainScreen", "ConfigScreen", "RebootScreen", "PhoneScreen", "MapSelectionScreen",
                             "ErrorScreen", "StartupNaviScreen", "BrightnessScreen", "PowermanagmentScreen",
                             "VolumeScreen", "BatteryStatus", "DeviceInfoScreen", "FactoryDefaultsScreen",
                             "MP3PopupSettingsScreen"}) {
      if (std::find(without.begin(), without.end(), form) != without.end()) continue;
      skin += std::string("  ") + form + "\n  {\n    Label" + form + " { class : skintext; coordinates : 0,0,100,20; text : \"" +
              form + "\"; }\n";
      if (std::string(form) == "MainScreen") {
        skin += "    MP3SettingsButton { class : skinbutton; coordinates : 0,30,60,30; text : \"MP3\"; }\n";
      }
      skin += "  }\n";
    }
    return skin + "}\n";
  }
  void Start(const std::string& skin) {
    ASSERT_TRUE(ShellWrite(u"\\Storage\\Velomar\\Settings.skn", skin));
    shell_ = std::make_unique<StartShell>();
    ASSERT_TRUE(shell_->Init());
    ce::RunUntilIdle();
  }
  ShellApp& App() { return *shell_->GetApp(); }
  ShellSettings& Settings() { return App().GetSettings(); }
  int Current() { return App().GetScreens().GetCurrentType(); }
  bool Exists(const char* name) { return SkinManager::Instance()->FindElement(name) != nullptr; }
  bool Action(const char* target, const char* action) {
    return SkinManager::Instance()->InvokeAction(target, action, nullptr);
  }
  // Runs the body while a second thread moves the test clock on whenever the body sleeps.
  void WhileTheClockRuns(const std::function<void()>& body) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      while (!done) {
        if (clock_.WaitForTimedWaiters(1, 20)) clock_.Advance(100);
      }
    });
    body();
    done = true;
    driver.join();
  }

  ce::TestClock clock_;
  std::unique_ptr<StartShell> shell_;
  std::vector<std::string> launched_;
};

TEST_F(ShellRunTest, StartsAtTheMainScreenWithItsLanguageAndHidesTheMp3Button) {
  Start(Skin());
  EXPECT_EQ(Current(), ShellScreens::kMain);
  EXPECT_EQ(Settings().GetLangId(), 1);
  SkinElement* mp3 = SkinManager::Instance()->FindElement("MP3SettingsButton");
  ASSERT_NE(mp3, nullptr);
  EXPECT_FALSE(mp3->IsShown()) << "no MP3 player below \\My Flash Disk\\";
  EXPECT_EQ(Settings().GetTimeZone(), -1);
}

TEST_F(ShellRunTest, AnInstalledMp3PlayerShowsItsButton) {
  for (const char16_t* folder : {u"\\My Flash Disk", u"\\My Flash Disk\\Tolvan"}) ce::CreateDirectory(folder, nullptr);
  ASSERT_TRUE(ShellWrite(u"\\My Flash Disk\\Tolvan\\MP3Player.exe", "x"));
  Start(Skin());
  EXPECT_TRUE(SkinManager::Instance()->FindElement("MP3SettingsButton")->IsShown());
}

TEST_F(ShellRunTest, MainScreenActionsSwitchScreens) {
  Start(Skin({"DeviceInfoScreen"}));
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
  EXPECT_EQ(launched_, std::vector<std::string>({"VelomarApp.exe|"}));
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"LangID"), 1u);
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
  const ce::HWND navigator =
      ce::CreateWindowEx(0, u"SkinFrame", u"Velomar", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Settings().SetTimeZone(3);
  EXPECT_FALSE(Action("PDFU", "LaunchUB"));
  EXPECT_EQ(launched_.size(), 1u) << "started all the same";
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), 0xFFFFFFFFu);
  ce::DestroyWindow(navigator);
  EXPECT_FALSE(Action("PDFU", "LaunchUB"));
  EXPECT_EQ(ShellDword(kShellNavigatorFile, u"TimeZone"), 3u);
}

TEST_F(ShellRunTest, SaveMapAndStartWritesTheMapStartsFromTheProgramFolderAndEnds) {
  Start(Skin());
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
  Install({u"de"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.action << " " << c.zone << " " << c.navigatorRuns);
    ce::SetFileAttributes(kShellNavigatorFile, ce::FILE_ATTRIBUTE_NORMAL);
    ce::DeleteFile(kShellNavigatorFile);
    ASSERT_TRUE(ShellWrite(kShellNavigatorFile, ShellRegText("\"Other\"=dword:00000001")));
    Start(Skin());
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
    ASSERT_TRUE(ShellWrite(kShellSettingsFolder + name, "x"));
  }
  ce::SetFileAttributes((std::u16string(kShellSettingsFolder) + u"Navi.mvf").c_str(), ce::FILE_ATTRIBUTE_READONLY);
  Start(Skin());
  const int reboots = ce::GetDeviceActivity().reboots;
  EXPECT_TRUE(Action("RestoreFactoryDefaultsFU", "anything"));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
  EXPECT_TRUE(ShellExists(std::u16string(kShellSettingsFolder) + u"Velomar.reg")) << "nothing deleted before the end";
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
  WhileTheClockRuns([&] { Start(Skin({}, "  8006 : \"1\";\n")); });
  EXPECT_EQ(launched_, std::vector<std::string>({"\\Storage\\Velomar\\VelomarApp.exe|-p 1"}));
  EXPECT_TRUE(SkinManager::Instance()->IsExitRequested());
}

}  // namespace

// The device from power-on: StartShell on the default device image (its own skin from the skin
// generator, the navigator's settings file as a set-up device has it), headless at 480 x 272 with a
// script per start. The shell comes up in the device's language, German and the London zone are
// chosen on its language screen, and the choice reaches the navigator three ways: "start
// navigation now" on the restart screen, the navigation hard key (the shell then ends 7 s later),
// and "restart the device", after which the shell, powered on again, comes up in German and starts
// the navigator from its navigation button. Each time VelomarApp shows its German main menu (the
// reviewed picture of the language screens) and the London zone on its time zone screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "foundation/SettingsStore.h"
#include "platform/DevicePrograms.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Windows.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/PreparedDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The shell's skin at 480 x 272: the main screen's language tile, the language screen's two
// drop-downs (German in the languages' third row, after English and French; London in the zones'
// second), its back button, the restart screen's "start navigation now".
constexpr char kShellConfigTap[] = "tap 215 78\nidle\n";
constexpr char kShellLanguageGerman[] = "tap 332 64\nidle\ntap 332 155\nidle\n";
constexpr char kShellZoneLondon[] = "tap 332 108\nidle\ntap 332 169\nidle\n";
constexpr char kShellBack[] = "tap 417 244\nidle\n";
constexpr char kShellStartNow[] = "tap 126 186\nidle\n";
constexpr char kShellRestart[] = "tap 354 186\nidle\n";
constexpr char kShellNavigation[] = "tap 83 154\nidle\n";
// The shell waits 7 s after starting the navigator before it ends: the script's clock moves past.
constexpr char kShellLeaves[] = "wait 8000\n";
// The navigator's default skin: settings (hard key 4), its second page, the time zone tile, the
// screen's back button and the main menu's quit.
constexpr char kNavigatorZoneScreen[] = "key hk4\nidle\ntap 416 124\nidle\ntap 62 43\nidle\n";
constexpr char kNavigatorBackAndQuit[] = "tap 420 191\nidle\ntap 440 244\nidle\n";

// Waits until a program of the device (by its namespace variable, "VELOMAR_IPC_NAMESPACE=...") shows
// a top-level window titled `title`: a program publishes its windows once it has joined the device,
// so from then on the device's reboot reaches it. False after a minute without it (a hang guard).
bool AwaitDeviceWindow(const std::string& variable, const char16_t* title) {
  const std::string previous = ce::NamedObjectNamespace();
  ce::SetNamedObjectNamespace(variable.substr(variable.find('=') + 1));
  bool shown = false;
  for (int i = 0; i < 1200 && !shown; ++i) {
    for (const auto& window : ce::device_programs::OtherWindows()) shown |= window.text == title;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ce::SetNamedObjectNamespace(previous);
  return shown;
}

long ShellDeviceRegistryNumber(const fs::path& image, const char16_t* key, const char16_t* name,
                               ce::HKEY root = ce::HKEY_CURRENT_USER) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  long result = -1;
  ce::HKEY handle = nullptr;
  if (ce::RegOpenKeyEx(root, key, 0, 0, &handle) == 0) {
    ce::DWORD type = 0, value = 0, size = sizeof value;
    if (ce::RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size) == 0 &&
        type == 4) {
      result = static_cast<long>(value);
    }
    ce::RegCloseKey(handle);
  }
  ce::SetDeviceRoot(previous);
  return result;
}

struct ShellDeviceWay {
  const char* name;
  std::string firstShell;   // the lines after the choice of language and zone
  std::string secondShell;  // the next power-on's lines after its first picture; empty: no second start
  bool navigatorFromSecond;  // the navigator starts from the second shell
};

class ShellDeviceEndToEnd : public ::testing::TestWithParam<ShellDeviceWay> {};

void PrintTo(const ShellDeviceWay& way, std::ostream* out) { *out << way.name; }

TEST_P(ShellDeviceEndToEnd, TheShellsLanguageAndZoneReachTheNavigator) {
  const ShellDeviceWay& way = GetParam();
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image =
      fs::temp_directory_path() / ("velomar-shell-device-" + std::to_string(getpid()) + "-" + way.name);
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  const fs::path shots = image / "shots";
  const fs::path scripts = image / "scripts";
  fs::create_directories(shots);
  fs::create_directories(scripts);
  auto shot = [&](const std::string& name) { return "idle\nshot " + (shots / (name + ".png")).string() + "\n"; };
  std::ofstream(scripts / "StartShell.1.script") << "wait 1\n" << shot("shell-english") << kShellConfigTap
                                                 << kShellLanguageGerman << kShellZoneLondon << shot("shell-config")
                                                 << way.firstShell;
  std::ofstream(scripts / "VelomarApp.1.script") << "wait 1\nwait 2000\n" << shot("navigator-german")
                                                 << kNavigatorZoneScreen << shot("navigator-zone")
                                                 << kNavigatorBackAndQuit;
  std::ofstream(scripts / "StartShell.2.script") << "wait 1\n" << shot("shell-german") << way.secondShell << "quit\n";

  const std::string device = DeviceNamespace("vshelldevice", way.name);
  const std::vector<std::string> shell{(program / "StartShell.exe").string(), "--root", image.string(), "--screen",
                                       "480x272", "--headless", "--scripts", scripts.string()};
  ASSERT_EQ(RunProgram(shell, {device}, 240, image / "shell.errors.txt"), 0) << FileText(image / "shell.errors.txt");
  if (way.navigatorFromSecond) {
    EXPECT_FALSE(fs::exists(shots / "navigator-german.png")) << "the restart starts no navigator";
    ASSERT_EQ(RunProgram(shell, {device}, 240, image / "second.errors.txt"), 0) << FileText(image / "second.errors.txt");
  }
  for (int i = 0; i < 1200 && !fs::exists(shots / "navigator-zone.png"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int i = 0; i < 600 && DeviceProgramRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(DeviceProgramRuns(device)) << "a program of the device did not end";

  EXPECT_EQ(CheckShotAgainstGolden(shots / "navigator-german.png", "mainmenu-de-480x272.png", {},
                                   fs::path(VELOMAR_SOURCE_DIR) / "docs" / "pictures" / "skin"),
            "");
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\Velomar\\CommonSettings", u"LangID"), 3);
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\Velomar\\CommonSettings", u"TimeZone"), 1);
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\VidirOzirur\\CommonSettings", u"LangID"), 3);
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\VidirOzirur\\CommonSettings", u"TimeZone"), 1);

  // The shell's next start comes up in the language chosen.
  if (!way.navigatorFromSecond) {
    ASSERT_EQ(RunProgram(shell, {DeviceNamespace("vshelldevice", std::string(way.name) + "-again")}, 120,
                         image / "again.errors.txt"),
              0)
        << FileText(image / "again.errors.txt");
  }
  Picture english, german;
  ASSERT_TRUE(english.Read(shots / "shell-english.png"));
  ASSERT_TRUE(german.Read(shots / "shell-german.png"));
  EXPECT_GT(german.Differences(english, 0, 0, 480, 272), 0);

  const fs::path kept = BesideTestProgram(std::string("shell-device-") + way.name);
  fs::create_directories(kept);
  for (const auto& entry : fs::directory_iterator(shots)) {
    fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// A factory reset with the navigator running beside the shell: confirming it deletes both settings
// files and reboots, which ends the navigator too, without its orderly end (that would write its
// settings file again). The next power-on starts both programs with the factory files of the
// program folder: the shell in the device's language without a time zone, the navigator in
// English.
TEST(ShellDeviceFactoryReset, TheRebootEndsBothProgramsAndTheNextStartHasTheFactoryValues) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image = fs::temp_directory_path() / ("velomar-shell-reset-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  const fs::path settings = image / "Storage" / "Settings" / "Navigation";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  // The factory files: the navigator as set up, the shell with nothing of its own.
  // (in place of the image's own factory file, which chooses the assisted input)
  fs::copy_file(settings / "Velomar.reg", program / "Velomar_orig.reg", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), 3) &&
           store.WriteDword(String(u"CommonSettings"), String(u"TimeZone"), 1);
  }));
  {
    const std::string previous = ce::GetDeviceRoot();
    ce::SetDeviceRoot(image.string());
    {
      SettingsStore shellStore(String(u"VidirOzirur"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
      shellStore.WriteDword(String(u"CommonSettings"), String(u"Version"), 1);
      shellStore.Flush();
    }
    fs::copy_file(settings / "VidirOzirur.reg", program / "VidirOzirur_orig.reg");
    {
      SettingsStore shellStore(String(u"VidirOzirur"), String(u"\\Storage\\Settings\\Navigation\\"), nullptr);
      shellStore.WriteDword(String(u"CommonSettings"), String(u"LangID"), 3);
      shellStore.WriteDword(String(u"CommonSettings"), String(u"TimeZone"), 1);
      shellStore.Flush();
    }
    ce::SetDeviceRoot(previous);
  }

  const fs::path shots = image / "shots";
  const fs::path scripts = image / "scripts";
  fs::create_directories(shots);
  fs::create_directories(scripts);
  auto shot = [&](const std::string& name) { return "idle\nshot " + (shots / (name + ".png")).string() + "\n"; };
  // The first navigator start has no script: it runs on the real clock until the device goes down.
  std::ofstream(scripts / "StartShell.1.script") << "wait 1\n" << shot("shell-german") << "tap 215 232\nidle\n"
                                                 << shot("shell-question") << "tap 181 244\nidle\nwait 1000\n";
  std::ofstream(scripts / "StartShell.2.script") << "wait 1\n" << shot("shell-factory") << "quit\n";
  std::ofstream(scripts / "VelomarApp.2.script") << "wait 1\nwait 2000\n" << shot("navigator-factory")
                                                 << "tap 440 244\nidle\n";

  const std::string device = DeviceNamespace("vshellreset", "run");
  const std::vector<std::string> options{"--root", image.string(), "--screen", "480x272", "--headless", "--scripts",
                                         scripts.string()};
  std::vector<std::string> navigator{(program / "VelomarApp.exe").string()};
  navigator.insert(navigator.end(), options.begin(), options.end());
  std::vector<std::string> shell{(program / "StartShell.exe").string()};
  shell.insert(shell.end(), options.begin(), options.end());
  int navigatorCode = -2;
  std::thread running([&] { navigatorCode = RunProgram(navigator, {device}, 120, image / "navigator.errors.txt"); });
  // The navigator makes its window after it has read its settings file into the registry; the reset
  // comes after that, however long the start takes.
  EXPECT_TRUE(AwaitDeviceWindow(device, u"Velomar")) << FileText(image / "navigator.errors.txt");
  EXPECT_EQ(RunProgram(shell, {device}, 120, image / "shell.errors.txt"), 0) << FileText(image / "shell.errors.txt");
  running.join();
  EXPECT_EQ(navigatorCode, 0) << "ended by the reboot, not killed by the test";
  EXPECT_FALSE(fs::exists(settings / "Velomar.reg")) << "the navigator wrote its settings again";
  EXPECT_FALSE(fs::exists(settings / "VidirOzirur.reg"));

  const std::string again = DeviceNamespace("vshellreset", "again");
  EXPECT_EQ(RunProgram(shell, {again}, 120, image / "shell2.errors.txt"), 0) << FileText(image / "shell2.errors.txt");
  EXPECT_EQ(RunProgram(navigator, {again}, 120, image / "navigator2.errors.txt"), 0)
      << FileText(image / "navigator2.errors.txt");
  // The shell keeps the device's language without storing it, and has no zone.
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\VidirOzirur\\CommonSettings", u"LangID"), -1);
  EXPECT_EQ(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\VidirOzirur\\CommonSettings", u"TimeZone"), -1);
  EXPECT_NE(ShellDeviceRegistryNumber(image, u"Software\\KORVEX\\Velomar\\CommonSettings", u"LangID"), 3);
  // The navigator's first screen in English, as set up.
  EXPECT_EQ(CheckShotAgainstGolden(shots / "navigator-factory.png", "country-screen-480x272.png", {}), "");
  Picture german, factory;
  ASSERT_TRUE(german.Read(shots / "shell-german.png"));
  ASSERT_TRUE(factory.Read(shots / "shell-factory.png"));
  EXPECT_GT(factory.Differences(german, 0, 0, 480, 272), 0) << "the shell is back in English";

  const fs::path kept = BesideTestProgram("shell-device-factory-reset");
  fs::create_directories(kept);
  for (const auto& entry : fs::directory_iterator(shots)) {
    fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// Two storage cards, each with a compiled map (both of world region 0) in its "MapRegions" folder,
// and the shell's skin with a fixture overlay that asks for the map selection (8006) and names both
// files (20200 on). The shell opens on the choice; Liechtenstein picked and started, the navigator
// opens that map first (its about screen names it). At the next power-on the stored map is still on
// its card ("lastNotAvailabel"): no choice, the navigator starts at once with it.
TEST(ShellDeviceMapChoice, TheChosenCardMapIsTheNavigatorsAndTheNextStartAsksNoMore) {
  const CompiledExtract first = CompileExtract("neubrandenburg-2016.osm.bz2", 0);
  const CompiledExtract second = CompileExtract("liechtenstein-2013-08-03.osm.pbf", 0);
  ASSERT_TRUE(first.error.empty()) << first.error;
  ASSERT_TRUE(second.error.empty()) << second.error;
  const fs::path image = fs::temp_directory_path() / ("velomar-shell-maps-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, first.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  const std::pair<const char*, const CompiledExtract*> cards[] = {{"CardA", &first}, {"CardB", &second}};
  for (const auto& [card, map] : cards) {
    fs::create_directories(image / card / "MapRegions");
    std::ofstream(image / card / "MapRegions" / (map == &first ? "neubrandenburg.psf" : "liechtenstein.psf"),
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(map->bytes.data()), static_cast<std::streamsize>(map->bytes.size()));
    std::ofstream(image / ".storagecards", std::ios::app) << card << "\n";
  }
  // The overlay's texts go at the end of the language's one block of texts.
  const fs::path texts = program / "res" / "gb" / "SHTexts.skn";
  std::string skinTexts = FileText(texts);
  skinTexts.insert(skinTexts.rfind('}'), "  8006 : \"1\";\n  20200 : \"neubrandenburg.psf,Neubrandenburg\";\n"
                                         "  20201 : \"liechtenstein.psf,Liechtenstein\";\n");
  std::ofstream(texts, std::ios::binary) << skinTexts;

  const fs::path shots = image / "shots";
  const fs::path scripts = image / "scripts";
  fs::create_directories(shots);
  fs::create_directories(scripts);
  auto shot = [&](const std::string& name) { return "idle\nshot " + (shots / (name + ".png")).string() + "\n"; };
  // The list sorted by name: Liechtenstein, then Neubrandenburg; "Start" where the back button is.
  std::ofstream(scripts / "StartShell.1.script") << "wait 1\n" << shot("shell-maps") << "tap 240 89\nidle\n"
                                                 << "tap 240 59\nidle\n" << shot("shell-maps-chosen")
                                                 << "tap 417 244\nidle\n" << kShellLeaves;
  std::ofstream(scripts / "VelomarApp.1.script") << "wait 1\nwait 2000\ntap 360 244\nidle\ntap 298 124\nidle\n"
                                                 << shot("navigator-about") << "quit\n";
  std::ofstream(scripts / "StartShell.2.script") << "wait 1\n" << kShellLeaves;
  std::ofstream(scripts / "VelomarApp.2.script") << "wait 1\nwait 2000\ntap 360 244\nidle\ntap 298 124\nidle\n"
                                                 << shot("navigator-about-again") << "quit\n";

  const std::vector<std::string> shell{(program / "StartShell.exe").string(), "--root", image.string(), "--screen",
                                       "480x272", "--headless", "--scripts", scripts.string()};
  for (const char* run : {"first", "second"}) {
    SCOPED_TRACE(run);
    const std::string device = DeviceNamespace("vshellmaps", run);
    const fs::path errors = image / (std::string(run) + ".errors.txt");
    ASSERT_EQ(RunProgram(shell, {device}, 240, errors), 0) << FileText(errors);
    for (int i = 0; i < 600 && DeviceProgramRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_FALSE(DeviceProgramRuns(device)) << "the navigator did not end";
  }
  const std::string settings = FileText(image / "Storage" / "Settings" / "Navigation" / "Velomar.reg");
  std::string text;
  for (char c : settings) {
    if (c != '\0') text.push_back(c);
  }
  EXPECT_NE(text.find("\"CurrentPsf\"=\"\\CardB\\MapRegions\\liechtenstein.psf\""), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(shots / "navigator-about.png"));
  EXPECT_TRUE(fs::exists(shots / "navigator-about-again.png")) << "the second start went to the navigator at once";
  Picture about, again, choice;
  ASSERT_TRUE(about.Read(shots / "navigator-about.png"));
  ASSERT_TRUE(again.Read(shots / "navigator-about-again.png"));
  EXPECT_EQ(again.Differences(about, 0, 0, 480, 272), 0) << "the same map";
  ASSERT_TRUE(choice.Read(shots / "shell-maps.png"));
  // Reviewed pictures: the choice in the shell, the about screen naming the map opened first.
  EXPECT_EQ(CheckShotAgainstGolden(shots / "shell-maps.png", "shell-map-selection-480x272.png", {}), "");
  EXPECT_EQ(CheckShotAgainstGolden(shots / "navigator-about.png", "shell-map-about-liechtenstein-480x272.png", {}), "");

  const fs::path kept = BesideTestProgram("shell-device-maps");
  fs::create_directories(kept);
  for (const auto& entry : fs::directory_iterator(shots)) {
    fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// The same device in windows (SDL's window-less video driver), scripted on the real clock: a tap on
// the shell's navigation button opens the navigator's window, and the shell's window closes about
// 7 s later while the navigator runs on. The test joins the device to see the windows.
TEST(ShellDeviceWindowed, TheNavigationButtonOpensTheNavigatorAndTheShellLeaves) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image = fs::temp_directory_path() / ("velomar-shell-windowed-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  std::ofstream(image / "shell.script") << "wait 1000\n" << kShellNavigation << "wait 20000\n";

  const std::string space = "vshellwin-" + std::to_string(getpid());
  ce::SetNamedObjectNamespace(space);
  ASSERT_TRUE(ce::JoinDevicePrograms());
  int shellCode = -2;
  std::thread shell([&] {
    shellCode = RunProgram({(program / "StartShell.exe").string(), "--root", image.string(), "--screen", "480x272",
                            "--script", (image / "shell.script").string()},
                           {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "VELOMAR_IPC_NAMESPACE=" + space}, 120,
                           image / "shell.errors.txt");
  });
  auto window = [](const char16_t* title) { return ce::FindWindow(u"SkinFrame", title) != nullptr; };
  using Clock = std::chrono::steady_clock;
  bool shellShown = false, navigatorShown = false;
  Clock::time_point shellSeenAt;
  for (const auto start = Clock::now(); Clock::now() - start < std::chrono::seconds(60) && !navigatorShown;) {
    if (!shellShown && window(u"Velomar Start")) {
      shellShown = true;
      shellSeenAt = Clock::now();
    }
    navigatorShown = window(u"Velomar");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(shellShown);
  ASSERT_TRUE(navigatorShown) << FileText(image / "shell.errors.txt");
  for (int i = 0; i < 1200 && window(u"Velomar Start"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(window(u"Velomar Start")) << "the shell stays";
  // The script taps a second after the shell's window appeared, and the shell waits its 7 s after
  // starting the navigator: however slow the machine, its window was seen for more than 7 s.
  const double shownFor = std::chrono::duration<double>(Clock::now() - shellSeenAt).count();
  EXPECT_GE(shownFor, 7.0);
  shell.join();
  EXPECT_EQ(shellCode, 0) << FileText(image / "shell.errors.txt");
  EXPECT_TRUE(window(u"Velomar")) << "the navigator runs on";
  if (const ce::HWND navigator = ce::FindWindow(u"SkinFrame", u"Velomar")) ce::PostMessage(navigator, ce::WM_QUIT, 0, 0);
  const std::string variable = "VELOMAR_IPC_NAMESPACE=" + space;
  for (int i = 0; i < 300 && DeviceProgramRuns(variable); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(DeviceProgramRuns(variable));
  ce::RemoveNamedObjects();
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// The start screen's Device tile on the image as ./run.sh prepares it: the device information names
// the model and gives the device's id, its preset part, its platform part and both together (the
// reviewed picture; the simulated device's id is 564C4D52 with the platform part 0001).
TEST(ShellDeviceInformation, TheDeviceScreenShowsTheDevicesIdInItsParts) {
  const fs::path image = fs::temp_directory_path() / ("velomar-shell-device-info-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(PrepareDefaultDevice(image)) << FileText(image.string() + "-prepare.txt");
  const std::string shot = "shell-device-information-480x272.png";
  std::ofstream(image / "shell.script") << "wait 1\nidle\ntap 422 155\nwait 800\nidle\nshot " << (image / shot).string()
                                        << "\n" << kShellBack << "quit\n";
  const int code = RunProgram({(image / "Storage" / "Velomar" / "StartShell.exe").string(), "--root", image.string(),
                               "--screen", "480x272", "--headless", "--script", (image / "shell.script").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vshellinfo", "run")},
                              120, image / "shell.errors.txt");
  EXPECT_EQ(code, 0) << FileText(image / "shell.errors.txt");
  ASSERT_TRUE(fs::exists(image / shot)) << "the screen was not shot";
  const fs::path kept = BesideTestProgram(shot);
  fs::copy_file(image / shot, kept, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CheckShotAgainstGolden(kept, shot, {}), "");
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

// The drop-downs of the shell hold more entries than their popups show: the time zones (15, four
// shown) and the battery's power-off times (6). Each is scrolled to its end by a finger dragging the
// rows, by the scroll bar's thumb and by the down key, and its last entry is chosen with a tap on
// the popup's bottom row: the shell stores the last zone (Sydney, 32) or the longest time (30
// minutes). The drags go past the end, which the list does not pass; the keys go from the entry
// shown (the first zone, the power-off time of one minute) to the last.
struct ShellDropDownWay {
  const char* name;
  const char* opening;  // the screen's tile (from the start screen) and the drop-down
  std::string scrolling;
  const char* choosing;  // a tap on the popup's bottom row, and for a zone leaving the screen, which stores it
  const char16_t* key;
  const char16_t* value;
  ce::HKEY root;
  long expected;
};

void PrintTo(const ShellDropDownWay& way, std::ostream* out) { *out << way.name; }

class ShellDropDownEndToEnd : public ::testing::TestWithParam<ShellDropDownWay> {};

std::string ShellRepeated(const std::string& lines, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += lines;
  return all;
}

// The popups at 480 x 272: the time zones' rows at y 124 to 248 (the scroll bar at x 454), the
// power-off times' at y 80 to 204; four rows of 30 pixels.
constexpr char kShellZoneDropDown[] = "tap 215 78\nidle\ntap 332 108\nidle\n";
constexpr char kShellPowerDropDown[] = "tap 214 155\nidle\ntap 332 64\nidle\n";
constexpr char kShellZoneBottomRow[] = "tap 300 229\nidle\ntap 417 244\nidle\n";
constexpr char16_t kShellCommonKey[] = u"Software\\KORVEX\\VidirOzirur\\CommonSettings";
constexpr char16_t kShellTimeoutsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Power\\Timeouts";

TEST_P(ShellDropDownEndToEnd, TheLastEntryIsReachedAndChosen) {
  const ShellDropDownWay& way = GetParam();
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image =
      fs::temp_directory_path() / ("velomar-shell-dropdown-" + std::to_string(getpid()) + "-" + way.name);
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  const fs::path scripts = image / "scripts";
  fs::create_directories(scripts);
  const fs::path shot = image / "scrolled.png";
  std::ofstream(scripts / "StartShell.1.script") << "wait 1\nidle\n" << way.opening << way.scrolling << "idle\nshot "
                                                 << shot.string() << "\n" << way.choosing << "idle\nquit\n";
  const std::vector<std::string> shell{(program / "StartShell.exe").string(), "--root", image.string(), "--screen",
                                       "480x272", "--headless", "--scripts", scripts.string()};
  const fs::path errors = image / "errors.txt";
  ASSERT_EQ(RunProgram(shell, {DeviceNamespace("vshelldropdown", way.name)}, 120, errors), 0) << FileText(errors);
  EXPECT_EQ(ShellDeviceRegistryNumber(image, way.key, way.value, way.root), way.expected);
  const fs::path kept = BesideTestProgram(std::string("shell-dropdown-") + way.name + ".png");
  fs::copy_file(shot, kept, fs::copy_options::overwrite_existing);
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShellDropDownEndToEnd,
    ::testing::Values(
        ShellDropDownWay{"ZoneDrag", kShellZoneDropDown,
                         ShellRepeated("press 300 235\nmove 300 200\nmove 300 160\nmove 300 130\nrelease 300 130\nidle\n", 5),
                         kShellZoneBottomRow, kShellCommonKey, u"TimeZone", ce::HKEY_CURRENT_USER, 32},
        ShellDropDownWay{"ZoneBar", kShellZoneDropDown, "press 454 135\nmove 454 180\nmove 454 247\nrelease 454 247\n",
                         kShellZoneBottomRow, kShellCommonKey, u"TimeZone", ce::HKEY_CURRENT_USER, 32},
        ShellDropDownWay{"ZoneKeys", kShellZoneDropDown, ShellRepeated("key down\n", 14), kShellZoneBottomRow,
                         kShellCommonKey, u"TimeZone", ce::HKEY_CURRENT_USER, 32},
        ShellDropDownWay{"PowerDrag", kShellPowerDropDown,
                         ShellRepeated("press 300 190\nmove 300 150\nmove 300 100\nrelease 300 100\nidle\n", 2),
                         "tap 300 185\nidle\n", kShellTimeoutsKey, u"BattSuspend", ce::HKEY_LOCAL_MACHINE, 1800},
        ShellDropDownWay{"PowerBar", kShellPowerDropDown, "press 454 90\nmove 454 150\nmove 454 203\nrelease 454 203\n",
                         "tap 300 185\nidle\n", kShellTimeoutsKey, u"BattSuspend", ce::HKEY_LOCAL_MACHINE, 1800},
        ShellDropDownWay{"PowerKeys", kShellPowerDropDown, ShellRepeated("key down\n", 4), "tap 300 185\nidle\n",
                         kShellTimeoutsKey, u"BattSuspend", ce::HKEY_LOCAL_MACHINE, 1800}),
    [](const ::testing::TestParamInfo<ShellDropDownWay>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ways, ShellDeviceEndToEnd,
    ::testing::Values(
        ShellDeviceWay{"StartNow", std::string(kShellBack) + kShellStartNow + "wait 500\nquit\n", "",
                       false},
        ShellDeviceWay{"HardKey", std::string("key hk1\nidle\n") + kShellLeaves, "", false},
        ShellDeviceWay{"Restart", std::string(kShellBack) + kShellRestart + "wait 1000\n",
                       std::string(kShellNavigation) + kShellLeaves, true}),
    [](const ::testing::TestParamInfo<ShellDeviceWay>& info) { return std::string(info.param.name); });

}  // namespace

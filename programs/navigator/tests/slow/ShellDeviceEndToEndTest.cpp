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

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The shell's skin at 480 x 272: the main screen's language tile, the language screen's two
// drop-downs with their second rows, its back button, the restart screen's "start navigation now".
constexpr char kShellConfigTap[] = "tap 215 78\nidle\n";
constexpr char kShellLanguageGerman[] = "tap 332 64\nidle\ntap 332 125\nidle\n";
constexpr char kShellZoneLondon[] = "tap 332 108\nidle\ntap 332 169\nidle\n";
constexpr char kShellBack[] = "tap 417 244\nidle\n";
constexpr char kShellStartNow[] = "tap 126 186\nidle\n";
constexpr char kShellRestart[] = "tap 354 186\nidle\n";
constexpr char kShellNavigation[] = "tap 83 154\nidle\n";
// The shell waits 7 s after starting the navigator before it ends: the script's clock moves past.
constexpr char kShellLeaves[] = "wait 8000\n";
// The navigator's default skin: settings (hard key 4), its second page, the time zone tile, the
// screen's back button and the main menu's quit.
constexpr char kNavigatorZoneScreen[] = "key hk4\nidle\ntap 398 124\nidle\ntap 82 43\nidle\n";
constexpr char kNavigatorBackAndQuit[] = "tap 420 191\nidle\ntap 440 244\nidle\n";

long ShellDeviceRegistryNumber(const fs::path& image, const char16_t* key, const char16_t* name) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  long result = -1;
  ce::HKEY handle = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, key, 0, 0, &handle) == 0) {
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

// Whether a process of the device (by its namespace variable) still runs: the navigator the shell
// started is no child of the test.
bool ShellDeviceRuns(const std::string& variable) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string environment = FileText(entry.path() / "environ");
    for (std::size_t at = 0; at < environment.size();) {
      const std::size_t end = environment.find('\0', at);
      const std::size_t length = (end == std::string::npos ? environment.size() : end) - at;
      if (environment.compare(at, length, variable) == 0) return true;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return false;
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
  for (int i = 0; i < 600 && ShellDeviceRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(ShellDeviceRuns(device)) << "a program of the device did not end";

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

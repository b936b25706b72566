// The installation end to end, headless: the default device image as ./run.sh prepares it
// (scripts/prepare-device-image.sh), its program folder packed by cabpack; an empty device with
// the device's installer in "\Windows\" gets a storage card "SD" holding SetupLauncher and the
// package; "\SD\SetupLauncher.exe" installs the program folder at the package's destination; the
// installed VelomarApp shows its main menu as docs/pictures/skin/ shows it; installing again
// replaces the package's files and keeps the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/NamedObject.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "programs/navigator/tests/support/SetUpDevice.h"

namespace {

namespace fs = std::filesystem;

// Every entry below a folder: file contents (as size and hash), link targets, folders.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      tree[name] = "link " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[name] = "folder";
    } else {
      // Size and hash: a failing comparison prints names, not megabytes.
      const std::string text = FileText(it->path());
      tree[name] = std::to_string(text.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(text));
    }
  }
  return tree;
}

class SetupEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = fs::temp_directory_path() / ("velomar-setup-e2e-" + std::to_string(getpid()));
    fs::create_directories(base_ / "medium");
    // The deadlines only stop a hung program: recording every language's phrases takes minutes on
    // a loaded two-core machine, and a preparation cut short failed the test.
    prepared_ = RunProgram({"/bin/bash", std::string(VELOMAR_SOURCE_DIR) + "/scripts/prepare-device-image.sh",
                            VELOMAR_BUILD_DIR, (base_ / "image").string()},
                           {}, 600) == 0;
    packed_ = prepared_ && RunProgram({VELOMAR_CABPACK_PROGRAM, "--image", (base_ / "image").string(), "-o",
                                       (base_ / "medium").string()},
                                      {}, 600) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  void SetUp() override {
    ce::SetNamedObjectNamespace("setup-e2e-" + std::to_string(getpid()));
    // The empty device: the system's installer, and the medium in the card slot.
    const fs::path device = root_.HostFolder();
    fs::create_directories(device / "Windows");
    fs::create_symlink(VELOMAR_WCELOAD_PROGRAM, device / "Windows" / "wceload.exe");
    fs::create_directories(device / "SD");
    std::ofstream(device / ".storagecards") << "SD\n";
    fs::create_symlink(VELOMAR_SETUP_LAUNCHER, device / "SD" / "SetupLauncher.exe");
    // Without a package (the preparation failed) each case says so instead of SetUp throwing.
    std::error_code missing;
    fs::copy_file(base_ / "medium" / "tlnavdce_Wegoro_2.3A.cab", device / "SD" / "tlnavdce_Wegoro_2.3A.cab", missing);
  }
  void TearDown() override { ce::RemoveNamedObjects(); }

  // "\SD\SetupLauncher.exe" started as the device starts it; its exit code.
  static long RunLauncher() {
    ce::PROCESS_INFORMATION info{};
    if (!ce::CreateProcess(u"\\SD\\SetupLauncher.exe", nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr,
                           nullptr, &info)) {
      return -2;
    }
    ce::CloseHandle(info.hThread);
    const bool ended = ce::WaitForSingleObject(info.hProcess, 120000) == ce::WAIT_OBJECT_0;
    ce::DWORD code = 0;
    ce::GetExitCodeProcess(info.hProcess, &code);
    ce::CloseHandle(info.hProcess);
    return ended ? static_cast<long>(code) : -1;
  }

  static fs::path base_;
  static bool prepared_;
  static bool packed_;
  ce::TestDeviceRoot root_;
};

fs::path SetupEndToEndTest::base_;
bool SetupEndToEndTest::prepared_ = false;
bool SetupEndToEndTest::packed_ = false;

TEST_F(SetupEndToEndTest, TheLauncherInstallsTheImagesProgramFolderAndTheNavigatorShowsItsMainMenu) {
  ASSERT_TRUE(prepared_) << "scripts/prepare-device-image.sh failed";
  ASSERT_TRUE(packed_) << "cabpack failed";
  const fs::path device = root_.HostFolder();
  const fs::path package = device / "SD" / "tlnavdce_Wegoro_2.3A.cab";
  EXPECT_EQ(RunLauncher(), 0);
  const fs::path program = device / "Storage" / "Velomar";
  ASSERT_TRUE(fs::is_directory(program)) << "nothing was installed";
  EXPECT_EQ(Tree(program), Tree(base_ / "image" / "Storage" / "Velomar"));
  struct stat info {};
  ASSERT_EQ(stat(package.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0200u) << "the package got its attributes back";

  // The installed navigator on this device, set up: after the start, a tap on "Menu" of the
  // main-menu bar.
  ASSERT_TRUE(PrepareSetUpDevice(device));
  const fs::path shots = device.string() + "-shots";
  fs::create_directories(shots);
  const fs::path script = shots / "menu.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\ntap 40 244\nidle\nshot " << (shots / "menu.png").string()
                        << "\ntap 440 244\nidle\n";
  const int code = RunProgram({(program / "VelomarApp.exe").string(), "--headless", "--root", device.string(),
                               "--screen", "480x272", "--script", script.string()},
                              {DeviceNamespace("vsetup", "menu")}, 120);
  EXPECT_EQ(code, 0);
  Picture menu, expected;
  ASSERT_TRUE(menu.Read(shots / "menu.png"));
  ASSERT_TRUE(expected.Read(fs::path(VELOMAR_SOURCE_DIR) / "docs/pictures/skin/mainmenu-480x272.png"));
  EXPECT_EQ(menu.Differences(expected, 0, 0, 480, 272), 0) << "the main menu differs from docs/pictures/skin/";
  fs::remove_all(shots);

  // Installing again: the package's files are replaced, the user's are kept.
  ASSERT_TRUE(fs::is_regular_file(program / "VMCommon.skn"));
  std::ofstream(program / "VMCommon.skn", std::ios::app) << "// changed on the device\n";
  std::ofstream(program / "Velomar.reg") << "the user's settings\n";
  const auto installed = Tree(base_ / "image" / "Storage" / "Velomar");
  EXPECT_EQ(RunLauncher(), 0);
  auto again = Tree(program);
  EXPECT_EQ(FileText(program / "Velomar.reg"), "the user's settings\n");
  again.erase("Velomar.reg");
  for (const auto& [name, what] : again) {
    const auto it = installed.find(name);
    EXPECT_TRUE(it != installed.end() && it->second == what) << name << ": " << what;
  }
  EXPECT_EQ(again.size(), installed.size());
}

// The prepared image is the whole device: it lists every outside library with the simulated
// hardware behind them, and the navigator on it (set up) reaches the RDS-TMC screen, where the
// receiver on COM1 has found its station, and the connection screen, which lists the network's
// dial-up entry instead of saying that no connection was set up. The screens are kept beside the
// test program for people to look at.
TEST_F(SetupEndToEndTest, TheImageCarriesEveryLibraryWithTheHardwareBehindIt) {
  ASSERT_TRUE(prepared_) << "scripts/prepare-device-image.sh failed";
  const std::string model = FileText(base_ / "image" / ".device");
  for (const char* line : {"libraries = svoxdll.dll,gpstmc.dll,ril.dll,phone.dll,dstcom02.dll\n", "gpstmc port = 1\n",
                           "gpstmc scenario = tmc.scn\n", "ril script = ril.txt\n"}) {
    EXPECT_NE(model.find(line), std::string::npos) << line << " in\n" << model;
  }
  EXPECT_EQ(FileText(base_ / "image" / "tmc.scn").find('@'), std::string::npos) << "the locations were filled in";
  EXPECT_TRUE(fs::exists(base_ / "image" / "Windows" / "AudioManager.exe"));

  const fs::path device = base_ / "hardware";
  fs::remove_all(device);
  fs::copy(base_ / "image", device, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  ASSERT_TRUE(PrepareSetUpDevice(device));
  const fs::path shots = fs::path(VELOMAR_BUILD_DIR) / "programs" / "setup" / "device-hardware-screens";
  fs::create_directories(shots);
  const fs::path tmc = device / "tmc.txt";
  const fs::path connection = device / "connection.txt";
  auto shot = [&](const char* name) { return "idle\nshot " + (shots / name).string() + "\n"; };
  const fs::path script = device / "hardware.script";
  // The main menu's settings button, the settings' traffic tile; its "Back", "More settings" and
  // the connection tile.
  std::ofstream(script) << "wait 1\nwait 3000\ntap 360 244\nwait 800\n" << shot("settings.png")
                        << "tap 415 44\nwait 8000\n" << shot("rds-tmc.png") << "tmc " << tmc.string() << "\n"
                        << "tap 412 191\nwait 800\ntap 415 124\nwait 800\n" << shot("more-settings.png")
                        << "tap 180 124\nwait 1500\n" << shot("connection.png") << "elements " << connection.string()
                        << " CommConfigArea 105 100 102\nquit\n";
  const fs::path errors = device / "errors.txt";
  const int code = RunProgram({(device / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                               device.string(), "--screen", "480x272", "--script", script.string()},
                              {DeviceNamespace("hardware", "e2e")}, 180, errors);
  ASSERT_EQ(code, 0) << FileText(errors);
  EXPECT_NE(FileText(tmc).find("open=1 found=1"), std::string::npos) << FileText(tmc);
  const std::string lists = FileText(connection);
  EXPECT_NE(lists.find("form=CommConfigArea"), std::string::npos) << lists;
  EXPECT_EQ(lists.find("105=-"), std::string::npos) << "the connection screen is open: " << lists;
  EXPECT_EQ(FileText(device / "tmc.scn.log").find("InitV4 1 38400"), 0u) << "the receiver opened on COM1";
}

}  // namespace

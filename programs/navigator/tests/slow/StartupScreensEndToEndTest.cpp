// The start-up screens of a new device, through the whole program: VelomarApp headless at
// 480 x 272 on a fresh copy of the default device image with two map regions (Neubrandenburg and
// Liechtenstein), the NMEA receiver at a COM port chosen but not configured, and the
// getting-started viewer played by the skin tests' launch probe. The first start asks for the
// agreement, the position hardware (where the receiver gets its port) and the initial map region; choosing the other region ends the program with 99. The restart asks only
// the getting-started question, above the locked main menu; "no" starts no viewer, and the next
// start, of a device now set up, asks nothing. Main-menu buttons other than quit and the global
// hot keys do nothing while the sequence runs. A device prepared as set up starts at the main menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/DeviceProcesses.h"
#include "support/HardwareScreenTaps.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kStartupScreensEndToEndFirst[] = "neubrandenburg-2016.osm.bz2";
constexpr char kStartupScreensEndToEndSecond[] = "liechtenstein-2013-08-03.osm.pbf";
constexpr char16_t kStartupScreensEndToEndCommon[] = u"CommonSettings";

// Taps of the default skin at 480 x 272.
constexpr char kNext[] = "tap 420 192\nidle\n";          // "Next" of the start-up menu
constexpr char kMapButton[] = "tap 280 244\nidle\n";     // the main menu's map button
// The first row: the engine opened Liechtenstein's region, which the list shows selected.
constexpr char kOtherRegion[] = "tap 176 48\nidle\n";
constexpr char kStartupScreensEndToEndChoose[] = "tap 406 60\nidle\n";
constexpr char kNo[] = "tap 300 136\nidle\n";
constexpr char kStartupScreensEndToEndYes[] = "tap 420 136\nidle\n";

bool StartupScreensEndToEndWaitFor(const fs::path& file, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class StartupScreensEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    first_ = new CompiledExtract(CompileExtract(kStartupScreensEndToEndFirst, 0));
    second_ = new CompiledExtract(CompileExtract(kStartupScreensEndToEndSecond, 1));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-startup-e2e-" + std::to_string(getpid())));
    if (first_->bytes.empty() || second_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, first_->bytes, false);
    std::ofstream(*image_ / "Storage" / "Velomar" / "MapRegions" / "liechtenstein.psf", std::ios::binary)
        .write(reinterpret_cast<const char*>(second_->bytes.data()), static_cast<std::streamsize>(second_->bytes.size()));
    // The skin's getting-started viewer, in the program folder: the probe that notes its starts.
    fs::create_symlink(SKIN_LAUNCH_PROBE, *image_ / "Storage" / "Velomar" / "IntroViewer.exe");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete first_;
    delete second_;
  }
  void SetUp() override {
    ASSERT_TRUE(first_->error.empty()) << first_->error;
    ASSERT_TRUE(second_->error.empty()) << second_->error;
    ASSERT_TRUE(imageMade_) << "the skin generator failed";
    root_ = image_->string() + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    fs::copy(*image_, root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string Shot(const std::string& name) const { return "idle\nshot " + (root_ / (name + ".png")).string() + "\n"; }
  int Run(const std::string& name, const std::vector<std::string>& arguments) {
    std::vector<std::string> all{(root_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root_.string(),
                                 "--screen", "480x272", "--headless"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(all, {DeviceNamespace("vstartup", name)}, 240, root_ / (name + ".errors.txt"));
  }
  void Keep(const std::vector<std::string>& names) const {
    const fs::path kept = BesideTestProgram("startup-screens");
    fs::create_directories(kept);
    for (const std::string& name : names) {
      const fs::path file = root_ / (name + ".png");
      if (fs::exists(file)) fs::copy_file(file, kept / (name + ".png"), fs::copy_options::overwrite_existing);
    }
  }
  struct Values {
    std::uint32_t accepted = 0;
    bool restartPresent = true;
  };
  Values ReadValues() const {
    Values values;
    WriteImageSettings(root_, [&](SettingsStore& store) {
      SettingsStoreAccess settings(&store);
      settings.ReadDword(kStartupScreensEndToEndCommon, u"AcceptedEula", values.accepted, 0);
      std::uint32_t restart = 0;
      values.restartPresent = settings.ReadDword(kStartupScreensEndToEndCommon, u"MapRegionRestart", restart, 0);
      return true;
    });
    return values;
  }

  fs::path root_;
  static CompiledExtract* first_;
  static CompiledExtract* second_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* StartupScreensEndToEndTest::first_ = nullptr;
CompiledExtract* StartupScreensEndToEndTest::second_ = nullptr;
fs::path* StartupScreensEndToEndTest::image_ = nullptr;
bool StartupScreensEndToEndTest::imageMade_ = false;

TEST_F(StartupScreensEndToEndTest, ANewDeviceGoesThroughTheStartUpScreensOnce) {
  // The equipment the program chooses by itself needs no configuration: this device chose one that
  // does.
  ASSERT_TRUE(WriteImageSettings(root_, [](SettingsStore& store) {
    return SettingsStoreAccess(&store).WriteDword(u"PosEquipmentConfig", u"PosEquipment", 5);
  }));
  const fs::path scripts = root_ / "scripts";
  fs::create_directories(scripts);
  std::ofstream(scripts / "VelomarApp.1.script")
      << "wait 1\nwait 2000\n" << Shot("eula") << kMapButton << "key hk3\n" << Shot("eula-locked") << kNext
      << Shot("hardware") << PickComPort4At38400() << kTapFourthFoundRow << Shot("hardware-chosen")
      << kNext << Shot("regions") << kOtherRegion << kStartupScreensEndToEndChoose << "wait 2000\nidle\n";
  std::ofstream(scripts / "VelomarApp.2.script")
      << "wait 1\nwait 2000\n" << Shot("question") << kMapButton << "key hk3\n" << Shot("question-locked") << kNo
      << Shot("after-question") << kMapButton << Shot("map") << "quit\n";
  EXPECT_EQ(Run("first", {"--scripts", scripts.string()}), 99) << FileText(root_ / "first.errors.txt");
  const bool restarted = StartupScreensEndToEndWaitFor(root_ / "map.png", 120);
  // The restarted program writes its settings as it ends, whenever that is.
  const std::string device = DeviceNamespace("vstartup", "first");
  for (int i = 0; i < 600 && DeviceProcessRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(DeviceProcessRuns(device)) << "the restarted program did not end";
  Keep({"eula", "hardware", "hardware-chosen", "regions", "question", "after-question", "map"});
  ASSERT_TRUE(restarted) << "the restarted program did not reach the main menu";

  // While the sequence runs, the main menu's map button and the hot key change nothing.
  Picture eula, locked, question, questionLocked, after, map;
  ASSERT_TRUE(eula.Read(root_ / "eula.png"));
  ASSERT_TRUE(locked.Read(root_ / "eula-locked.png"));
  EXPECT_EQ(locked.Differences(eula, 0, 0, 480, 272), 0);
  ASSERT_TRUE(question.Read(root_ / "question.png"));
  ASSERT_TRUE(questionLocked.Read(root_ / "question-locked.png"));
  EXPECT_EQ(questionLocked.Differences(question, 0, 0, 480, 272), 0);
  // After "no" the main menu works again.
  ASSERT_TRUE(after.Read(root_ / "after-question.png"));
  ASSERT_TRUE(map.Read(root_ / "map.png"));
  EXPECT_GT(after.Differences(question, 0, 0, 480, 168), 0);
  EXPECT_GT(map.Differences(after, 0, 0, 480, 168), 0) << "the map button is answered after the sequence";

  // The reviewed pictures of the agreement and of the question above the locked main menu.
  EXPECT_EQ(CheckShotAgainstGolden(root_ / "eula.png", "startup-agreement-screen.png", {}), "");
  EXPECT_EQ(CheckShotAgainstGolden(root_ / "question.png", "startup-question-screen.png", {}), "");

  const Values values = ReadValues();
  EXPECT_EQ(values.accepted, 1u);
  EXPECT_FALSE(values.restartPresent);
  EXPECT_FALSE(fs::exists(root_ / "launched.txt")) << "\"no\" starts no viewer";

  // The next start, of a device now set up, shows no start-up screen: the question declined is
  // not asked again, and a tap where its "yes" was starts no viewer.
  std::ofstream(root_ / "third.script") << "wait 1\nwait 2000\n" << Shot("question-again") << kStartupScreensEndToEndYes << "wait 1000\nidle\nquit\n";
  EXPECT_EQ(Run("third", {"--script", (root_ / "third.script").string()}), 0) << FileText(root_ / "third.errors.txt");
  Picture again;
  ASSERT_TRUE(again.Read(root_ / "question-again.png"));
  EXPECT_GT(again.Differences(question, 0, 0, 480, 168), 0) << "no question";
  const std::string third = DeviceNamespace("vstartup", "third");
  for (int i = 0; i < 600 && DeviceProcessRuns(third); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(root_ / "launched.txt")) << FileText(root_ / "launched.txt");
}

TEST_F(StartupScreensEndToEndTest, ADeviceSetUpStartsAtTheMainMenu) {
  // Set up, with both regions known from the last start.
  ASSERT_TRUE(PrepareSetUpDevice(root_));
  ASSERT_TRUE(WriteImageSettings(root_, [](SettingsStore& store) {
    return SettingsStoreAccess(&store).WriteString(kStartupScreensEndToEndCommon, u"NavDataInputList", u"0,0;1,0;");
  }));
  std::ofstream(root_ / "run.script") << "wait 1\nwait 2000\n" << Shot("set-up") << kMapButton << Shot("set-up-map") << "quit\n";
  EXPECT_EQ(Run("setup", {"--script", (root_ / "run.script").string()}), 0) << FileText(root_ / "setup.errors.txt");
  Picture start, map;
  ASSERT_TRUE(start.Read(root_ / "set-up.png"));
  ASSERT_TRUE(map.Read(root_ / "set-up-map.png"));
  EXPECT_GT(map.Differences(start, 0, 0, 480, 168), 0) << "the main menu answers at once";
}

}  // namespace

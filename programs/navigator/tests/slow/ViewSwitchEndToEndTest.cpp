// The automatic switch between the map and the turn-by-turn view, and the end of guidance, through
// the whole program: VelomarApp headless at 480 x 272 on a copy of the default device image with
// the compiled Neubrandenburg map and AutoSwitchToRasterMap 0. The script shows the map, asks for a
// route and replays the car's NMEA log: 30 m before the first junction the turn-by-turn view has
// taken the screen, and on the long straight road after the town the map is back. Then the
// navigation screen, its menu button and the guidance menu's stop button end guidance on the real
// engine, and the main menu shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kViewSwitchExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr char kViewSwitchDrive[] = "nmea/drives/neubrandenburg-sim-car38.nmea";

class ViewSwitchEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kViewSwitchExtract));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-viewswitch-e2e-" + std::to_string(getpid())));
    if (map_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, map_->bytes);
    // The device was last at the drive's start, and switches the views by itself.
    imageMade_ = imageMade_ && WriteImageSettings(*image_, [](SettingsStore& store) {
                   SettingsStoreAccess settings(&store);
                   return settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorXName, 1486204) &&
                          settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorYName, 7097173) &&
                          settings.WriteDword(u"RouteOptions", u"AutoSwitchToRasterMap", 0);
                 });
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    drive_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kViewSwitchDrive);
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_FALSE(map_->bytes.empty());
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  std::string drive_;
  static CompiledExtract* map_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* ViewSwitchEndToEndTest::map_ = nullptr;
fs::path* ViewSwitchEndToEndTest::image_ = nullptr;
bool ViewSwitchEndToEndTest::imageMade_ = false;

TEST_F(ViewSwitchEndToEndTest, TheDriveSwitchesBetweenMapAndTurnViewAndTheStopButtonEndsGuidance) {
  const fs::path root = image_->string() + "-run";
  fs::remove_all(root);
  fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const fs::path lines = root / "guidance-lines.txt";
  // At 480 x 272: the main menu's map (280, 244) and navigation (200, 244) buttons, the guidance
  // strip's menu button (196, 192) and the guidance menu's stop button (420, 74). The shots fall
  // half-way between two fixes of the log.
  std::ofstream(root / "viewswitch.txt")
      << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_ << " +07:12\n"
      << "wait 10500\nshot " << (root / "turn.png").string() << "\n"  // 30 m before the first junction
      << "wait 50000\nshot " << (root / "map.png").string() << "\n"   // 5 km before the next one
      << "tap 200 244\nwait 1000\ntap 196 192\nwait 1000\nguidance " << lines.string() << "\n"
      << "tap 420 74\nwait 1500\nguidance " << lines.string() << "\n"
      << "shot " << (root / "stopped.png").string() << "\nquit\n";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", (root / "viewswitch.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vswitch", "480x272")},
                              300, root / "errors.txt");
  const std::string errors = FileText(root / "errors.txt");
  std::vector<std::string> guidance;
  std::istringstream text(FileText(lines));
  for (std::string line; std::getline(text, line);) guidance.push_back(line);
  std::map<std::string, fs::path> kept;
  for (const char* shot : {"turn", "map", "stopped"}) {
    kept[shot] = BesideTestProgram(std::string("viewswitch-e2e-") + shot + ".png");
    std::error_code failed;
    fs::copy_file(root / (std::string(shot) + ".png"), kept[shot], fs::copy_options::overwrite_existing, failed);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);

  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  // Guidance ran until the stop button, and ended with it.
  ASSERT_EQ(guidance.size(), 2u);
  EXPECT_NE(guidance[0].find("guidance-active=1"), std::string::npos) << guidance[0];
  EXPECT_NE(guidance[1].find("guidance-active=0"), std::string::npos) << guidance[1];
  // The turn-by-turn view before the junction, the map on the straight road, the main menu after
  // the stop: as reviewed.
  for (const char* shot : {"turn", "map", "stopped"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CheckShotAgainstGolden(kept[shot], std::string("viewswitch-480x272-") + shot + ".png", {}), "");
  }
}

}  // namespace

// The guidance screens through the whole program: VelomarApp headless on a copy of the default
// device image with the compiled Neubrandenburg map, at 480 x 272 and 240 x 320. The script asks
// for a route to the drive's end, replays the car's NMEA log and opens the navigation screen from
// the main menu once the accepted route has shown the map; shots are taken before two junctions,
// ten seconds apart before the second, and before the turn onto a Bundesstrasse. The turn-by-turn view shows each turn in its icon, counts
// the distance down and shows the sign of the B road in yellow; the shots match reviewed images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kGuidanceEndToEndExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr char kGuidanceEndToEndDrive[] = "nmea/drives/neubrandenburg-sim-car38.nmea";

struct Rect {
  int x, y, w, h;
};

// Where the screen size puts the main menu's navigation button and the view's parts.
struct ScreenCase {
  const char* size;
  int tapX, tapY;
  Rect icon;      // the manoeuvre icon of the signpost panel
  Rect distance;  // the distance to the next manoeuvre
  Rect sign;      // the signpost
};

std::string Name(const ScreenCase& c) { return c.size; }

class GuidanceEndToEndTest : public ::testing::TestWithParam<ScreenCase> {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kGuidanceEndToEndExtract));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-guidance-e2e-" + std::to_string(getpid())));
    if (map_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, map_->bytes);
    // The device was last at the drive's start.
    imageMade_ = imageMade_ && WriteImageSettings(*image_, [](SettingsStore& store) {
                   SettingsStoreAccess settings(&store);
                   return settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorXName, 1486204) &&
                          settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorYName, 7097173);
                 });
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    drive_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kGuidanceEndToEndDrive);
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_FALSE(map_->bytes.empty());
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  // Runs the script headless at the size on a copy of the image; the shots "A" to "D" are kept
  // beside the test program. The exit code.
  int Run(const ScreenCase& screen, std::string* errors) {
    const fs::path root = image_->string() + "-" + screen.size;
    fs::remove_all(root);
    fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream(root / "guidance.txt")
        << "wait 1\nwait 2000\nroute 53.43074 13.12780\ndrive " << drive_ << " +07:12\n"
        // The accepted route shows the map; the navigation button brings the guidance screens.
        << "wait 2000\ntap " << screen.tapX << " " << screen.tapY << "\n"
        // The shots fall half-way between two fixes of the log (one a second), when the screen
        // has taken the last update in.
        << "wait 8500\nshot " << (root / "A.png").string() << "\n"    // 50 m before the first junction
        << "wait 15000\nshot " << (root / "B.png").string() << "\n"    // 100 m before the second
        << "wait 10000\nshot " << (root / "C.png").string() << "\n"    // ten seconds closer to it
        << "wait 240000\nshot " << (root / "D.png").string() << "\n";  // 250 m before the B 104
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                 "--screen", screen.size, "--headless", "--script", (root / "guidance.txt").string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vguide", screen.size)},
                                300, root / "errors.txt");
    *errors = FileText(root / "errors.txt");
    for (const char* shot : {"A", "B", "C", "D"}) {
      const fs::path kept = BesideTestProgram(std::string("guidance-e2e-") + screen.size + "-" + shot + ".png");
      std::error_code failed;
      fs::copy_file(root / (std::string(shot) + ".png"), kept, fs::copy_options::overwrite_existing, failed);
      Picture picture;
      if (!failed && picture.Read(kept)) shots_[shot] = picture;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return code;
  }

  std::string drive_;
  std::map<std::string, Picture> shots_;
  static CompiledExtract* map_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* GuidanceEndToEndTest::map_ = nullptr;
fs::path* GuidanceEndToEndTest::image_ = nullptr;
bool GuidanceEndToEndTest::imageMade_ = false;

TEST_P(GuidanceEndToEndTest, TheTurnByTurnViewFollowsTheDrive) {
  const ScreenCase& screen = GetParam();
  std::string errors;
  ASSERT_EQ(Run(screen, &errors), 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  ASSERT_EQ(shots_.size(), 4u) << "a shot is missing";
  const Picture& a = shots_["A"];
  const Picture& b = shots_["B"];
  const Picture& c = shots_["C"];
  const Picture& d = shots_["D"];

  // The two junctions turn different ways: the icons' arrows differ.
  EXPECT_GT(a.Differences(b, screen.icon.x, screen.icon.y, screen.icon.w, screen.icon.h), 100);
  // Ten seconds on, the distance to the same junction has counted down; the icon stays.
  EXPECT_GT(b.Differences(c, screen.distance.x, screen.distance.y, screen.distance.w, screen.distance.h), 20);
  EXPECT_EQ(b.Differences(c, screen.icon.x, screen.icon.y, screen.icon.w, screen.icon.h), 0);
  // The turn onto the Bundesstrasse has its sign in yellow; the town junctions' signs are white.
  const Colour565 yellow = Colour565::Reduce(255, 238, 0);
  const int area = screen.sign.w * screen.sign.h;
  EXPECT_GT(d.CountColour(yellow, screen.sign.x, screen.sign.y, screen.sign.w, screen.sign.h), area / 3);
  EXPECT_EQ(b.CountColour(yellow, screen.sign.x, screen.sign.y, screen.sign.w, screen.sign.h), 0);

  const std::string size = screen.size;
  for (const char* shot : {"B", "D"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CheckShotAgainstGolden(BesideTestProgram("guidance-e2e-" + size + "-" + shot + ".png"),
                                     "guidance-" + size + "-" + shot + ".png", {}),
              "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GuidanceEndToEndTest,
                         ::testing::Values(ScreenCase{"480x272", 200, 244, {8, 8, 64, 64}, {304, 0, 112, 40}, {0, 0, 300, 80}},
                                           ScreenCase{"240x320", 100, 292, {8, 8, 48, 48}, {0, 102, 90, 28}, {0, 0, 236, 64}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return "Screen" + Name(info.param); });

}  // namespace

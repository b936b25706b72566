// The guidance screens through the whole program: VelomarApp headless on a copy of the default
// device image with the compiled Neubrandenburg map, at 480 x 272 and 240 x 320. The script asks
// for a route to the drive's end, replays the car's NMEA log and opens the navigation screen from
// the main menu once the accepted route has shown the map; shots are taken before two junctions,
// ten seconds apart before the second, and before the turn onto a Bundesstrasse. The turn-by-turn view shows each turn in its icon, counts
// the distance down and shows the sign of the B road in yellow; the shots match reviewed images.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;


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
  static void SetUpTestSuite() { image_ = new TownImage("guidance-e2e", WriteDriveStart); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    drive_ = TownDrivePath();
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(image_->Ready());
  }

  // Runs the script headless at the size on a copy of the image; the shots "A" to "D" are kept
  // beside the test program. The exit code.
  int Run(const ScreenCase& screen, std::string* errors) {
    const auto script = [&](const fs::path& root) {
      std::ostringstream text;
      text << "wait 1\nwait 2000\nroute 53.43074 13.12780\ndrive " << drive_ << " +07:12\n"
           // The accepted route shows the map; the navigation button brings the guidance screens.
           << "wait 2000\ntap " << screen.tapX << " " << screen.tapY << "\n"
           // The shots fall half-way between two fixes of the log (one a second), when the screen
           // has taken the last update in.
           << "wait 8500\nshot " << (root / "A.png").string() << "\n"    // 50 m before the first junction
           << "wait 15000\nshot " << (root / "B.png").string() << "\n"    // 100 m before the second
           << "wait 10000\nshot " << (root / "C.png").string() << "\n"    // ten seconds closer to it
           << "wait 240000\nshot " << (root / "D.png").string() << "\n";  // 250 m before the B 197
      return text.str();
    };
    const auto keep = [&](const fs::path& root) {
      for (const char* shot : {"A", "B", "C", "D"}) {
        const fs::path kept = KeepBesideTestProgram(root / (std::string(shot) + ".png"),
                                                    std::string("guidance-e2e-") + screen.size + "-" + shot + ".png");
        Picture picture;
        if (!kept.empty() && picture.Read(kept)) shots_[shot] = picture;
      }
    };
    const ImageRun done = RunOnImageCopy(image_->Path(), screen.size, script, {screen.size, "vguide", 300}, keep);
    *errors = done.errors;
    return done.code;
  }

  std::string drive_;
  std::map<std::string, Picture> shots_;
  static inline TownImage* image_ = nullptr;
};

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

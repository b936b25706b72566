// The buttons that lead back, in the headless program at 480 x 272 on the default image and the
// compiled Neubrandenburg map: the map screen's Back leaves the map for the screen it came from; the
// guidance menu's Cancel returns to the navigation page it was opened from; the guidance
// information, a page of text, offers no Select (the reviewed picture shows it off).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TownImage.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

class BackButtonsEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("back-buttons"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  static inline TownImage* image_ = nullptr;
};

std::string BackTap(int x, int y, int wait = 1500) {
  return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(wait) + "\nidle\n";
}

TEST_F(BackButtonsEndToEndTest, BackAndCancelReturnWhereTheyCameFromAndTheInformationOffersNoSelect) {
  const std::string shot = "guidance-information-480x272.png";
  std::vector<std::string> readings;
  const auto script = [&](const fs::path& root) {
    const std::string file = (root / "readings.txt").string();
    const std::string read = "elements " + file + " MainMenuArea1 21\nelements " + file +
                             " MapViewArea 42\nelements " + file + " NavigationMenu 21\nelements " + file +
                             " NavigationMainMenu 6\n";
    std::ostringstream text;
    // The main menu, the map tab, the map's Back.
    text << "wait 1\nwait 2000\nkey hk5\nwait 800\nidle\n" << BackTap(280, 244, 2000) << read << BackTap(421, 191) << read;
    // The navigation tab, its guidance menu and the menu's Cancel.
    text << BackTap(200, 244) << BackTap(196, 191) << read << BackTap(420, 191) << read;
    // The guidance menu's Info.
    text << BackTap(196, 191) << BackTap(180, 122) << "shot " << (root / shot).string() << "\n";
    text << "elements " << file << " NavigationInforamtionMenu 1\nquit\n";
    return text.str();
  };
  const auto keep = [&](const fs::path& root) {
    readings = FileLines(root / "readings.txt");
    const fs::path kept = KeepBesideTestProgram(root / shot, "back-buttons-" + shot);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(CheckShotAgainstGolden(kept, shot, ShotTolerance{0, 0.02}), "");
  };
  const ImageRun run = RunOnImageCopy(image_->Path(), "back", script, {"480x272", "vback"}, keep);
  EXPECT_EQ(run.code, 0) << run.errors;
  ExpectNoSanitizerReports(run.errors);
  ASSERT_EQ(readings.size(), 17u);
  // Each reading: the main menu's destination tile, the map, the navigation page's radio menu, the
  // guidance menu's Info button ("-": not shown).
  const auto shows = [&](std::size_t first) {
    std::string shown;
    const char* names[] = {"main menu", "map", "navigation page", "guidance menu"};
    for (std::size_t i = 0; i < 4; ++i) {
      if (readings[first + i].find("=-") == std::string::npos) shown += std::string(shown.empty() ? "" : ", ") + names[i];
    }
    return shown;
  };
  EXPECT_EQ(shows(0), "map");
  EXPECT_EQ(shows(4), "main menu") << "the map's Back";
  EXPECT_EQ(shows(8), "guidance menu");
  EXPECT_EQ(shows(12), "navigation page") << "the guidance menu's Cancel";
  EXPECT_NE(readings[16].find("=\""), std::string::npos) << "the guidance information: " << readings[16];
}

}  // namespace

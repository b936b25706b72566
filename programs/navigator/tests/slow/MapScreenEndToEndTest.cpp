// The moving map through the whole program: VelomarApp headless on a copy of the default device
// image with the compiled Neubrandenburg map, driven by its script as a person would try it by
// hand: the map button, a route to the drive's end and the car's NMEA log replayed. After a minute
// of the drive the car on the map lies where the map projects the matched position, the map has
// moved under it, and the texts over the map are filled; in 3D the sky is at the top, and the
// night design has the night background. The shots match their reviewed images.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;


struct Screen {
  const char* size;
  int mapX, mapY;  // the map button of the main menu
};

// The car's body colour in the default skin's vehicle pictures.
const Colour565 kCarBody = Colour565::Reduce(214, 38, 46);

class MapScreenEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("mapscreen-e2e", WriteDriveStart); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    drive_ = TownDrivePath();
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drives are missing";
    ASSERT_TRUE(image_->Ready());
  }

  struct Run {
    int exitCode = -1;
    std::string errors;
    std::string readings;  // the mapview line at the end
    std::string firstReadings;  // the one half-way
    fs::path first;        // the shots, kept beside the test program
    fs::path second;
    fs::path third;  // shots of the lines `after` adds ("c.png", "d.png" in the image's root)
    fs::path fourth;
  };
  // Taps the map button, routes to the drive's end and drives (by default a minute: the first shot
  // and map reading half-way, the second ones at the end), on a copy of the image whose map
  // settings `settings` writes.
  Run Drive(const std::string& name, const Screen& screen, const std::string& shift = "",
            const std::function<bool(SettingsStoreAccess&)>& settings = {}, int firstWait = 30000,
            int secondWait = 30000, const std::string& after = "") {
    const auto script = [&](const fs::path& root) {
      return "wait 1\nwait 2000\ntap " + std::to_string(screen.mapX) + " " + std::to_string(screen.mapY) +
             "\nroute 53.43074 13.12780\ndrive " + drive_ + shift + "\nwait " + std::to_string(firstWait) +
             "\nmapview " + (root / "m1.txt").string() + "\nshot " + (root / "a.png").string() + "\nwait " +
             std::to_string(secondWait) + "\nmapview " + (root / "m.txt").string() + "\nshot " +
             (root / "b.png").string() + "\n" + after;
    };
    const auto prepare = [&](const fs::path& root) {
      if (!settings) return;
      EXPECT_TRUE(WriteImageSettings(root, [&](SettingsStore& store) {
        SettingsStoreAccess access(&store);
        return settings(access);
      }));
    };
    Run run;
    const auto keep = [&](const fs::path& root) {
      run.readings = FileText(root / "m.txt");
      run.firstReadings = FileText(root / "m1.txt");
      for (const auto& [from, to] : {std::pair<const char*, fs::path*>{"a.png", &run.first}, {"b.png", &run.second},
                                     {"c.png", &run.third}, {"d.png", &run.fourth}}) {
        *to = KeepBesideTestProgram(root / from, "map-screen-e2e-" + name + "-" + from);
      }
    };
    const ImageRun done = RunOnImageCopy(image_->Path(), name, script, {screen.size, "vmapscreen"}, keep, prepare);
    run.exitCode = done.code;
    run.errors = done.errors;
    return run;
  }
  static void ExpectNoReports(const Run& run) { ExpectNoSanitizerReports(run.errors); }
  // The text of element id in the map reading.
  static std::string Text(const std::string& readings, int id) {
    std::smatch match;
    const std::regex text(" " + std::to_string(id) + "=\"([^\"]*)\"");
    return std::regex_search(readings, match, text) ? match[1].str() : std::string("(none)");
  }

  std::string drive_;
  static inline TownImage* image_ = nullptr;
};

TEST_F(MapScreenEndToEndTest, TheCarFollowsTheMatchedPositionAndTheMapMovesUnderIt) {
  for (const Screen& screen : {Screen{"480x272", 280, 244}, Screen{"240x320", 140, 292}}) {
    SCOPED_TRACE(screen.size);
    const Run run = Drive(std::string("plan-") + screen.size, screen);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ExpectNoReports(run);
    std::smatch at;
    ASSERT_TRUE(std::regex_search(run.readings, at, std::regex("vehicle=(-?[0-9]+),(-?[0-9]+)"))) << run.readings;
    const int x = std::stoi(at[1].str());
    const int y = std::stoi(at[2].str());
    for (int id : {44, 45, 55}) EXPECT_NE(Text(run.readings, id), "") << id << ": " << run.readings;

    Picture first;
    Picture second;
    ASSERT_TRUE(first.Read(run.first));
    ASSERT_TRUE(second.Read(run.second));
    // The car's body, found around the projected position: its centre within 3 pixels of it.
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int row = y - 20; row <= y + 20; ++row) {
      for (int column = x - 20; column <= x + 20; ++column) {
        if (second.ColourAt(column, row) == kCarBody) {
          sumX += column;
          sumY += row;
          ++count;
        }
      }
    }
    ASSERT_GT(count, 20) << "no car at " << x << "," << y;
    EXPECT_LE(std::hypot(sumX / count - x, sumY / count - y), 3.0) << "the car at " << sumX / count << ","
                                                                    << sumY / count << ", the fix at " << x << "," << y;
    // Half a minute of driving moved the map: most of the map area differs.
    const int mapHeight = second.height * 2 / 3;
    EXPECT_GT(first.Differences(second, 0, 0, second.width, mapHeight), second.width * mapHeight / 4);
    EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(run.second), std::string("map-screen-") + screen.size + ".png", {}),
              "");
  }
}

TEST_F(MapScreenEndToEndTest, ThreeDimensionalAndNightDesigns) {
  const Run tilted = Drive("tilted", Screen{"480x272", 280, 244}, "", [](SettingsStoreAccess& settings) {
    return settings.WriteDword(u"MapConfig", u"Rotate", 10);
  });
  ASSERT_EQ(tilted.exitCode, 0) << tilted.errors;
  ExpectNoReports(tilted);
  Picture sky;
  ASSERT_TRUE(sky.Read(tilted.second));
  // The sky: blue across the top rows of the map.
  int blue = 0;
  for (int column = 0; column < sky.width; ++column) {
    const Colour565 c = sky.ColourAt(column, 8);
    if (c.blue * 2 > c.red * 2 + 8) ++blue;
  }
  EXPECT_GT(blue, sky.width / 2) << "no sky at the top";
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(tilted.second), "map-screen-3d-480x272.png", {}), "");

  const Run night = Drive("night", Screen{"320x240", 186, 216}, "", [](SettingsStoreAccess& settings) {
    return settings.WriteDword(u"MapConfig", u"Design", 3);
  });
  ASSERT_EQ(night.exitCode, 0) << night.errors;
  ExpectNoReports(night);
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(night.second), "map-screen-night-320x240.png", {}), "");
}

TEST_F(MapScreenEndToEndTest, TheAutomaticDesignTurnsToNightAtDusk) {
  // The drive's first fix is 19:15:48 UTC: the first reading at 19:18:00, the second at 19:24:00.
  const Run run = Drive("dusk", Screen{"480x272", 280, 244}, " +07:12", {}, 132000, 360000);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  EXPECT_NE(run.firstReadings.find("night=0"), std::string::npos) << run.firstReadings;
  EXPECT_NE(run.readings.find("night=1"), std::string::npos) << run.readings;
  Picture day;
  Picture night;
  ASSERT_TRUE(day.Read(run.first));
  ASSERT_TRUE(night.Read(run.second));
  const Colour565 dayGround = Colour565::Reduce(255, 238, 187);
  const Colour565 nightGround = Colour565::Reduce(155, 138, 87);
  EXPECT_GT(day.CountColour(dayGround, 0, 0, 480, 168), 1000);
  EXPECT_EQ(day.CountColour(nightGround, 0, 0, 480, 168), 0);
  EXPECT_GT(night.CountColour(nightGround, 0, 0, 480, 168), 1000);
  EXPECT_EQ(night.CountColour(dayGround, 0, 0, 480, 168), 0);
}

// The map menu's buttons through the map menu commands: zoom out and in change the scale bar's label
// and the map, and the free map's menu that follows brings the autozoom back.
TEST_F(MapScreenEndToEndTest, TheMapMenuZoomsAndFollowsAgain) {
  // The buttons at 480 x 272: zoom out, then on the free map's menu zoom in, then follow.
  const std::string after = "tap 180 192\nwait 3000\nshot {root}/c.png\ntap 61 192\nwait 3000\nshot {root}/d.png\n"
                            "tap 300 192\nwait 3000\n";
  const std::string rootName = image_->Path().string() + "-menu";
  std::string script = after;
  for (std::size_t at = script.find("{root}"); at != std::string::npos; at = script.find("{root}")) {
    script.replace(at, 6, rootName);
  }
  const Run run = Drive("menu", Screen{"480x272", 280, 244}, "", {}, 15000, 15000, script);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  Picture plain, out, in;
  ASSERT_TRUE(plain.Read(run.second));
  ASSERT_TRUE(out.Read(run.third));
  ASSERT_TRUE(in.Read(run.fourth));
  // The scale bar's box (4,126,90,38 of the map area) and the map above it change with each step.
  EXPECT_GT(plain.Differences(out, 4, 126, 90, 38), 20) << "the scale label after zooming out";
  EXPECT_GT(out.Differences(in, 4, 126, 90, 38), 20) << "the scale label after zooming in";
  EXPECT_GT(plain.Differences(out, 0, 40, 480, 80), 480 * 80 / 4) << "the map after zooming out";
  // The free map's menu shows after the zoom: its third button reads "Follow".
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(run.third), "map-menu-zoomed-out-480x272.png", {}), "");
}

// A tap on the route ahead of the car (on the Lindenring): the item search lists what lies there
// and the item view shows the first item, the road, with its icon and counter, over the map
// while the item menu replaces the guidance texts.
TEST_F(MapScreenEndToEndTest, ATapOnTheMapShowsTheItemsUnderIt) {
  const std::string rootName = image_->Path().string() + "-tap";
  // Then "Next" of the item menu shows the second item.
  const std::string after = "tap 262 66\nwait 8000\nshot " + rootName + "/c.png\ntap 180 146\nwait 2000\nshot " +
                            rootName + "/d.png\n";
  const Run run = Drive("tap", Screen{"480x272", 280, 244}, "", {}, 15000, 15000, after);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ExpectNoReports(run);
  ASSERT_FALSE(run.third.empty());
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(run.third), "map-items-under-a-tap-480x272.png", {}), "");
  ASSERT_FALSE(run.fourth.empty());
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(run.fourth), "map-items-next-480x272.png", {}), "");
}

}  // namespace

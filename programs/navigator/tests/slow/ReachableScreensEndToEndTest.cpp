// Screens of the default device reached tap by tap: VelomarApp headless at 480 x 272 on a copy of
// the default device image with the compiled Neubrandenburg map.
//
// From a fix standing in Neubrandenburg (north of the town, the drive's start), the destination
// input's POI search nearby, with "Fuel and car" chosen in its category box, lists the fuel
// stations and car services the map holds within reach; the first one's information screen offers
// "Options", which opens the route options, and back; its route is calculated, and the destination
// start (the country screen again) leads by "Address" to the address form, which offers it as a
// recent destination with "All" beside it (the recent list) and its own way to the stored
// destinations.
//
// Without a fix: the main menu names the missing position; the POI search by name opens the
// character picker for the name; the settings pages' tiles open the on-board maps, the web
// favourites and the routes abroad; the navigation strip's simulation screen chooses a recorded
// track on the open-file screen; the guidance menu opens the guidance information. Typing the city
// while the car drives shows the driving hint in place of the keyboard.
//
// Each picture is compared with the reviewed one in programs/navigator/tests/data; all are kept
// beside the test program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

struct ReachableScreensSettings {
  static constexpr char kName[] = "reachable";
  static bool Write(SettingsAccess&) { return true; }
};

using ReachableScreensEndToEndTest = DriveImageTest<ReachableScreensSettings>;

// A receiver standing at the drive's start for ten minutes: one RMC and one GGA a second.
std::string ReachableStandingFix() {
  const auto checksum = [](const std::string& sentence) {
    unsigned value = 0;
    for (char c : sentence) value ^= static_cast<unsigned char>(c);
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return std::string(text);
  };
  std::string log;
  for (int second = 0; second < 600; ++second) {
    const int t = 12 * 3600 + 3 * 60 + 48 + second;
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
    const std::string rmc = std::string("GPRMC,") + time + ",A,5336.7709,N,01321.0478,E,0.00,37.9,010524,,,A";
    const std::string gga = std::string("GPGGA,") + time + ",5336.7709,N,01321.0478,E,1,08,0.9,40.0,M,39.0,M,,";
    log += "$" + rmc + "*" + checksum(rmc) + "\r\n$" + gga + "*" + checksum(gga) + "\r\n";
  }
  return log;
}

// The script's lines: taps with the program settling after each, waits and shots into the root.
class ReachableScript {
 public:
  explicit ReachableScript(fs::path root) : root_(std::move(root)) {}
  ReachableScript& Tap(int x, int y, int waitMs = 1500) {
    lines_ << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n";
    return *this;
  }
  ReachableScript& Wait(int ms) {
    lines_ << "wait " << ms << "\nidle\n";
    return *this;
  }
  ReachableScript& Line(const std::string& line) {
    lines_ << line << "\n";
    return *this;
  }
  ReachableScript& Shot(const std::string& name) {
    lines_ << "shot " << (root_ / (name + ".png")).string() << "\n";
    return *this;
  }
  std::string Text() const { return "wait 1\nwait 3000\nidle\n" + lines_.str() + "quit\n"; }

 private:
  fs::path root_;
  std::ostringstream lines_;
};

// The default skin at 480 x 272: the main-menu strip's buttons, the destination start's tiles, the
// menus' right and left buttons, the POI category box and its "Fuel and car" row, the destination
// information's buttons, the free input's "Stored" and "All" buttons.
constexpr int kStripY = 244, kMenuX = 40, kDestinationX = 120, kNavigationX = 200, kSettingsX = 360;
constexpr int kLeftTileX = 120, kRightTileX = 356, kTileY = 113;
constexpr int kNextX = 420, kBackX = 300, kMenuButtonY = 191;
constexpr int kCategoryX = 240, kCategoryY = 56, kFuelX = 100, kFuelY = 124;
constexpr int kCalculateX = 50, kOptionsX = 146, kInfoButtonY = 141;
constexpr int kStoredX = 298, kStoredY = 26, kAllX = 438, kAllY = 151;

void ExpectReviewed(const DriveRun& run, const std::vector<std::string>& shots) {
  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    ASSERT_EQ(run.shots.count(shot), 1u);
    EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(shot), "reachable-" + shot + "-480x272.png", ShotTolerance{}), "");
  }
}

TEST_F(ReachableScreensEndToEndTest, NearbyFuelRouteOptionsAndTheRecentAndStoredLists) {
  const std::vector<std::string> shots = {"nearby-fuel", "fuel-station", "route-options", "recent-offered",
                                          "recent-list", "stored-list"};
  const DriveRun run = Run(
      "reachable-nearby",
      [](const fs::path& root) {
        std::ofstream(root / "standing.nmea", std::ios::binary) << ReachableStandingFix();
        ReachableScript script(root);
        script.Line("drive " + (root / "standing.nmea").string()).Wait(6000);
        script.Tap(kDestinationX, kStripY).Tap(kRightTileX, kTileY).Tap(kRightTileX, kTileY);
        script.Tap(kCategoryX, kCategoryY, 800).Tap(kFuelX, kFuelY, 800).Tap(kNextX, kMenuButtonY, 10000);
        script.Shot("nearby-fuel").Tap(kNextX, kMenuButtonY, 3000).Shot("fuel-station");
        script.Tap(kOptionsX, kInfoButtonY, 2000).Shot("route-options").Tap(kBackX, kMenuButtonY, 2000);
        script.Tap(kCalculateX, kInfoButtonY, 15000).Tap(kDestinationX, kStripY, 2000).Tap(kLeftTileX, kTileY, 2000);
        script.Shot("recent-offered");
        script.Tap(kAllX, kAllY, 2000).Shot("recent-list").Tap(kBackX, kMenuButtonY, 2000);
        script.Tap(kStoredX, kStoredY, 2000).Shot("stored-list");
        return script.Text();
      },
      shots);
  ASSERT_EQ(run.code, 0) << run.errors;
  ExpectReviewed(run, shots);
}

TEST_F(ReachableScreensEndToEndTest, StatusPickerSettingsTilesTrackChoiceAndGuidanceInformation) {
  const std::vector<std::string> shots = {"main-menu",     "picker",     "on-board-maps", "web-favourites",
                                          "routes-abroad", "simulation", "open-track",    "track-chosen",
                                          "guidance-information"};
  const std::string drive = drive_;
  const DriveRun run = Run(
      "reachable-tiles",
      [&drive](const fs::path& root) {
        fs::create_directories(root / "Storage" / "Velomar" / "Tracks");
        fs::copy_file(drive, root / "Storage" / "Velomar" / "Tracks" / "drive.trk", fs::copy_options::overwrite_existing);
        ReachableScript script(root);
        // The main menu after the first seconds without a fix.
        script.Tap(kMenuX, kStripY, 7000).Shot("main-menu");
        // The POI search by name and its character picker.
        script.Tap(kDestinationX, kStripY).Tap(kRightTileX, kTileY).Tap(kLeftTileX, kTileY);
        script.Tap(434, 89).Shot("picker");
        // Settings, first page: on-board maps (its back leaves the settings), web favourites; the
        // second page's routes abroad.
        script.Tap(kSettingsX, kStripY).Tap(62, 124, 2000).Shot("on-board-maps").Tap(kNextX, kMenuButtonY);
        script.Tap(kSettingsX, kStripY).Tap(180, 124, 2000).Shot("web-favourites").Tap(kBackX, kMenuButtonY);
        script.Tap(kSettingsX, kStripY).Tap(416, 124).Tap(298, 124, 2000).Shot("routes-abroad");
        // The navigation strip's simulation screen, its track choice and the chosen track.
        script.Tap(kNavigationX, kStripY).Tap(352, kMenuButtonY).Shot("simulation");
        script.Tap(400, 156).Shot("open-track").Tap(100, 58, 500).Tap(kNextX, kMenuButtonY, 2000).Shot("track-chosen");
        // The guidance menu's information.
        script.Tap(195, kMenuButtonY).Tap(180, 122).Shot("guidance-information");
        return script.Text();
      },
      shots);
  ASSERT_EQ(run.code, 0) << run.errors;
  ExpectReviewed(run, shots);
}

// The hard keys switch to the main menu and to the destination input; the nearby POI search's
// category list, once tapped, has the focus, and the down key moves its selection and the focus
// frame round the selected row with it.
TEST_F(ReachableScreensEndToEndTest, TheFocusFrameOfAListGoesRoundItsSelectedRow) {
  const DriveRun run = Run(
      "reachable-list-focus",
      [](const fs::path& root) {
        ReachableScript script(root);
        script.Line("key hk5").Wait(1500).Line("key hk1").Wait(1500);
        script.Tap(kRightTileX, kTileY).Tap(kRightTileX, kTileY, 3000).Tap(150, 90);
        script.Line("key down").Wait(800).Shot("list-focus");
        return script.Text();
      },
      {"list-focus"});
  ASSERT_EQ(run.code, 0) << run.errors;
  ExpectReviewed(run, {"list-focus"});
}

TEST_F(ReachableScreensEndToEndTest, TypingTheCityWhileTheCarDrivesShowsTheDrivingHint) {
  const std::string drive = drive_;
  const DriveRun run = Run(
      "reachable-hint",
      [&drive](const fs::path& root) {
        ReachableScript script(root);
        script.Tap(kDestinationX, kStripY).Tap(kLeftTileX, kTileY).Tap(290, 88).Shot("city-keyboard");
        script.Line("drive " + drive).Wait(8000).Shot("driving-hint");
        return script.Text();
      },
      {"city-keyboard", "driving-hint"});
  ASSERT_EQ(run.code, 0) << run.errors;
  ExpectReviewed(run, {"city-keyboard", "driving-hint"});
}

}  // namespace

namespace {

// The same route with contacts on the device (imported from a vCard file, as a phone's sync puts
// them there): the address form, reached from the country screen, still offers the recent
// destination. The contacts' completion list, which lies over them, showed as an empty box in
// their place.
TEST_F(ReachableScreensEndToEndTest, TheRecentDestinationsShowWhereTheDeviceHoldsContacts) {
  const std::vector<std::string> shots = {"recent-with-contacts"};
  const DriveRun run = Run(
      "reachable-recent-contacts",
      [](const fs::path& root) {
        const fs::path vcards = fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "contacts.vcf";
        EXPECT_EQ(RunProgram({VCFIMPORT_PROGRAM, "--root", root.string(), vcards.string()}, {}, 60, root / "import.txt"), 0);
        std::ofstream(root / "standing.nmea", std::ios::binary) << ReachableStandingFix();
        ReachableScript script(root);
        script.Line("drive " + (root / "standing.nmea").string()).Wait(6000);
        script.Tap(kDestinationX, kStripY).Tap(kRightTileX, kTileY).Tap(kRightTileX, kTileY);
        script.Tap(kCategoryX, kCategoryY, 800).Tap(kFuelX, kFuelY, 800).Tap(kNextX, kMenuButtonY, 10000);
        script.Tap(kNextX, kMenuButtonY, 3000);
        script.Tap(kCalculateX, kInfoButtonY, 15000).Tap(kDestinationX, kStripY, 2000).Tap(kLeftTileX, kTileY, 2000);
        script.Shot("recent-with-contacts");
        script.Line("elements " + (root / "recent.txt").string() + " FreeTargetArea 66")
            .Line("elements " + (root / "recent.txt").string() + " FreeTargetRecentSubForm 10280 301");
        return script.Text();
      },
      shots, "480x272", {"recent.txt"});
  ASSERT_EQ(run.code, 0) << run.errors;
  const std::string recent = FileText(run.files.at("recent.txt"));
  EXPECT_NE(recent.find("form=FreeTargetArea 66=-"), std::string::npos) << recent;
  EXPECT_NE(recent.find("form=FreeTargetRecentSubForm 10280=\"Rollis"), std::string::npos) << recent;
  EXPECT_EQ(recent.find("301=-"), std::string::npos) << recent;
}

}  // namespace

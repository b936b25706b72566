// Texts that a driver met cut off or lying over each other, each on the screen size where it was,
// reached from the main menu by the taps a user makes, in the headless program on the compiled
// Neubrandenburg map with the car standing at the drive's start:
// - 480 x 272: the street matches of the address keyboard ("Walter-Gotsmann-Weg" beside
//   "Walter-Karbe-Weg"), the route options and their Route list (three choices, every row filled),
//   a favourite saved from the summary, the recent destination offered after the route (place and
//   street on two lines) and the stored list's row;
// - 320 x 240: the settings tiles ("Traffic (RDS-TMC)", "Connection") and the turn-by-turn screen's
//   distance, unit, remaining distance, travel time and arrival time;
// - 240 x 320: the settings' menu (its title lay under "More") and the map menu's zoom buttons.
// At each stop the program's "textfit" check may name none of the stop's elements, and the
// picture is compared with the reviewed one (texts-whole-<stop>-<size>.png in
// programs/navigator/tests/data); all are kept beside the test program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"
#include "support/ScreenTextsFile.h"
#include "support/TextFitFile.h"
#include "support/StandingNmea.h"

namespace {

namespace fs = std::filesystem;

struct TextsWholeSettings {
  static constexpr char kName[] = "textswhole";
  static bool Write(SettingsAccess&) { return true; }
};

using TextsWholeEndToEndTest = DriveImageTest<TextsWholeSettings>;

// A stop of a walk: its name and the elements whose texts must show whole there.
struct TextsStop {
  std::string name;
  std::vector<std::string> elements;
};

// The lines of a walk: taps and keys with the program settling after each, and at each stop a
// shot and the "textfit" reading.
class TextsWalk {
 public:
  explicit TextsWalk(fs::path root) : root_(std::move(root)) {
    std::ofstream(root_ / "standing.nmea", std::ios::binary) << StandingNmea(53.612848, 13.350797, 1800);
    lines_ << "wait 1\nwait 3000\nidle\ndrive " << (root_ / "standing.nmea").string() << "\nwait 6000\nidle\n";
  }
  TextsWalk& Tap(int x, int y, int waitMs = 800) {
    lines_ << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n";
    return *this;
  }
  TextsWalk& Key(const char* key, int waitMs = 800) {
    lines_ << "key " << key << "\nwait " << waitMs << "\nidle\n";
    return *this;
  }
  TextsWalk& Line(const std::string& line) {
    lines_ << line << "\n";
    return *this;
  }
  // The address keyboard's letter keys at 480 x 272: three rows of 48 pixels a key.
  TextsWalk& Type(const char* letters) {
    static const char* const kRows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
    for (const char* c = letters; *c != '\0'; ++c) {
      for (int row = 0; row < 3; ++row) {
        if (const char* at = std::strchr(kRows[row], *c)) Tap(24 + 48 * static_cast<int>(at - kRows[row]), 90 + 36 * row, 1000);
      }
    }
    return *this;
  }
  TextsWalk& Stop(const std::string& name) {
    lines_ << "idle\nshot " << (root_ / (name + ".png")).string() << "\ntextfit " << (root_ / "fit.txt").string()
           << " " << name << "\n";
    return *this;
  }
  std::string Text() const { return lines_.str() + "quit\n"; }

 private:
  fs::path root_;
  std::ostringstream lines_;
};

struct TextsCase {
  const char* screen;
  std::vector<TextsStop> stops;
  std::function<void(TextsWalk&)> walk;
};

std::vector<TextsCase> TextsCases() {
  return {
      {"480x272",
       {{"street-match", {"StreetMatchesOneButton", "StreetMatchesTwoButton", "StreetMatchesThreeButton"}},
        {"route-options", {"RouteBox", "VehicleBox", "TollBox", "FerriesBox"}},
        {"route-list", {}},  // the open list covers the page by design: its picture shows every row
        {"recent", {"RecentOneButton", "AllRecentsButton"}},
        {"stored", {"StoredList0"}}},
       [](TextsWalk& w) {
         // Menu, Destination, Address; the city field's keyboard: a city and the first street
         // that "WALT" leads to, house number 1, OK: the summary.
         w.Tap(40, 244).Tap(120, 244).Tap(83, 114).Tap(290, 87, 1500).Type("NEUB").Tap(56, 54, 1500).Type("WALT");
         w.Stop("street-match").Tap(56, 54, 1500).Tap(24, 90).Tap(448, 17, 3000);
         // Options, the Route list opened and closed, Back; Save as "WORK", Calculate.
         w.Tap(146, 141, 2000).Stop("route-options").Tap(176, 43).Stop("route-list").Tap(176, 43).Tap(300, 191, 2000);
         w.Tap(241, 141, 2000).Type("WORK").Tap(448, 17, 2000).Tap(50, 141, 15000);
         // Destination again: the country screen after the route, its Address: the address form
         // offers the route's end; Stored lists the favourite.
         w.Tap(120, 244, 2000).Tap(83, 114, 2000).Stop("recent").Tap(298, 26, 2000).Stop("stored");
       }},
      {"320x240",
       {{"settings", {"SsRdsTmc"}},
        {"settings-more", {"Ss2Connection"}},
        {"turn-by-turn", {"Distance", "DistanceUnit", "RemainingDistance", "TravelTime", "ArrivalTime"}}},
       [](TextsWalk& w) {
         // Menu, the settings' hard key, More; a route from the standing car, the navigation's
         // hard key and its turn-by-turn button.
         w.Tap(26, 216).Key("hk4").Stop("settings").Tap(160, 119).Stop("settings-more");
         w.Line("route 53.43074 13.12780").Line("wait 15000").Line("idle");
         w.Key("hk2").Tap(27, 170, 1500).Stop("turn-by-turn");
       }},
      {"240x320",
       {{"settings", {"CfgExitTitle", "CfgExitMore", "CfgExitQuit"}}, {"map", {"MapZoomIn", "MapZoomOut"}}},
       [](TextsWalk& w) { w.Tap(20, 292).Key("hk4").Stop("settings").Key("hk3", 2000).Stop("map"); }},
  };
}

TEST_F(TextsWholeEndToEndTest, TheTextsThatWereCutShowWholeOnTheirScreens) {
  for (const TextsCase& c : TextsCases()) {
    SCOPED_TRACE(c.screen);
    std::vector<std::string> shots;
    for (const TextsStop& stop : c.stops) shots.push_back(stop.name);
    const DriveRun run = Run(
        std::string("texts-whole-") + c.screen,
        [&](const fs::path& root) {
          TextsWalk walk(root);
          c.walk(walk);
          return walk.Text();
        },
        shots, c.screen, {"fit.txt"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const auto fit = TextFitByStop(run.files.at("fit.txt"));
    for (const TextsStop& stop : c.stops) {
      SCOPED_TRACE(stop.name);
      ASSERT_TRUE(fit.count(stop.name)) << "never checked";
      for (const std::string& line : fit.at(stop.name)) {
        for (const std::string& element : stop.elements) {
          EXPECT_EQ((line + " ").find(" " + element + " "), std::string::npos) << line;
        }
      }
      EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(stop.name),
                                       "texts-whole-" + stop.name + "-" + c.screen + ".png", ShotTolerance{}),
                "");
    }
  }
}

}  // namespace

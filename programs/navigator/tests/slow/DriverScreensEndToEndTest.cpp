// What a driver meets on the screens of headless runs at 480 x 272 on the default device image
// (no traffic receiver): the settings' "More" shows the second page, whose menu only goes back;
// the map without a route shows no empty boxes; with a route the route screen lists its streets
// while the car still stands at the start, the turn-by-turn view names the roads
// as the car drives, the map's menu has no blank button, and the route options have their title
// and no label beside a hidden choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"
#include "support/ScreenTextsFile.h"

namespace {

namespace fs = std::filesystem;

struct DriverScreensSettings {
  static constexpr char kName[] = "driverscreens";
  static bool Write(SettingsAccess&) { return true; }
};

using DriverScreensEndToEndTest = DriveImageTest<DriverScreensSettings>;

const char* const kDriverScreensStandingShots[] = {"settings-more", "map-no-route", "route-list"};
const char* const kDriverScreensDrivingShots[] = {"turn-by-turn", "map-side-menu", "route-options"};

// The first fixes of the drive (a GGA and an RMC) again and again, a second apart, for two minutes:
// the car stands at the start of the drive.
std::string DriverScreensStandingLog(const fs::path& drive) {
  std::ifstream in(drive);
  std::vector<std::string> first;  // the sentences' bodies, between "$" and "*"
  for (std::string line; std::getline(in, line) && first.size() < 2;) {
    const std::size_t star = line.find('*');
    if (line.rfind("$GP", 0) == 0 && star != std::string::npos) first.push_back(line.substr(1, star - 1));
  }
  std::string log;
  for (int t = 0; t < 120; ++t) {
    char time[16];
    std::snprintf(time, sizeof time, "12%02d%02d.00", t / 60, t % 60);
    for (std::string body : first) {
      const std::size_t comma = body.find(',');
      body.replace(comma + 1, body.find(',', comma + 1) - comma - 1, time);
      unsigned sum = 0;
      for (char c : body) sum ^= static_cast<unsigned char>(c);
      char tail[8];
      std::snprintf(tail, sizeof tail, "*%02X\n", sum);
      log += "$" + body + tail;
    }
  }
  return log;
}

// The first run (`drive` a car that stands) or the second (`drive` a car on its way).
std::string DriverScreensScript(bool standing, const std::string& drive, const fs::path& root) {
  std::ostringstream s;
  auto stop = [&](const char* name) {
    s << "idle\nshot " << (root / (std::string(name) + ".png")).string() << "\nscreentexts "
      << (root / "texts.txt").string() << " " << name << "\n";
  };
  auto tap = [&](int x, int y, int waitMs) { s << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n"; };
  auto key = [&](const char* name) { s << "key " << name << "\nwait 800\nidle\n"; };
  s << "wait 1\nwait 2000\n";
  if (standing) {
    // The settings' start page, its "More".
    key("hk4");
    tap(300, 191, 800);
    stop("settings-more");
    // The map without a route.
    key("hk3");
    s << "wait 2000\n";
    stop("map-no-route");
    // The car stands at the start of Stargarder Strasse, a route to its end; the navigation
    // menu's guidance view, then its route screen before the car has moved.
    const fs::path standing = root / "standing.nmea";
    std::ofstream(standing) << DriverScreensStandingLog(drive);
    s << "drive " << standing.string() << "\nwait 1000\nroute 53.55775 13.26116\nwait 4000\n";
    key("hk2");
    tap(40, 191, 1500);
    key("hk2");
    tap(118, 191, 3000);
    stop("route-list");
  } else {
    // The car's 38 km/h drive and a route: the turn-by-turn view on the way.
    s << "drive " << drive << "\nroute 53.43074 13.12780\nwait 20000\n";
    key("hk2");
    tap(40, 191, 1500);
    stop("turn-by-turn");
    // The map, "Go to", its look around: the menu over the map; its map menu's route page, whose
    // first button shows the route options.
    tap(280, 244, 2000);
    tap(440, 121, 1500);
    tap(240, 135, 1500);
    stop("map-side-menu");
    tap(84, 56, 1000);
    tap(301, 19, 1000);
    tap(122, 72, 1500);
    stop("route-options");
  }
  s << "quit\n";
  return s.str();
}

// The shown text of the element, "" when the stop does not list it (hidden or without text).
std::string DriverScreensText(const std::vector<std::string>& lines, const std::string& element) {
  const std::string start = element + "=\"";
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0 && line.size() > start.size()) return line.substr(start.size(), line.size() - start.size() - 1);
  }
  return {};
}

// The share of the rectangle's pixels that have the colour.
double DriverScreensShare(const Picture& picture, int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int same = 0;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(row) * picture.width + column) * 3];
      same += p[0] == r && p[1] == g && p[2] == b ? 1 : 0;
    }
  }
  return static_cast<double>(same) / (w * h);
}

TEST_F(DriverScreensEndToEndTest, EveryScreenShowsWhatItHasAndNothingEmpty) {
  const std::string standingDrive =
      (fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "tour-stargarder-strasse.nmea").string();
  std::map<std::string, std::vector<std::string>> texts;
  std::map<std::string, Picture> pictures;
  for (const bool standing : {true, false}) {
    SCOPED_TRACE(standing ? "standing" : "driving");
    const std::vector<std::string> shots = standing ? std::vector<std::string>(std::begin(kDriverScreensStandingShots),
                                                                               std::end(kDriverScreensStandingShots))
                                                    : std::vector<std::string>(std::begin(kDriverScreensDrivingShots),
                                                                               std::end(kDriverScreensDrivingShots));
    const DriveRun run = Run(
        standing ? "driverscreens-standing" : "driverscreens-driving",
        [&](const fs::path& root) { return DriverScreensScript(standing, standing ? standingDrive : drive_, root); },
        shots, "480x272", {}, [&](const fs::path& root) {
          for (auto& [name, lines] : ReadScreenTexts(root / "texts.txt")) texts[name] = lines;
        });
    ASSERT_EQ(run.code, 0) << run.errors;
    for (const std::string& shot : shots) {
      ASSERT_TRUE(pictures[shot].Read(run.shots.at(shot))) << shot;
      ASSERT_EQ(texts.count(shot), 1u) << shot;
    }
  }

  // "More" shows the second page, whose menu goes back (it is the last page: no "Next").
  const std::vector<std::string>& more = texts["settings-more"];
  EXPECT_EQ(DriverScreensText(more, "Ss2TimeZone"), "Time zone");
  EXPECT_EQ(DriverScreensText(more, "CfgBackBack"), "Back");
  EXPECT_EQ(std::count_if(more.begin(), more.end(),
                          [](const std::string& line) { return line.find("=\"Next\"") != std::string::npos; }),
            0);

  // Without a route the boxes of the road, the time and the distance (white on the map) are gone.
  const struct {
    const char* what;
    int x, y, w, h;
  } boxes[] = {{"road", 122, 142, 214, 24}, {"time", 340, 142, 66, 24}, {"distance", 408, 142, 70, 24}};
  for (const auto& box : boxes) {
    EXPECT_LT(DriverScreensShare(pictures["map-no-route"], box.x, box.y, box.w, box.h, 255, 255, 255), 0.5) << box.what;
  }

  // The route screen lists the streets before the car moves: not the note that their list is not
  // ready yet, and dark text, not an empty frame.
  EXPECT_EQ(DriverScreensText(texts["route-list"], "NotAvailable"), "");
  const Picture& list = pictures["route-list"];
  int dark = 0;
  for (int row = 8; row < 156; ++row) {
    for (int column = 8; column < 470; ++column) {
      const std::uint8_t* p = &list.rgb[(static_cast<std::size_t>(row) * list.width + column) * 3];
      dark += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 200) << "the route screen is an empty frame";

  // The turn-by-turn view names the road the car is on or the road after the manoeuvre.
  const std::vector<std::string>& turn = texts["turn-by-turn"];
  EXPECT_FALSE(DriverScreensText(turn, "CurrentRoad").empty() && DriverScreensText(turn, "NextRoad").empty())
      << "no road name on the turn-by-turn view";

  // The menu over the map: its traffic button is hidden without a receiver, and no blank button
  // stands in its place (the menu's strip colour).
  EXPECT_LT(DriverScreensShare(pictures["map-side-menu"], 8, 128, 152, 32, 221, 227, 234), 0.5);

  // The route options: the title, and the traffic row goes whole with its hidden choice.
  const std::vector<std::string>& options = texts["route-options"];
  EXPECT_EQ(DriverScreensText(options, "RouteOptionsTitle"), "Route options");
  EXPECT_EQ(DriverScreensText(options, "MapTrafficLabel"), "");
  EXPECT_EQ(DriverScreensText(options, "MapVehicleLabel"), "Vehicle");
}

}  // namespace

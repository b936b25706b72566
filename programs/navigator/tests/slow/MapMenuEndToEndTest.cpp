// The map menus through the whole program, as a person tries them by hand: VelomarApp headless on a
// copy of the default device image with the compiled Neubrandenburg map, at 480 x 272 and
// 240 x 320, with a route and the car's NMEA drive. A tap on the manoeuvre distance shows the
// turn-by-turn view, the main menu's map button the map again; "Go to" opens its view, whose
// location choice shows the map under a cross with its menu; OK leads to the location menu, whose
// "Save position" opens the keyboard with the date and time as the name; after OK the map's "3D"
// shows the perspective view and a second "3D" the flat map again. Every step's shot matches its
// reviewed picture.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

struct MapMenuSettings {
  static constexpr char kName[] = "mapmenu";
  static bool Write(SettingsAccess&) { return true; }
};

using MapMenuEndToEndTest = DriveImageTest<MapMenuSettings>;

// Where the taps go at one screen size (centres of the elements).
struct MapMenuTaps {
  const char* screen;
  int width, mainHeight;
  int mapX, mapY;            // the main menu's map button
  int distanceX, distanceY;  // the manoeuvre distance over the map
  int gotoX, gotoY;          // the map's "Go to"
  int locationX, locationY;  // the go-to view's location choice
  int menu1X, menu3X, menuY;  // the map menus' first and third buttons
  int okX, okY;              // the keyboard's OK
};
const MapMenuTaps kMapMenuTaps[] = {
    {"480x272", 480, 168, 280, 244, 86, 17, 440, 121, 84, 135, 61, 301, 192, 448, 17},
    {"240x320", 240, 216, 140, 292, 82, 16, 42, 146, 42, 170, 31, 151, 240, 212, 18},
};

const char* const kMapMenuShots[] = {"follow", "turn", "map", "goto", "location", "location-menu",
                                     "save-keyboard", "saved", "3d", "2d"};

std::string MapMenuScript(const MapMenuTaps& t, const std::string& drive, const fs::path& root) {
  std::ostringstream s;
  auto tap = [&](int x, int y, const char* shot) {
    s << "tap " << x << " " << y << "\nwait 1000\nshot " << (root / (std::string(shot) + ".png")).string() << "\n";
  };
  s << "wait 1\nwait 2000\ntap " << t.mapX << " " << t.mapY << "\nroute 53.43074 13.12780\ndrive " << drive
    << "\nwait 20000\nshot " << (root / "follow.png").string() << "\n";
  tap(t.distanceX, t.distanceY, "turn");
  tap(t.mapX, t.mapY, "map");
  tap(t.gotoX, t.gotoY, "goto");
  tap(t.locationX, t.locationY, "location");
  tap(t.menu3X, t.menuY, "location-menu");  // OK
  tap(t.menu1X, t.menuY, "save-keyboard");  // "Save position"
  tap(t.okX, t.okY, "saved");
  tap(t.menu3X, t.menuY, "3d");
  tap(t.menu3X, t.menuY, "2d");
  s << "quit\n";
  return s.str();
}

TEST_F(MapMenuEndToEndTest, TheMapMenusLeadToTheTurnViewTheLocationMenuAndThe3dView) {
  for (const MapMenuTaps& taps : kMapMenuTaps) {
    SCOPED_TRACE(taps.screen);
    const std::vector<std::string> shots(std::begin(kMapMenuShots), std::end(kMapMenuShots));
    const DriveRun run = Run(
        std::string("mapmenu-") + taps.screen, [&](const fs::path& root) { return MapMenuScript(taps, drive_, root); },
        shots, taps.screen);
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
    std::map<std::string, Picture> pictures;
    for (const std::string& shot : shots) {
      SCOPED_TRACE(shot);
      ASSERT_TRUE(pictures[shot].Read(run.shots.at(shot)));
      EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(shot), std::string("mapmenu-") + taps.screen + "-" + shot + ".png", {}),
                "");
    }
    // Each step changed the main area: the turn view, the go-to view, the location cross, the
    // perspective view and back.
    const std::pair<const char*, const char*> changes[] = {
        {"follow", "turn"}, {"map", "goto"}, {"goto", "location"}, {"saved", "3d"}, {"3d", "2d"}};
    for (const auto& [before, after] : changes) {
      EXPECT_GT(pictures[after].Differences(pictures[before], 0, 0, taps.width, taps.mainHeight), 0)
          << before << " -> " << after;
    }
  }
}

}  // namespace

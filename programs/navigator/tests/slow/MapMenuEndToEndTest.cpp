// The map menus through the whole program, as a person tries them by hand: VelomarApp headless on a
// copy of the default device image with the compiled Neubrandenburg map, at 480 x 272 and
// 240 x 320, with a route and the car's NMEA drive. A tap on the manoeuvre distance shows the
// turn-by-turn view, the main menu's map button the map again; "Go to" opens its view, whose
// location choice shows the map under a cross with its menu; OK leads to the location menu, whose
// "Save position" shows the driving hint in place of the keyboard, the car being on its way; after
// the hint's Cancel the map's "3D" shows the perspective view and a second "3D" the flat map again.
// Then the go-to view's look around opens the map's menu over the map, whose first button leads to
// the map menu's pages: the destinations (with the fast search), the route, the three settings
// pages and the view, whose map button switches to the perspective view. Every step's shot matches
// its reviewed picture.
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
  int hintX, hintY;          // the driving hint's Cancel
  int openX, openY;          // the go-to view's look around
  int sideX, sideY;          // the first button of the menu over the map
  int tabY, tabViewX, tabRouteX, tabSettingsX;  // the map menu pages' tabs
  int firstX, firstY, lastX, lastY;             // the pages' first and last buttons
};
const MapMenuTaps kMapMenuTaps[] = {
    {"480x272", 480, 168, 280, 244, 86, 17, 440, 121, 84, 135, 61, 301, 192, 240, 140,
     240, 135, 84, 56, 19, 61, 301, 421, 122, 72, 358, 134},
    {"240x320", 240, 216, 140, 292, 82, 16, 42, 146, 42, 170, 31, 151, 240, 120, 164,
     120, 170, 64, 60, 20, 30, 150, 210, 61, 85, 179, 171},
};

const char* const kMapMenuShots[] = {"follow", "turn", "map", "goto", "location", "location-menu",
                                     "save-keyboard", "saved", "3d", "2d", "goto-again", "open",
                                     "main", "routing", "settings1", "settings2", "settings3", "view",
                                     "view-3d"};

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
  tap(t.hintX, t.hintY, "saved");
  tap(t.menu3X, t.menuY, "3d");
  tap(t.menu3X, t.menuY, "2d");
  tap(t.gotoX, t.gotoY, "goto-again");
  tap(t.openX, t.openY, "open");
  tap(t.sideX, t.sideY, "main");
  tap(t.tabRouteX, t.tabY, "routing");
  tap(t.tabSettingsX, t.tabY, "settings1");
  tap(t.lastX, t.lastY, "settings2");  // "More"
  tap(t.lastX, t.lastY, "settings3");
  tap(t.tabViewX, t.tabY, "view");
  tap(t.firstX, t.firstY, "view-3d");  // the map button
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
        {"follow", "turn"}, {"map", "goto"}, {"goto", "location"}, {"saved", "3d"}, {"3d", "2d"},
        {"goto-again", "open"}, {"open", "main"}, {"main", "routing"}, {"routing", "settings1"},
        {"settings1", "settings2"}, {"settings2", "settings3"}, {"settings3", "view"}, {"view", "view-3d"}};
    for (const auto& [before, after] : changes) {
      EXPECT_GT(pictures[after].Differences(pictures[before], 0, 0, taps.width, taps.mainHeight), 0)
          << before << " -> " << after;
    }
  }
}

// A stop-over from the items under a tap: after half a minute of the drive a tap on the road ahead
// (the Lindenring) shows the item view; its "Stop-over" puts the road into the tour plan, saved in
// "tourplan.xml" as a destination of the engine's route request (origin 7, geocode type 0) in tour
// mode, and the item view closes.
TEST_F(MapMenuEndToEndTest, AStopOverFromTheItemsUnderATapGoesIntoTheTourPlan) {
  const std::string plan = "Storage/Settings/Navigation/tourplan.xml";
  const DriveRun run = Run(
      "mapmenu-stopover",
      [&](const fs::path& root) {
        std::ostringstream s;
        s << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_ << "\nwait 30000\n"
          << "tap 262 66\nwait 8000\nshot " << (root / "items.png").string() << "\n"
          << "tap 300 146\nwait 2000\nshot " << (root / "added.png").string() << "\nquit\n";
        return s.str();
      },
      {"items", "added"}, "480x272", {plan});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  const std::string text = FileText(run.files.at(plan));
  const std::string stopOver = "<Street value=\"Lindenring\"/>";
  const std::size_t street = text.find(stopOver);
  ASSERT_NE(street, std::string::npos) << text;
  EXPECT_NE(text.find("<Mode value=\"2\"/>"), std::string::npos) << text;
  // The stop-over's own element: a destination (no placeholder) of the engine's route request.
  const std::size_t element = text.rfind("<TourPlanElement>", street);
  ASSERT_NE(element, std::string::npos);
  const std::string record = text.substr(element, text.find("</TourPlanElement>", street) - element);
  EXPECT_NE(record.find("<Origin value=\"7\"/>"), std::string::npos) << record;
  EXPECT_NE(record.find("<GeoCodeType value=\"0\"/>"), std::string::npos) << record;
  EXPECT_NE(record.find("<IsDummy value=\"0\"/>"), std::string::npos) << record;
  Picture items, added;
  ASSERT_TRUE(items.Read(run.shots.at("items")));
  ASSERT_TRUE(added.Read(run.shots.at("added")));
  // The item view (over the map's middle) and its menu are gone.
  EXPECT_GT(added.Differences(items, 0, 60, 480, 108), 0);
}

}  // namespace

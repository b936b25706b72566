// The automatic switch between the map and the turn-by-turn view, and the end of guidance, through
// the whole program: VelomarApp headless at 480 x 272 on a copy of the default device image with
// the compiled Neubrandenburg map and AutoSwitchToRasterMap 0. The script shows the map, asks for a
// route and replays the car's NMEA log: 30 m before the first junction the turn-by-turn view has
// taken the screen, and on the long straight road after the town the map is back. Then the
// navigation screen, its menu button and the guidance menu's stop button end guidance on the real
// engine, and the main menu shows; on the way the guidance menu's traffic list says that no
// messages are known, since no receiver delivers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

// The device switches the views by itself.
struct ViewSwitchSettings {
  static constexpr char kName[] = "viewswitch";
  static bool Write(SettingsAccess& settings) { return settings.WriteDword(u"RouteOptions", u"AutoSwitchToRasterMap", 0); }
};

using ViewSwitchEndToEndTest = DriveImageTest<ViewSwitchSettings>;

TEST_F(ViewSwitchEndToEndTest, TheDriveSwitchesBetweenMapAndTurnViewAndTheStopButtonEndsGuidance) {
  fs::path lines;
  // At 480 x 272: the main menu's map (280, 244) and navigation (200, 244) buttons, the guidance
  // strip's menu button (196, 192) and the guidance menu's stop button (420, 74). The shots fall
  // half-way between two fixes of the log.
  const DriveRun run = Run("viewswitch", [&](const fs::path& root) {
    lines = root.parent_path() / (root.filename().string() + "-guidance-lines.txt");
    std::ostringstream script;
    script << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_ << " +07:12\n"
           << "wait 10500\nshot " << (root / "turn.png").string() << "\n"  // 30 m before the first junction
           << "wait 50000\nshot " << (root / "map.png").string() << "\n"   // 5 km before the next one
           << "tap 200 244\nwait 1000\ntap 196 192\nwait 1000\nguidance " << lines.string() << "\n"
           // The guidance menu's traffic button (180, 74): no receiver delivers, so the list says
           // so; its cancel button (420, 192) steps back to the guidance menu.
           << "tap 180 74\nwait 1000\nshot " << (root / "traffic.png").string() << "\ntap 420 192\nwait 1000\n"
           << "tap 420 74\nwait 1500\nguidance " << lines.string() << "\n"
           << "shot " << (root / "stopped.png").string() << "\nquit\n";
    return script.str();
  }, {"turn", "map", "traffic", "stopped"});
  std::vector<std::string> guidance;
  std::istringstream text(FileText(lines));
  for (std::string line; std::getline(text, line);) guidance.push_back(line);
  std::error_code ignored;
  fs::remove(lines, ignored);

  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  // Guidance ran until the stop button, and ended with it.
  ASSERT_EQ(guidance.size(), 2u);
  EXPECT_NE(guidance[0].find("guidance-active=1"), std::string::npos) << guidance[0];
  EXPECT_NE(guidance[1].find("guidance-active=0"), std::string::npos) << guidance[1];
  // The turn-by-turn view before the junction, the map on the straight road, the empty traffic
  // list, the main menu after the stop: as reviewed.
  for (const char* shot : {"turn", "map", "traffic", "stopped"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(shot), std::string("viewswitch-480x272-") + shot + ".png", {}), "");
  }
}

}  // namespace

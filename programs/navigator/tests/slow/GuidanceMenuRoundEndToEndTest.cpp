// The guidance menu's round as a driver takes it, in the headless program at 480 x 272 on the
// default image and the compiled Neubrandenburg map: a route to the recorded drive's end, the drive,
// the navigation screen by its hard key, the guidance menu, each of its views (route, traffic, GPS,
// trip) and back, then "Stop guidance". The navigation screen opened again by its hard key shows
// the guidance's own view and menu, not the guidance menu, and its menu's taps never reach a blank
// traffic detail, nor does the guidance menu's own "Select"; the same again after the main menu.
// Pictures: build folder, guidance-menu-round/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

TEST(GuidanceMenuRoundEndToEndTest, AfterStopGuidanceTheNavigationScreenShowsTheGuidanceView) {
  const std::string drive = TownDrivePath();
  if (drive.empty()) GTEST_SKIP() << "the NMEA drive is missing";
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-guidance-round-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";

  const fs::path readings = root / "readings.txt";
  const fs::path menuReadings = root / "menu-readings.txt";
  std::ostringstream script;
  std::vector<std::string> shots;
  auto settle = [&](int wait, const std::string& shot) {
    script << "wait " << wait << "\nidle\n";
    if (shot.empty()) return;
    script << "shot " << (root / shot).string() << "\n";
    shots.push_back(shot);
  };
  auto tap = [&](int x, int y, const std::string& shot) {
    script << "tap " << x << " " << y << "\n";
    settle(800, shot);
  };
  // Which view is open: the guidance menu's stop button, the radio menu's turn-by-turn button and
  // the traffic detail's texts ("-" for an element of a form that is not open).
  auto read = [&](const std::string& label) {
    script << "elements " << readings.string() << " " << label << " 0\n"
           << "elements " << readings.string() << " NavigationMainMenu 5\n"
           << "elements " << readings.string() << " NavigationMenu 21\n"
           << "elements " << readings.string() << " TTIDetailArea 1\n";
  };
  script << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive << " +07:12\n";
  settle(5000, "");
  script << "key hk2\n";
  settle(1000, "1-navigation.png");
  tap(196, 192, "2-guidance-menu.png");  // the strip's "Menu"
  // Route, Traffic, GPS and Trip, each followed by Back.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{60, 74}, {180, 74}, {300, 74}, {60, 122}}) {
    tap(x, y, "");
    tap(420, 192, "");
  }
  tap(420, 74, "3-stopped.png");  // "Stop guidance"
  script << "key hk2\n";
  settle(1000, "4-navigation-again.png");
  read("again");
  tap(300, 192, "5-after-select.png");  // where the guidance menu's "Select" stood
  read("tapped");
  // The guidance menu's own "Select" (its menu is the traffic list's): the traffic list was seen
  // on the round, but no message is chosen here, so no detail opens.
  tap(196, 192, "");
  tap(300, 192, "5-menu-select.png");
  script << "elements " << menuReadings.string() << " select 0\n"
         << "elements " << menuReadings.string() << " NavigationMainMenu 5\n"
         << "elements " << menuReadings.string() << " TTIDetailArea 1\n";
  tap(420, 192, "");  // its "Cancel"
  script << "key hk5\n";
  settle(1000, "");
  script << "key hk2\n";
  settle(1000, "6-from-the-main-menu.png");
  read("main-menu");
  script << "quit\n";
  std::ofstream(root / "run.script") << script.str();

  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", (root / "run.script").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vround", "480x272")},
                              240, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  const fs::path kept = BesideTestProgram("guidance-menu-round");
  fs::create_directories(kept);
  for (const std::string& shot : shots) {
    if (fs::exists(root / shot)) fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
  }

  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), 12u) << FileText(readings);
  for (std::size_t at = 0; at < lines.size(); at += 4) {
    SCOPED_TRACE(lines[at]);
    EXPECT_EQ(lines[at + 1], "form=NavigationMainMenu 5=-") << "the guidance menu is not open";
    EXPECT_NE(lines[at + 2], "form=NavigationMenu 21=-") << "the guidance's own menu is shown";
    EXPECT_EQ(lines[at + 3], "form=TTIDetailArea 1=-") << "no traffic detail";
  }
  const std::vector<std::string> menu = FileLines(menuReadings);
  ASSERT_EQ(menu.size(), 3u) << FileText(menuReadings);
  EXPECT_NE(menu[1], "form=NavigationMainMenu 5=-") << "the guidance menu stays";
  EXPECT_EQ(menu[2], "form=TTIDetailArea 1=-") << "no traffic detail from the guidance menu's Select";
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace

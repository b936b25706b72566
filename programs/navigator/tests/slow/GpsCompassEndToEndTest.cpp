// The GPS status screen's compass through the whole program: VelomarApp headless at 480 x 272 on
// a copy of the default device image, with a car heading east at one spot. The screen opened from
// the navigation menu shows the compass at the car's course at once: the shot taken as it opens
// and the one twenty seconds later (on the run's test clock) show the same rose, where a compass
// that turned into place from north would differ.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/DriveImageTest.h"
#include "support/StandingNmea.h"

namespace {

namespace fs = std::filesystem;

struct GpsCompassSettings {
  static constexpr char kName[] = "gpscompass";
  static bool Write(SettingsAccess&) { return true; }
};

using GpsCompassEndToEndTest = DriveImageTest<GpsCompassSettings>;

TEST_F(GpsCompassEndToEndTest, TheCompassOpensAtTheCarsCourse) {
  // Two minutes of fixes at one spot, moving east at 20 knots (a course the receiver reports).
  std::string log;
  for (int second = 0; second < 120; ++second) log += NmeaFix(second, 53.5570, 13.2610, 20, 90);
  // At 480 x 272: the main menu's navigation button (200, 244), the strip's GPS button (274, 192).
  const DriveRun run = Run(
      "gps-compass",
      [&](const fs::path& root) {
        std::ofstream(root / "east.nmea", std::ios::binary) << log;
        std::ostringstream lines;
        lines << "wait 1\nwait 2000\ndrive " << (root / "east.nmea").string() << "\nwait 5000\ntap 200 244\nwait 1000\n"
              << "tap 274 192\nshot " << (root / "opened.png").string() << "\nwait 20000\nshot "
              << (root / "later.png").string() << "\nquit\n";
        return lines.str();
      },
      {"opened", "later"});
  ASSERT_EQ(run.code, 0) << run.errors;
  Picture opened, later;
  ASSERT_TRUE(opened.Read(run.shots.at("opened")));
  ASSERT_TRUE(later.Read(run.shots.at("later")));
  // The compass (top right).
  EXPECT_EQ(opened.Differences(later, 368, 0, 112, 104), 0) << "the compass turned after the screen opened";
}

}  // namespace

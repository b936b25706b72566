// The GPS status screen's compass through the whole program: VelomarApp headless at 480 x 272 on
// a copy of the default device image, with a car heading east at one spot. The screen opened from
// the navigation menu shows the compass at the car's course at once: the shot taken as it opens
// and the one twenty seconds later (on the run's test clock) show the same rose, where a compass
// that turned into place from north would differ.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
  // The strip's GPS button (274, 192), once the car drives.
  const DriveRun run = Run(
      "gps-compass",
      [&](const fs::path& root) {
        std::ofstream(root / "east.nmea", std::ios::binary) << log;
        return StripScreenScript(root, "274 192", {{0, "opened"}, {20000, "later"}},
                                 "drive " + (root / "east.nmea").string() + "\nwait 5000\n");
      },
      {"opened", "later"});
  ASSERT_EQ(run.code, 0) << run.errors;
  std::map<std::string, Picture> shots;
  ASSERT_TRUE(ReadShots(run, shots));
  // The compass (top right).
  EXPECT_EQ(shots.at("opened").Differences(shots.at("later"), 368, 0, 112, 104), 0)
      << "the compass turned after the screen opened";
}

}  // namespace

// The calculation progress box and the trip computer through the whole program: VelomarApp headless
// at 480 x 272 on a copy of the default device image with the compiled Neubrandenburg map. The
// script shows the map and asks for a route: the progress box stands on the map while the route
// waits for its calculation; once the drive's fixes come and the route is followed it is gone.
// Seven and a half minutes into the car's NMEA log the guidance menu's trip button shows the trip:
// its distance is that of the fixes driven, within 5 %.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/DriveImageTest.h"

namespace {

namespace fs = std::filesystem;

// The trip view's shot is taken this many seconds of fixes into the drive.
constexpr int kTripSeconds = 450;
// What the reviewed trip view shows (a tenth of a kilometre below 10 km).
constexpr double kTripShownKm = 9.3;

// Metres along the first `count` valid RMC fixes of the log (great circle, mean earth radius).
double TripGroundMetres(const std::string& log, int count) {
  std::ifstream in(log);
  std::vector<std::pair<double, double>> fixes;
  for (std::string line; std::getline(in, line) && static_cast<int>(fixes.size()) < count;) {
    if (line.rfind("$GPRMC,", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (f.size() < 7 || f[2] != "A" || f[3].size() < 4 || f[5].size() < 5) continue;
    double lat = std::atof(f[3].substr(0, 2).c_str()) + std::atof(f[3].substr(2).c_str()) / 60.0;
    double lon = std::atof(f[5].substr(0, 3).c_str()) + std::atof(f[5].substr(3).c_str()) / 60.0;
    if (f[4] == "S") lat = -lat;
    if (f[6] == "W") lon = -lon;
    fixes.emplace_back(lat, lon);
  }
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  double metres = 0;
  for (std::size_t i = 1; i < fixes.size(); ++i) {
    const double p1 = fixes[i - 1].first * kRadians, p2 = fixes[i].first * kRadians;
    const double dp = p2 - p1, dl = (fixes[i].second - fixes[i - 1].second) * kRadians;
    const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    metres += 2 * 6371000.0 * std::asin(std::sqrt(h));
  }
  return metres;
}

struct TripSettings {
  static constexpr char kName[] = "trip";
  static bool Write(SettingsAccess&) { return true; }
};

using TripEndToEndTest = DriveImageTest<TripSettings>;

TEST_F(TripEndToEndTest, TheProgressBoxComesAndGoesAndTheTripViewShowsTheDistanceDriven) {
  // At 480 x 272: the main menu's map (280, 244) and navigation (200, 244) buttons, the guidance
  // strip's menu button (196, 192) and the guidance menu's trip button (60, 122).
  const DriveRun run = Run("trip", [&](const fs::path& root) {
    std::ostringstream script;
    script << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\nwait 500\nshot "
           << (root / "calculating.png").string() << "\ndrive " << drive_ << " +07:12\nwait 3000\nshot "
           << (root / "followed.png").string() << "\n"
           << "wait " << (kTripSeconds * 1000 - 3000) << "\ntap 200 244\nwait 1000\ntap 196 192\nwait 1000\n"
           << "tap 60 122\nwait 500\nshot " << (root / "trip.png").string() << "\nquit\n";
    return script.str();
  }, {"calculating", "followed", "trip"});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;

  // The progress box on the map while the route waits (its empty bar, in the unlit colour), gone
  // once the route is followed. The map's clock box counts from the host's clock: left out.
  Picture calculating, followed;
  ASSERT_TRUE(calculating.Read(run.shots.at("calculating")));
  ASSERT_TRUE(followed.Read(run.shots.at("followed")));
  const Colour565 unlit = Colour565::Reduce(196, 202, 210);
  constexpr int kBoxX = 156, kBoxY = 92, kBoxW = 168, kBoxH = 12;  // cpMap of the 480 x 272 layout
  EXPECT_GT(calculating.CountColour(unlit, kBoxX, kBoxY, kBoxW, kBoxH), kBoxW * kBoxH / 2);
  EXPECT_EQ(followed.CountColour(unlit, kBoxX, kBoxY, kBoxW, kBoxH), 0);
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(run.shots.at("calculating")), "trip-480x272-calculating.png", {}),
            "");
  // The trip as reviewed ("9.3 km"), and that is the ground distance of the fixes driven.
  EXPECT_EQ(CheckShotAgainstGolden(run.shots.at("trip"), "trip-480x272-trip.png", {}), "");
  const double ground = TripGroundMetres(drive_, kTripSeconds) / 1000.0;
  EXPECT_NEAR(kTripShownKm, ground, 0.05 * ground);
}

// The GPS screens on the same image: after 20 s of the drive the navigation strip's GPS button shows
// the status screen (position, time, speed, course, satellites, the horizon), then its simulation
// button the simulation screen, which names no track file: the drive comes from the script, not
// from the track player.
TEST_F(TripEndToEndTest, TheGpsScreensShowTheDrivesFixes) {
  // At 480 x 272: the main menu's navigation button (200, 244), the strip's GPS (274, 192) and
  // simulation (352, 192) buttons.
  const DriveRun run = Run("gps", [&](const fs::path& root) {
    std::ostringstream script;
    script << "wait 1\nwait 2000\nroute 53.43074 13.12780\ndrive " << drive_
           << " +07:12\nwait 3000\ntap 200 244\nwait 1000\ntap 274 192\nwait 20000\nshot "
           << (root / "status.png").string() << "\ntap 352 192\nwait 2000\nshot " << (root / "simulation.png").string()
           << "\nquit\n";
    return script.str();
  }, {"status", "simulation"});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.errors.find("Sanitizer"), std::string::npos) << run.errors;
  for (const char* shot : {"status", "simulation"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(shot), std::string("gps-480x272-") + shot + ".png", {}), "");
  }
}

}  // namespace

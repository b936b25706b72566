// The calculation progress box and the trip computer through the whole program: VelomarApp headless
// at 480 x 272 on a copy of the default device image with the compiled Neubrandenburg map. The
// script shows the map and asks for a route: the progress box stands on the map while the route
// waits for its calculation; once the drive's fixes come and the route is followed it is gone.
// Seven and a half minutes into the car's NMEA log the guidance menu's trip button shows the trip:
// its distance is that of the fixes driven, within 5 %.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "app/frame/PositionManager.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTripExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr char kTripDrive[] = "nmea/drives/neubrandenburg-sim-car38.nmea";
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

class TripEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kTripExtract));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-trip-e2e-" + std::to_string(getpid())));
    if (map_->bytes.empty()) return;
    imageMade_ = MakeDefaultDeviceImage(*image_, map_->bytes);
    imageMade_ = imageMade_ && WriteImageSettings(*image_, [](SettingsStore& store) {
                   SettingsStoreAccess settings(&store);
                   return settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorXName, 1486204) &&
                          settings.WriteDword(PositionManager::kSection, PositionManager::kMercatorYName, 7097173);
                 });
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    drive_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kTripDrive);
    if (drive_.empty()) GTEST_SKIP() << "the NMEA drive is missing";
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_FALSE(map_->bytes.empty());
    ASSERT_TRUE(imageMade_) << "the skin generator or the settings failed";
  }

  std::string drive_;
  static CompiledExtract* map_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* TripEndToEndTest::map_ = nullptr;
fs::path* TripEndToEndTest::image_ = nullptr;
bool TripEndToEndTest::imageMade_ = false;

TEST_F(TripEndToEndTest, TheProgressBoxComesAndGoesAndTheTripViewShowsTheDistanceDriven) {
  const fs::path root = image_->string() + "-run";
  fs::remove_all(root);
  fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // At 480 x 272: the main menu's map (280, 244) and navigation (200, 244) buttons, the guidance
  // strip's menu button (196, 192) and the guidance menu's trip button (60, 122).
  std::ofstream(root / "trip.txt")
      << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\nwait 500\nshot " << (root / "calculating.png").string()
      << "\ndrive " << drive_ << " +07:12\nwait 3000\nshot " << (root / "followed.png").string() << "\n"
      << "wait " << (kTripSeconds * 1000 - 3000) << "\ntap 200 244\nwait 1000\ntap 196 192\nwait 1000\ntap 60 122\n"
      << "wait 500\nshot " << (root / "trip.png").string() << "\nquit\n";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", (root / "trip.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vtrip", "480x272")},
                              300, root / "errors.txt");
  const std::string errors = FileText(root / "errors.txt");
  std::map<std::string, fs::path> kept;
  for (const char* shot : {"calculating", "followed", "trip"}) {
    kept[shot] = BesideTestProgram(std::string("trip-e2e-") + shot + ".png");
    std::error_code failed;
    fs::copy_file(root / (std::string(shot) + ".png"), kept[shot], fs::copy_options::overwrite_existing, failed);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

  // The progress box on the map while the route waits (its empty bar, in the unlit colour), gone
  // once the route is followed. The map's clock box counts from the host's clock: left out.
  Picture calculating, followed;
  ASSERT_TRUE(calculating.Read(kept["calculating"]));
  ASSERT_TRUE(followed.Read(kept["followed"]));
  const Colour565 unlit = Colour565::Reduce(196, 202, 210);
  constexpr int kBoxX = 156, kBoxY = 92, kBoxW = 168, kBoxH = 12;  // cpMap of the 480 x 272 layout
  EXPECT_GT(calculating.CountColour(unlit, kBoxX, kBoxY, kBoxW, kBoxH), kBoxW * kBoxH / 2);
  EXPECT_EQ(followed.CountColour(unlit, kBoxX, kBoxY, kBoxW, kBoxH), 0);
  EXPECT_EQ(CheckShotAgainstGolden(WithoutArrivalTime(kept["calculating"]), "trip-480x272-calculating.png", {}), "");
  // The trip as reviewed ("9.3 km"), and that is the ground distance of the fixes driven.
  EXPECT_EQ(CheckShotAgainstGolden(kept["trip"], "trip-480x272-trip.png", {}), "");
  const double ground = TripGroundMetres(drive_, kTripSeconds) / 1000.0;
  EXPECT_NEAR(kTripShownKm, ground, 0.05 * ground);
}

}  // namespace

namespace {

// The GPS screens on the same image: after 20 s of the drive the navigation strip's GPS button shows
// the status screen (position, time, speed, course, satellites, the horizon), then its simulation
// button the simulation screen, which names no track file: the drive comes from the script, not
// from the track player.
TEST_F(TripEndToEndTest, TheGpsScreensShowTheDrivesFixes) {
  const fs::path root = image_->string() + "-gps";
  fs::remove_all(root);
  fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // At 480 x 272: the main menu's navigation button (200, 244), the strip's GPS (274, 192) and
  // simulation (352, 192) buttons.
  std::ofstream(root / "gps.txt") << "wait 1\nwait 2000\nroute 53.43074 13.12780\ndrive " << drive_
                                  << " +07:12\nwait 3000\ntap 200 244\nwait 1000\ntap 274 192\nwait 20000\nshot "
                                  << (root / "status.png").string() << "\ntap 352 192\nwait 2000\nshot "
                                  << (root / "simulation.png").string() << "\nquit\n";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", (root / "gps.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vgps", "480x272")},
                              300, root / "errors.txt");
  const std::string errors = FileText(root / "errors.txt");
  std::map<std::string, fs::path> kept;
  for (const char* shot : {"status", "simulation"}) {
    kept[shot] = BesideTestProgram(std::string("gps-e2e-") + shot + ".png");
    std::error_code failed;
    fs::copy_file(root / (std::string(shot) + ".png"), kept[shot], fs::copy_options::overwrite_existing, failed);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  for (const char* shot : {"status", "simulation"}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(CheckShotAgainstGolden(kept[shot], std::string("gps-480x272-") + shot + ".png", {}), "");
  }
}

}  // namespace

// Tours through one and two stop-overs in the whole program, as a driver continues them after a
// restart: VelomarApp headless on the default device image with the compiled Neubrandenburg map,
// tours between random addresses (a fixed seed). Each tour is stored as the program stores a
// tour plan ("tourplan.xml": the car's position, the stop-overs, the destination) and continued by
// "Yes" at the start; a drive made along the tour's legs (each leg as the engine calculates it from
// the stop before) is played in, and the program is quit soon after the first stop-over. The plan
// then holds the tour from the next stop on; a new start on the same settings continues it from
// there, and the drive goes on through every stop left to the destination, after which the plan is
// gone. At every reading the route has a leg for each stop still ahead, and what the map shows is
// left of the route is never more than what is left of the tour by much; each stop reached is
// announced once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "destination/tourplan/TourPlanModel.h"
#include "routing/DestinationRecord.h"
#include "support/GuidanceReadings.h"
#include "support/TourPlanFile.h"
#include "support/TownImage.h"
#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/tests/support/CompiledMap.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTourSuite[] = "vtourprogress";
constexpr std::uint32_t kTourProgressSeed = 2380;
constexpr std::size_t kToursEach = 5;
// Straight-line distance between two consecutive places of a tour.
constexpr double kPlacesLeastApart = 600.0;
constexpr double kPlacesMostApart = 2000.0;
// The fixes driven on after the first stop-over before the program is quit.
constexpr std::size_t kFixesAfterFirstStop = 20;
// What the map may show beyond what is left of the tour: the engine's legs are its own routes,
// which may differ from the ones driven, and whole hundreds of metres.
constexpr double kRemainingSlackMetres = 1000.0;
constexpr double kRemainingSlackShare = 0.1;
// The continue question's "Yes" at 480 x 272.
constexpr int kYesX = 420, kYesY = 192;

// A stop of the stored plan: a destination that the engine's route request found (origin 7).
DestinationRecord TourStop(const GeoCoord& at) {
  DestinationRecord record;
  record.latitude = at.latitude;
  record.longitude = at.longitude;
  record.geocodeType = 0;
  record.origin = 7;
  record.SetCity("Neubrandenburg");
  return record;
}

// The places the plan file holds, in order (the position placeholder first).
std::vector<GeoCoord> PlanPlaces(const std::string& text) {
  std::vector<GeoCoord> places;
  for (std::size_t at = text.find("<Latitude value=\""); at != std::string::npos;
       at = text.find("<Latitude value=\"", at + 1)) {
    const std::size_t lon = text.find("<Longitude value=\"", at);
    if (lon == std::string::npos) break;
    places.emplace_back(std::atof(text.c_str() + at + 17), std::atof(text.c_str() + lon + 18));
  }
  return places;
}

bool SamePlace(const GeoCoord& a, const GeoCoord& b) {
  return std::fabs(a.latitude - b.latitude) < 1e-5 && std::fabs(a.longitude - b.longitude) < 1e-5;
}

std::string PlacesText(const std::vector<GeoCoord>& places) {
  std::ostringstream text;
  for (const GeoCoord& p : places) text << p << " ";
  return text.str();
}

// What one start of the program showed: its guidance readings and the announcements that a stop was
// reached, and the settings folder it left.
struct TourRun {
  int code = -1;
  std::string errors;
  std::vector<std::string> readings;
  int stopsAnnounced = 0;
};

class TourProgressEndToEndTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    image_ = new TownImage("tourprogress", [](SettingsStoreAccess& settings) { return WriteDriveStart(settings); });
    roads_ = new std::vector<DetourRoad>();
    CompiledMap map;
    if (image_->Ready() && map.Load(image_->Map().path)) *roads_ = DetourRoadsOf(map);
  }
  static void TearDownTestSuite() {
    delete image_;
    delete roads_;
    image_ = nullptr;
    roads_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
    ASSERT_FALSE(roads_->empty());
  }

  // The tours with `stops` stop-overs: places drawn one after the other, each within reach of the
  // one before.
  static std::vector<std::vector<GeoCoord>> Tours(int stops) {
    std::mt19937 random(kTourProgressSeed + static_cast<std::uint32_t>(stops));
    return StreetTours(*roads_, random, static_cast<std::size_t>(stops) + 2, kToursEach, kPlacesLeastApart,
                       kPlacesMostApart);
  }

  // One start: the settings folder of `settings` (when it exists) in place of the image's, "Yes" on
  // the continue question, the drive played in and read every second until it has ended, then
  // Quit; the settings folder the program left goes back to `settings`.
  static TourRun Start(const std::string& run, const fs::path& settings, const fs::path& nmea, std::int64_t seconds) {
    TourRun result;
    const auto script = [&](const fs::path& root) {
      std::ostringstream text;
      text << "wait 1\nwait 6000\nidle\ntap " << kYesX << " " << kYesY << "\nidle\nnotices "
           << (root / "notices.txt").string() << "\ndrive " << nmea.string() << "\n";
      for (std::int64_t s = 0; s < seconds + 10; ++s) text << "wait 1000\nguidance " << (root / "guidance.txt").string() << "\n";
      text << "quit\n";
      return text.str();
    };
    const fs::path folder = fs::path("Storage") / "Settings";
    const auto prepare = [&](const fs::path& root) {
      if (!fs::exists(settings)) return;
      fs::remove_all(root / folder);
      fs::copy(settings, root / folder, fs::copy_options::recursive);
    };
    const auto keep = [&](const fs::path& root) {
      result.readings = FileLines(root / "guidance.txt");
      for (const std::string& line : FileLines(root / "notices.txt")) {
        const std::string kind = GuidanceField(line, "kind");
        result.stopsAnnounced += kind == "26" || kind == "27" ? 1 : 0;
      }
      fs::remove_all(settings);
      fs::copy(root / folder, settings, fs::copy_options::recursive);
    };
    const ImageRun done = RunOnImageCopy(image_->Path(), run, script, {"480x272", kTourSuite, 900}, keep, prepare);
    result.code = done.code;
    result.errors = done.errors;
    return result;
  }

  static inline TownImage* image_ = nullptr;
  static inline std::vector<DetourRoad>* roads_ = nullptr;
};

// The readings of one start against the tour: while a route is shown it has a leg for each stop
// still ahead, and the route's remaining distance is not much more than what is left of the tour.
// `left(i)` is what is left of the tour at the reading's fix. Returns the number of readings with
// a route.
int CheckReadings(const std::string& run, const std::vector<std::string>& readings, int legsAhead,
                  const std::function<double(const std::string&)>& left) {
  int routed = 0;
  for (const std::string& line : readings) {
    const int legs = GuidanceNumber(GuidanceField(line, "legs"), 0);
    const int remaining = GuidanceNumber(GuidanceField(line, "route-remaining"));
    if (legs == 0 || remaining < 0) continue;
    ++routed;
    EXPECT_EQ(legs, legsAhead) << run << ": " << line;
    const double bound = left(line) * (1.0 + kRemainingSlackShare) + kRemainingSlackMetres;
    EXPECT_LE(remaining, bound) << run << ": " << line;
  }
  return routed;
}

// Parameter: the number of stop-overs.
TEST_P(TourProgressEndToEndTest, ARestartContinuesTheTourFromTheNextStop) {
  const int stops = GetParam();
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(image_->Map().path)) << planner.Error();
  std::size_t index = 0;
  std::size_t arrivals = 0;
  const std::vector<std::vector<GeoCoord>> tours = Tours(stops);
  ASSERT_EQ(tours.size(), kToursEach);
  for (const std::vector<GeoCoord>& places : tours) {
    ++index;
    const std::string name = "tour" + std::to_string(stops) + "-" + std::to_string(index);
    SCOPED_TRACE(name + " " + PlacesText(places));
    std::vector<DrivePathPoint> path;
    ASSERT_TRUE(planner.PlanTour(places, path)) << planner.Error();
    DriveMakerOptions options;
    options.seed = kTourProgressSeed + static_cast<std::uint32_t>(index);
    DriveTrack track;
    std::vector<DriveTruth> truth;
    ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));
    // The first drive ends a little after the first stop-over, the second goes on from there.
    std::size_t cut = 0;
    while (cut < truth.size() && truth[cut].routeId < 2) ++cut;
    ASSERT_LT(cut + kFixesAfterFirstStop, truth.size());
    cut += kFixesAfterFirstStop;
    DriveTrack first, second;
    first.fixes.assign(track.fixes.begin(), track.fixes.begin() + static_cast<std::ptrdiff_t>(cut));
    second.fixes.assign(track.fixes.begin() + static_cast<std::ptrdiff_t>(cut), track.fixes.end());
    const fs::path firstFile = BesideTestProgram(name + "-first.nmea");
    const fs::path secondFile = BesideTestProgram(name + "-second.nmea");
    {
      std::ofstream out(firstFile, std::ios::binary);
      first.WriteNmea(out);
    }
    {
      std::ofstream out(secondFile, std::ios::binary);
      second.WriteNmea(out);
    }
    const auto seconds = [](const DriveTrack& t) { return (t.fixes.back().timeMs - t.fixes.front().timeMs) / 1000 + 1; };
    // What is left of the tour at a reading: from the truth of the fix of the reading's time.
    const double tourMetres = truth.back().metres;
    const auto left = [&](const std::string& line) {
      const std::int64_t at = GuidanceTimeOfDayMs(line);
      double driven = 0.0;
      for (const DriveTruth& t : truth) {
        if (t.timeMs % (24LL * 3600 * 1000) > at) break;
        driven = t.metres;
      }
      return tourMetres - driven;
    };

    // The stored tour: the car's position, the stop-overs, the destination.
    const fs::path settings = BesideTestProgram(name + "-settings");
    fs::remove_all(settings);
    fs::copy(image_->Path() / "Storage" / "Settings", settings, fs::copy_options::recursive);
    {
      TourPlanModel plan;
      plan.SetMode(TourPlanModel::kModeTour);
      // The position as the program keeps it: where the car was when the tour was stored.
      plan.AddEmptyElement();
      plan.SetElementAt(0, TourStop(places[0]));
      plan.SetAsPosition(0);
      for (std::size_t k = 1; k < places.size(); ++k) {
        plan.AddEmptyElement();
        plan.SetElementAt(static_cast<int>(k), TourStop(places[k]));
      }
      plan.SetCurrentIndex(plan.GetLastIndex());
      ASSERT_TRUE(WriteTourPlanFile(settings / "Navigation" / "tourplan.xml", plan));
    }
    const fs::path planFile = settings / "Navigation" / "tourplan.xml";

    // The first start drives through the first stop-over.
    const TourRun one = Start(name + "-first", settings, firstFile, seconds(first));
    ASSERT_EQ(one.code, 0) << one.errors;
    ExpectNoSanitizerReports(one.errors);
    EXPECT_GT(CheckReadings(name + " first", one.readings, stops + 1, left), 0) << "a route through every stop";
    EXPECT_EQ(one.stopsAnnounced, 1) << "the first stop-over, once";
    ASSERT_TRUE(fs::exists(planFile)) << "the tour goes on";
    const std::string after = FileText(planFile);
    const std::vector<GeoCoord> kept = PlanPlaces(after);
    // The position, then the stops from the second on.
    ASSERT_EQ(kept.size(), places.size() - 1) << after;
    for (std::size_t k = 2; k < places.size(); ++k) {
      EXPECT_TRUE(SamePlace(kept[k - 1], places[k])) << "stop " << k << ": " << PlacesText(kept);
    }

    // The second start continues from the next stop to the destination.
    const TourRun two = Start(name + "-second", settings, secondFile, seconds(second));
    ASSERT_EQ(two.code, 0) << two.errors;
    ExpectNoSanitizerReports(two.errors);
    EXPECT_GT(CheckReadings(name + " second", two.readings, stops, left), 0) << "a route from the next stop on";
    bool arrived = false;
    for (const std::string& line : two.readings) arrived = arrived || GuidanceField(line, "arrived") == "1";
    // The made drive ends where the planner's route to the destination ends. Where the program's
    // route goes on a few metres across a junction into another street (a destination at a
    // crossing, approached another way), the car stands short of the turn into it and has not
    // arrived, as guidance means it: that leg is still to be driven, and the plan keeps it.
    const std::string last = two.readings.empty() ? std::string() : two.readings.back();
    if (!arrived) {
      EXPECT_EQ(GuidanceNumber(GuidanceField(last, "leg")) + 1, GuidanceNumber(GuidanceField(last, "legs")))
          << "on the last leg: " << last;
      EXPECT_LE(GuidanceNumber(GuidanceField(last, "leg-remaining")), 50) << "just short of the destination: " << last;
    }
    EXPECT_EQ(two.stopsAnnounced, arrived ? stops : stops - 1) << "each stop reached, once";
    if (arrived) {
      EXPECT_FALSE(fs::exists(planFile)) << "the tour is done: " << FileText(planFile);
    } else {
      const std::vector<GeoCoord> unreached = PlanPlaces(FileText(planFile));
      EXPECT_TRUE(unreached.size() == 2 && SamePlace(unreached[1], places.back()))
          << "the destination left: " << PlacesText(unreached);
    }
    arrivals += arrived ? 1 : 0;
    std::printf("%s: %zu fixes, %.0f m; the first start read %zu times, %d stop announced; the second %zu times, "
                "%d stops announced%s\n",
                name.c_str(), track.fixes.size(), tourMetres, one.readings.size(), one.stopsAnnounced,
                two.readings.size(), two.stopsAnnounced, arrived ? ", arrived" : "");
    fs::remove_all(settings);
  }
  std::printf("%d stop-over(s): %zu tours continued after a restart, %zu arrived\n", stops, tours.size(), arrivals);
  EXPECT_GE(arrivals * 2, tours.size()) << "most tours end at their destination";
}

INSTANTIATE_TEST_SUITE_P(StopOvers, TourProgressEndToEndTest, ::testing::Values(1, 2));

}  // namespace

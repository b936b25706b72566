// Routes through one and two stop-overs, driven through every stop to the destination: random
// addresses of the Neubrandenburg map (a fixed seed), each leg planned as the engine calculates it
// from where the car reaches the stop before, driven by the drive maker without stopping at the
// stops, with a receiver's position noise, and replayed through the engine as the program runs it.
// At every reading each leg ahead counts its own length, the leg driven what is left of it, and the
// whole route what is left to the destination, as the map shows it; each stop is reached once, in
// order, and the destination last, and each is announced once as it is reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "routing/RouteOptions.h"
#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/tests/support/CompiledExtract.h"
#include "tools/tests/support/CompiledMap.h"

// Named: the test programs compile several files as one, beside the other drive tests' names.
namespace stop_over_drives {

constexpr char kTourExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr std::uint32_t kTourSeed = 238;
// Straight-line distance between two consecutive places of a tour.
constexpr double kStopsLeastApartMetres = 500.0;
constexpr double kStopsMostApartMetres = 2500.0;
// How far a leg's distance may differ from the leg's length measured along its route: the engine
// gives whole metres from the link shapes and from the calculation's distances (to 100 m), the
// check measures along the shape from the nearest places to the stops.
constexpr double kLegSlackMetres = 120.0;
constexpr double kLegSlackShare = 0.03;
// A tour off its route for more fixes than this left the route guidance gave.
constexpr int kOffRouteFixes = 5;

struct StopDrive {
  std::vector<GeoCoord> places;  // the start, the stop-overs, the destination
  double noiseMetres = 3.0;
  int periodMs = 1000;
};

// What the drives showed, over all of them.
struct StopFigures {
  int drives = 0;
  int guided = 0;           // ... driven along the routes guidance gave
  int arrived = 0;
  int stops = 0;            // stop-overs and destinations to reach
  int stopsReached = 0;     // ... reached once, in order
  int stopsAnnounced = 0;   // ... announced once as they were reached
  int readings = 0;         // fixes on the route at which the legs' distances were compared
  int legsAheadRead = 0;    // ... distances of legs ahead compared with their length
  double worstAheadMetres = 0.0;    // largest difference of a leg ahead from its length
  double worstCurrentMetres = 0.0;  // largest excess of the leg driven over what was left of it
  double worstTotalMetres = 0.0;    // largest excess of the route's remaining distance
  int reroutedLegs = 0;     // legs on which the car left the engine's route (not compared after that)

  void Add(const StopFigures& o) {
    drives += o.drives;
    guided += o.guided;
    arrived += o.arrived;
    stops += o.stops;
    stopsReached += o.stopsReached;
    stopsAnnounced += o.stopsAnnounced;
    readings += o.readings;
    legsAheadRead += o.legsAheadRead;
    worstAheadMetres = std::max(worstAheadMetres, o.worstAheadMetres);
    worstCurrentMetres = std::max(worstCurrentMetres, o.worstCurrentMetres);
    worstTotalMetres = std::max(worstTotalMetres, o.worstTotalMetres);
    reroutedLegs += o.reroutedLegs;
  }
};

std::ostream& operator<<(std::ostream& os, const StopFigures& f) {
  char line[400];
  std::snprintf(line, sizeof line,
                "%d drives (%d along the routes guidance gave), %d arrived; %d of %d stops reached once and in order, %d announced "
                "once; %d readings, %d of legs "
                "ahead: a leg ahead at most %.0f m off its length, the leg driven at most %.0f m and the route "
                "at most %.0f m over what was left; %d legs left the engine's route",
                f.drives, f.guided, f.arrived, f.stopsReached, f.stops, f.stopsAnnounced, f.readings, f.legsAheadRead, f.worstAheadMetres,
                f.worstCurrentMetres, f.worstTotalMetres, f.reroutedLegs);
  return os << line;
}

class StopOverDrivesTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kTourExtract));
    roads_ = new std::vector<DetourRoad>();
    if (map_->path.empty()) return;
    CompiledMap compiled;
    if (compiled.Load(map_->path)) *roads_ = DetourRoadsOf(compiled);
  }
  static void TearDownTestSuite() {
    delete map_;
    delete roads_;
    map_ = nullptr;
    roads_ = nullptr;
  }

  // The drives with `stops` stop-overs: places drawn one after the other from the seed, each within
  // reach of the one before.
  static std::vector<StopDrive> Drives(int stops, std::size_t count) {
    std::mt19937 random(kTourSeed + static_cast<std::uint32_t>(stops));
    static const double kNoise[] = {2.0, 5.0, 8.0};
    std::vector<StopDrive> drives;
    for (const std::vector<GeoCoord>& places :
         StreetTours(*roads_, random, static_cast<std::size_t>(stops) + 2, count, kStopsLeastApartMetres,
                     kStopsMostApartMetres)) {
      StopDrive d;
      d.places = places;
      d.noiseMetres = kNoise[drives.size() % 3];
      d.periodMs = drives.size() % 4 == 3 ? 2000 : 1000;
      drives.push_back(d);
    }
    return drives;
  }

  static CompiledExtract* map_;
  static std::vector<DetourRoad>* roads_;
};

CompiledExtract* StopOverDrivesTest::map_ = nullptr;
std::vector<DetourRoad>* StopOverDrivesTest::roads_ = nullptr;

// The legs finished, each once (a leg's finish may be reported again within the fix in which its
// route is handed out anew before the job moves on; the tour plan takes it once).
std::vector<DriveStop> LegsFinished(const std::vector<DriveStop>& stops) {
  std::vector<DriveStop> finished;
  for (const DriveStop& s : stops) {
    if (finished.empty() || finished.back().leg != s.leg) finished.push_back(s);
  }
  return finished;
}

// How often each stop finished was announced as reached (a notice that the leg is finished),
// from the fix that finished it until the next stop's.
std::vector<int> StopAnnouncements(const std::vector<DriveStop>& finished, const std::vector<DriveNotice>& notices) {
  std::vector<int> said(finished.size(), 0);
  for (const DriveNotice& n : notices) {
    if (n.kind != 26 && n.kind != 27) continue;
    for (std::size_t k = finished.size(); k-- > 0;) {
      if (n.index >= finished[k].index) {
        ++said[k];
        break;
      }
    }
  }
  return said;
}

// The route the engine follows on one leg, first read when the leg became the one driven, with the
// places along it where the leg starts and ends.
struct LegRoute {
  DriveRoute route;
  int routeId = 0;
  double startMetres = 0.0;
  double endMetres = 0.0;
  bool rerouted = false;  // the car left it: another route was taken on this leg
  double Length() const { return std::max(endMetres - startMetres, 0.0); }
};

void DriveTour(DrivePlanner& planner, const std::string& mapFile, const StopDrive& d, std::uint32_t seed,
               const std::string& name, StopFigures& total, std::ostream& report) {
  SCOPED_TRACE(name);
  std::vector<DrivePathPoint> path;
  ASSERT_TRUE(planner.PlanTour(d.places, path)) << planner.Error();
  DriveMakerOptions options;
  options.noiseMetres = d.noiseMetres;
  options.periodMs = d.periodMs;
  options.seed = seed;
  DriveTrack track;
  std::vector<DriveTruth> truth;
  ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));

  const int legs = static_cast<int>(d.places.size()) - 1;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(mapFile));
  ASSERT_TRUE(session.Start()) << session.Error();
  ASSERT_TRUE(session.RequestRoute(std::vector<GeoCoord>(d.places.begin() + 1, d.places.end()), RouteOptions()))
      << session.Error();
  std::map<int, LegRoute> legRoutes;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    ASSERT_TRUE(session.Feed(track.fixes[i], i)) << session.Error();
    const DriveStep& step = session.Steps().back();
    if (step.destinationReached) break;
    // A leg's route is read as soon as the leg is the one driven: the route the job calculated
    // for it, which the leg's distance counted while it lay ahead; the first leg's once the car
    // drives on it (standing, its route may still change with the car's heading).
    if (step.routeId <= 0 || step.currentLeg < 0) continue;
    if (step.currentLeg == 0 && (step.followState != 1 || truth[i].kmh <= 0.0)) continue;
    auto known = legRoutes.find(step.currentLeg);
    if (known == legRoutes.end()) {
      LegRoute leg;
      leg.route = session.FollowedRoute();
      leg.routeId = step.routeId;
      const GeoCoord& start = d.places[static_cast<std::size_t>(step.currentLeg)];
      leg.startMetres = step.currentLeg == 0 ? DrivePlanner::MetresAlong(leg.route, path.front().at)
                                             : DrivePlanner::MetresAlong(leg.route, start);
      leg.endMetres = step.currentLeg + 1 == legs
                          ? DrivePlanner::MetresAlong(leg.route, d.places.back(), leg.startMetres)
                          : DrivePlanner::MetresAlong(leg.route, d.places[static_cast<std::size_t>(step.currentLeg) + 1],
                                                      leg.startMetres);
      legRoutes[step.currentLeg] = std::move(leg);
    } else if (known->second.routeId != step.routeId) {
      known->second.rerouted = true;
    }
  }
  session.Stop();

  StopFigures figures;
  figures.drives = 1;
  figures.stops = legs;
  for (const auto& [index, leg] : legRoutes) figures.reroutedLegs += leg.rerouted ? 1 : 0;
  const std::vector<DriveStep>& steps = session.Steps();
  // The car drives the path planned, not the route guidance gives: where the two part (the
  // engine took another way to a stop), guidance turns the car back, and a stop passed from
  // another road is not reached. Such a tour (off the route for more than a few fixes) is
  // reported; its stops and its arrival are not held against it.
  int offRoute = 0;
  for (const DriveStep& step : steps) offRoute += step.followState == 2 ? 1 : 0;
  const bool guided = offRoute <= kOffRouteFixes;
  figures.guided = guided ? 1 : 0;
  const bool arrived = !steps.empty() && steps.back().destinationReached;
  figures.arrived = arrived ? 1 : 0;
  if (guided) {
    EXPECT_TRUE(arrived) << name << " never reached its destination";
  }

  // Each stop once, in order, the destination last.
  const std::vector<DriveStop> stops = session.Stops();
  std::ostringstream stopList;
  for (const DriveStop& s : stops) stopList << s << " ";
  for (int k = 0; k < legs; ++k) {
    const bool once = k < static_cast<int>(stops.size()) && stops[static_cast<std::size_t>(k)].leg == k &&
                      stops[static_cast<std::size_t>(k)].last == (k + 1 == legs);
    if (once) ++figures.stopsReached;
  }
  EXPECT_LE(static_cast<int>(stops.size()), legs) << name << ": each stop once: " << stopList.str();
  if (guided) {
    EXPECT_EQ(figures.stopsReached, legs) << name << ": " << stopList.str();
  }
  // Each stop reached is announced once.
  const std::vector<DriveStop> finished = LegsFinished(stops);
  const std::vector<int> said = StopAnnouncements(finished, session.Notices());
  for (std::size_t k = 0; k < finished.size(); ++k) {
    figures.stopsAnnounced += said[k] == 1 ? 1 : 0;
    EXPECT_EQ(said[k], 1) << name << ": " << finished[k] << " announced " << said[k] << " times";
  }

  // The distances at every reading.
  double tourMetres = 0.0;
  for (std::size_t i = 1; i < path.size(); ++i) tourMetres += GroundMetres(path[i - 1].at, path[i].at);
  for (std::size_t i = 0; i < steps.size() && i < truth.size(); ++i) {
    const DriveStep& step = steps[i];
    SCOPED_TRACE(step);
    // Whatever the state, no distance the screens read exceeds the whole tour and the way back
    // to it by much.
    const double bound =
        tourMetres * (1.0 + kLegSlackShare) + truth[i].metres + kLegSlackMetres * legs + 1000.0;
    for (int metres : step.legDistances) EXPECT_LE(metres, bound) << name << " fix " << i;
    EXPECT_LE(step.totalRemainingDistance, bound) << name << " fix " << i;
    if (step.followState != 1 || step.legCount != legs || step.currentLeg < 0) continue;
    const int k = step.currentLeg;
    auto current = legRoutes.find(k);
    if (current == legRoutes.end() || current->second.routeId != step.routeId) continue;
    ++figures.readings;
    const LegRoute& leg = current->second;
    const double along = DrivePlanner::MetresAlong(leg.route, truth[i].at, leg.startMetres - 50.0, leg.endMetres + 50.0);
    double left = std::max(leg.endMetres - along, 0.0);
    const double excess = step.remainingDistance - left;
    figures.worstCurrentMetres = std::max(figures.worstCurrentMetres, excess);
    EXPECT_LE(excess, kLegSlackMetres + kLegSlackShare * left + 2.0 * d.noiseMetres)
        << name << " fix " << i << ": the leg driven shows " << step.remainingDistance << " m, " << left << " m are left";
    bool allKnown = true;
    for (int j = k + 1; j < legs; ++j) {
      auto ahead = legRoutes.find(j);
      if (ahead == legRoutes.end() || static_cast<std::size_t>(j) >= step.legDistances.size()) {
        allKnown = false;
        continue;
      }
      const double length = ahead->second.Length();
      const double off = std::fabs(step.legDistances[static_cast<std::size_t>(j)] - length);
      ++figures.legsAheadRead;
      figures.worstAheadMetres = std::max(figures.worstAheadMetres, off);
      EXPECT_LE(off, kLegSlackMetres + kLegSlackShare * length)
          << name << " fix " << i << ": leg " << j << " ahead shows " << step.legDistances[static_cast<std::size_t>(j)]
          << " m, its route is " << length << " m long";
      left += length;
    }
    if (!allKnown) continue;
    const double totalExcess = step.totalRemainingDistance - left;
    figures.worstTotalMetres = std::max(figures.worstTotalMetres, totalExcess);
    EXPECT_LE(totalExcess, (kLegSlackMetres + 2.0 * d.noiseMetres) * legs + kLegSlackShare * left)
        << name << " fix " << i << ": the route shows " << step.totalRemainingDistance << " m to go, " << left
        << " m are left";
    EXPECT_GE(step.totalRemainingDistance, step.remainingDistance);
  }
  total.Add(figures);
  report << name << ": " << figures << "\n";
}

std::string TourName(const std::string& what, const StopDrive& d) {
  std::ostringstream name;
  name << what;
  for (std::size_t i = 0; i < d.places.size(); ++i) name << (i == 0 ? " " : " -> ") << d.places[i];
  name << " noise " << d.noiseMetres << " m, a fix every " << d.periodMs << " ms";
  return name.str();
}

// Parameter: the number of stop-overs.
TEST_P(StopOverDrivesTest, EveryLegCountsWhatIsLeftOfItThroughEveryStop) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  constexpr std::size_t kDrives = 12;
  const int stops = GetParam();
  StopFigures total;
  std::ostringstream report;
  std::uint32_t index = 0;
  for (const StopDrive& d : Drives(stops, kDrives)) {
    ++index;
    const std::string name = TourName("tour " + std::to_string(stops) + "." + std::to_string(index), d);
    DriveTour(planner, map_->path, d, kTourSeed + index + 100u * static_cast<std::uint32_t>(stops), name, total, report);
  }
  std::cout << report.str() << stops << " stop-over(s): " << total << "\n";
  EXPECT_EQ(total.drives, static_cast<int>(kDrives));
  EXPECT_GT(total.legsAheadRead, 0);
}

// A stop-over chosen a few metres ahead of the standing car (a place on the map tapped beside it)
// is reached as the car comes to it, or where it stands when it is within reach already, and its
// leg is finished (the route of the finished leg, handed out again until the job had moved on,
// once finished the leg three times) and announced once (reached before the route was followed,
// it was not announced); the route goes on to the destination.
TEST_F(StopOverDrivesTest, AStopOverAtTheCarIsReachedAndTheRouteGoesOn) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  const std::vector<StopDrive> drives = Drives(1, 4);
  std::uint32_t index = 0;
  int repeats = 0;
  int said = 0;
  for (const StopDrive& tour : drives) {
    ++index;
    SCOPED_TRACE(TourName("tour " + std::to_string(index), tour));
    std::vector<DrivePathPoint> path;
    std::vector<DriveRoute> routes;
    ASSERT_TRUE(planner.Plan(tour.places[0], tour.places.back(), DrivePlanOptions(), path, &routes)) << planner.Error();
    // The stop: on the route, 30 m ahead of where the car stands.
    const double standing = path.front().routeMetres;
    std::vector<DrivePathPoint> ahead;
    DrivePlanner::AppendRoute(routes[0], ahead, standing + 30.0, standing + 60.0);
    ASSERT_FALSE(ahead.empty());
    const GeoCoord stop = ahead.front().at;
    DriveMakerOptions options;
    options.noiseMetres = 2.0;
    options.seed = kTourSeed + index;
    DriveTrack track;
    std::vector<DriveTruth> truth;
    ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));
    DriveSession session;
    ASSERT_TRUE(session.OpenMap(map_->path));
    ASSERT_TRUE(session.Start()) << session.Error();
    ASSERT_TRUE(session.RequestRoute(std::vector<GeoCoord>{stop, tour.places.back()}, RouteOptions())) << session.Error();
    std::size_t droveOff = track.fixes.size();
    for (std::size_t i = 0; i < track.fixes.size(); ++i) {
      ASSERT_TRUE(session.Feed(track.fixes[i], i)) << session.Error();
      if (droveOff == track.fixes.size() && truth[i].kmh > 0.0) droveOff = i;
      if (session.Steps().back().destinationReached) break;
    }
    session.Stop();
    const std::vector<DriveStop> stops = session.Stops();
    std::ostringstream stopList;
    for (const DriveStop& s : stops) stopList << s << " ";
    SCOPED_TRACE(stopList.str() + "the car drove off at fix " + std::to_string(droveOff));
    // Each leg finished, in order.
    const std::vector<DriveStop> finished = LegsFinished(stops);
    repeats += static_cast<int>(stops.size() - finished.size());
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[0].leg, 0);
    EXPECT_FALSE(finished[0].last);
    ASSERT_LT(finished[0].index, truth.size());
    EXPECT_LE(truth[finished[0].index].metres - truth[0].metres, 60.0)
        << "the stop-over was reached as the car came to it, not further on";
    EXPECT_TRUE(finished[1].last);
    // Each announced once as it is reached: the stop-over too when the car is within its reach
    // before it drives off, so that the route is not yet followed.
    const std::vector<int> announced = StopAnnouncements(finished, session.Notices());
    EXPECT_EQ(announced[0], 1) << "the stop-over reached at fix " << finished[0].index;
    EXPECT_EQ(announced[1], 1) << "the destination";
    said += announced[0] == 1 ? 1 : 0;
    EXPECT_TRUE(session.Steps().back().destinationReached);
  }
  std::cout << drives.size() << " stop-overs beside the car: all reached, " << said << " announced once, " << repeats
            << " finishes reported again\n";
}

INSTANTIATE_TEST_SUITE_P(StopOvers, StopOverDrivesTest, ::testing::Values(1, 2));

}  // namespace stop_over_drives

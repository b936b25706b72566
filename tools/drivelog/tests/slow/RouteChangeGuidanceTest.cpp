// What the driver is shown when the route changes under the car: a new destination chosen while
// the car stands mid-route (some turning back to where they came from) or while it drives, on
// trips between random addresses of the Neubrandenburg map (a fixed seed), each driven by the
// drive maker and replayed through the engine as the program runs it (the drive session), with the
// route list open. Once a new route is followed (the one chosen, or one recalculated after it),
// the next manoeuvre and the road after it are that route's; the road named as the car's is near
// the car; a car standing at a manoeuvre of "0 m" (turning back) is told its road; and no route
// list shows a "0.0 km" row between two rows of one road.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/tests/support/CompiledExtract.h"
#include "tools/tests/support/CompiledMap.h"

namespace {

constexpr char kTownExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr std::uint32_t kTripSeed = 222;
constexpr double kTripLeastMetres = 800.0;
constexpr double kTripMostMetres = 3500.0;
constexpr std::size_t kTrips = 12;

// A trip: the car drives from `from` towards `to`, and on the way a new destination is chosen.
struct RouteChangeTrip {
  GeoCoord from;
  GeoCoord to;
  GeoCoord other;    // the new destination
  bool standing;     // chosen while the car stands mid-route (else while it drives)
};

std::ostream& operator<<(std::ostream& os, const RouteChangeTrip& t) {
  return os << t.from << " -> " << t.to << ", then " << t.other << (t.standing ? " (standing)" : " (driving)");
}

class RouteChangeGuidanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    townMap_ = new CompiledExtract(CompileExtract(kTownExtract));
    townRoads_ = new std::vector<DetourRoad>();
    if (townMap_->path.empty()) return;
    CompiledMap compiled;
    if (compiled.Load(townMap_->path)) *townRoads_ = DetourRoadsOf(compiled);
  }
  static void TearDownTestSuite() {
    delete townMap_;
    delete townRoads_;
    townMap_ = nullptr;
    townRoads_ = nullptr;
  }

  static std::vector<RouteChangeTrip> Trips() {
    std::mt19937 random(kTripSeed);
    const std::vector<GeoCoord> points = StreetAddresses(*townRoads_, random, 600);
    std::vector<RouteChangeTrip> trips;
    for (std::size_t i = 0; i + 2 < points.size() && trips.size() < kTrips; i += 3) {
      const double apart = GroundMetres(points[i], points[i + 1]);
      const double otherApart = GroundMetres(points[i], points[i + 2]);
      if (apart < kTripLeastMetres || apart > kTripMostMetres) continue;
      if (otherApart < kTripLeastMetres || otherApart > kTripMostMetres) continue;
      // Every third trip the car, standing, turns back to where it came from: the new route begins
      // behind it.
      const std::size_t n = trips.size();
      trips.push_back({points[i], points[i + 1], n % 3 == 1 ? points[i] : points[i + 2], n % 3 != 2});
    }
    return trips;
  }

  static CompiledExtract* townMap_;
  static std::vector<DetourRoad>* townRoads_;
};

CompiledExtract* RouteChangeGuidanceTest::townMap_ = nullptr;
std::vector<DetourRoad>* RouteChangeGuidanceTest::townRoads_ = nullptr;

// The parts of a road's text: its number and its name, split where the map joins them with a
// backslash.
std::vector<std::string> RoadParts(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t cut = text.find('\\', from);
    const std::string part = text.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return parts;
}

bool SameRoadText(const std::string& a, const std::string& b) {
  for (const std::string& p : RoadParts(a)) {
    for (const std::string& q : RoadParts(b)) {
      if (p == q) return true;
    }
  }
  return false;
}

// Whether a road of that name passes within `metres` of the point.
bool RoadNear(const std::vector<DetourRoad>& roads, const std::string& name, const GeoCoord& at, double metres) {
  for (const DetourRoad& road : roads) {
    if (!SameRoadText(road.name, name)) continue;
    for (const GeoCoord& p : road.points) {
      if (GroundMetres(p, at) <= metres) return true;
    }
  }
  return false;
}

// A row the list shows as "0.0 km" (under 50 m) between two rows of one road: the road cut in
// three. Empty when there is none, else the list as shown.
std::string RoadCutInThree(const std::vector<DriveRouteRow>& rows) {
  for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
    const DriveRouteRow& before = rows[i - 1];
    const DriveRouteRow& after = rows[i + 1];
    if (rows[i].metres >= 50 || before.road != after.road || before.country != after.country) continue;
    std::ostringstream list;
    for (const DriveRouteRow& r : rows) list << " | " << r.metres << " m " << r.road;
    return list.str();
  }
  return std::string();
}

// What one trip checked.
struct RouteChangeFigures {
  int steps = 0;       // fixes checked after the new destination was chosen
  int lists = 0;       // route lists checked
  int newRoutes = 0;   // routes followed after the choice
};

// Drives the trip and returns the faults seen.
std::vector<std::string> DriveRouteChange(DrivePlanner& planner, const std::string& mapFile,
                                          const std::vector<DetourRoad>& roads, const RouteChangeTrip& trip,
                                          std::uint32_t seed, RouteChangeFigures& figures) {
  std::vector<std::string> faults;
  std::vector<DrivePathPoint> path;
  std::vector<DriveRoute> routes;
  if (!planner.Plan(trip.from, trip.to, DrivePlanOptions(), path, &routes)) return {"no plan: " + planner.Error()};
  const double length = routes[0].Metres();
  if (trip.standing) {
    // The car stops two fifths of the way along and stands there.
    path.erase(std::remove_if(path.begin(), path.end(),
                              [&](const DrivePathPoint& p) { return p.routeMetres > 0.4 * length; }),
               path.end());
  }
  DriveMakerOptions options;
  options.seed = seed;
  options.noiseMetres = 2.0;
  options.arrivalSeconds = 90;
  DriveTrack track;
  std::vector<DriveTruth> truth;
  if (!DriveMaker::Make(path, options, track, &truth)) return {"no drive"};
  DriveSession session;
  if (!session.OpenMap(mapFile) || !session.Start() || !session.RequestRoute(trip.to)) return {session.Error()};
  session.ShowRouteList(true);
  bool moved = false;
  std::size_t chosenAt = 0;
  int oldRoute = 0;
  // Each route followed since the new destination was chosen, with its roads.
  int followed = 0;
  std::vector<std::string> roadsOfFollowed;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    if (!session.Feed(track.fixes[i], i)) return {session.Error()};
    const DriveStep& s = session.Steps().back();
    if (truth[i].kmh > 0.0) moved = true;
    if (!s.routeList.empty()) ++figures.lists;
    const std::string cut = RoadCutInThree(s.routeList);
    if (!cut.empty() && std::find(faults.begin(), faults.end(), "a road cut in three:" + cut) == faults.end()) {
      faults.push_back("a road cut in three:" + cut);
    }
    const bool choose = chosenAt == 0 && moved &&
                        (trip.standing ? truth[i].kmh == 0.0 && i > 5 && truth[i - 5].kmh == 0.0
                                       : truth[i].routeMetres > 0.4 * length);
    if (choose) {
      chosenAt = i;
      oldRoute = s.routeId;
      if (!session.RequestRoute(trip.other)) return {"new route: " + session.Error()};
      continue;
    }
    if (chosenAt == 0) continue;
    ++figures.steps;
    std::ostringstream step;
    step << s;
    // The road the screens name as the car's is near the car, whatever the route is doing.
    if (!s.road.empty() && !RoadNear(roads, s.road, truth[i].at, 150.0)) {
      faults.push_back("the road shown is far from the car: " + step.str());
    }
    if (s.routeId == 0 || s.routeId == oldRoute) continue;
    // Standing at a manoeuvre of "0 m" (a route that begins with turning back): the driver is
    // told onto which road, as the route list names it.
    if (truth[i].kmh == 0.0 && s.followState == 1 && s.manoeuvreDistance == 0 && s.manoeuvreFamily != 5 &&
        !s.destinationReached && s.nextRoad.empty()) {
      const std::string fault = "standing at a manoeuvre of 0 m without its road: ";
      if (std::none_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.rfind(fault, 0) == 0; })) {
        faults.push_back(fault + step.str());
      }
    }
    if (s.routeId != followed) {
      followed = s.routeId;
      ++figures.newRoutes;
      roadsOfFollowed.clear();
      for (const DriveRouteSegment& segment : session.FollowedRoute().segments) {
        if (!segment.name.empty()) roadsOfFollowed.push_back(segment.name);
      }
    }
    // Once a route of the new destination is followed, the next manoeuvre shown is one of its own.
    if (s.manoeuvreDistance >= 0 && s.manoeuvreFamily != 5) {
      const auto& held = session.Manoeuvres();
      const bool known = std::any_of(held.begin(), held.end(), [&](const DriveManoeuvre& m) {
        return m.routeId == s.routeId && m.segment == s.manoeuvreIndex;
      });
      if (!known) faults.push_back("the next manoeuvre is none of the route's: " + step.str());
    }
    if (!s.nextRoad.empty()) {
      const bool own = std::any_of(roadsOfFollowed.begin(), roadsOfFollowed.end(),
                                   [&](const std::string& r) { return SameRoadText(r, s.nextRoad); });
      if (!own) faults.push_back("the next road is none of the route's: " + step.str());
    }
    if (i > chosenAt + 120) break;
  }
  session.Stop();
  if (chosenAt == 0) faults.push_back("no new destination was chosen");
  return faults;
}

TEST_F(RouteChangeGuidanceTest, ANewRouteShowsItsOwnManoeuvresAndTheRouteListEachRoadWhole) {
  ASSERT_FALSE(townMap_->path.empty()) << townMap_->error;
  ASSERT_FALSE(townRoads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(townMap_->path)) << planner.Error();
  std::uint32_t index = 0;
  RouteChangeFigures figures;
  for (const RouteChangeTrip& trip : Trips()) {
    ++index;
    std::ostringstream name;
    name << "trip " << index << " " << trip;
    const std::vector<std::string> faults =
        DriveRouteChange(planner, townMap_->path, *townRoads_, trip, kTripSeed + index, figures);
    std::string lines;
    for (const std::string& f : faults) lines += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << name.str() << ":\n" << lines;
  }
  EXPECT_EQ(index, kTrips);
  std::cout << index << " trips: " << figures.steps << " fixes checked after the new destination, "
            << figures.newRoutes << " routes followed after it, " << figures.lists << " route lists checked\n";
}

// Drives that leave their route at a turn (a wrong turn) and follow the route recalculated for
// them: a route taken while the car drives names the road the car is on from its first reading,
// as the route before it did, whenever a later reading of it on that road names one.
struct WrongTurnDrive {
  GeoCoord from;
  GeoCoord to;
  int turn;
  std::uint32_t seed;
};
const WrongTurnDrive kWrongTurnDrives[] = {
    {GeoCoord(53.578823, 13.271325), GeoCoord(53.554308, 13.291704), 1, 4},
    {GeoCoord(53.578823, 13.271325), GeoCoord(53.554308, 13.291704), 2, 3},
    {GeoCoord(53.578823, 13.271325), GeoCoord(53.554308, 13.291704), 3, 5},
    {GeoCoord(53.546544, 13.265183), GeoCoord(53.578823, 13.271325), 1, 8},
    {GeoCoord(53.558651, 13.247871), GeoCoord(53.562897, 13.273258), 1, 11},
    {GeoCoord(53.557753, 13.260434), GeoCoord(53.580056, 13.278843), 1, 6},
    {GeoCoord(53.546544, 13.265183), GeoCoord(53.578823, 13.271325), 2, 9},
    {GeoCoord(53.563709, 13.262592), GeoCoord(53.554308, 13.291704), 1, 10},
    {GeoCoord(53.559169, 13.266675), GeoCoord(53.580056, 13.278843), 2, 12},
    {GeoCoord(53.566748, 13.269670), GeoCoord(53.546544, 13.265183), 1, 13},
    {GeoCoord(53.563709, 13.262592), GeoCoord(53.578823, 13.271325), 3, 14},
};

TEST_F(RouteChangeGuidanceTest, ARouteTakenAfterAWrongTurnNamesTheCarsRoadFromItsFirstReading) {
  ASSERT_FALSE(townMap_->path.empty()) << townMap_->error;
  ASSERT_FALSE(townRoads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(townMap_->path)) << planner.Error();
  planner.SetRoads(*townRoads_);
  int routesTaken = 0;
  int blankFirst = 0;
  for (const WrongTurnDrive& drive : kWrongTurnDrives) {
    std::ostringstream name;
    name << drive.from << " -> " << drive.to << ", wrong at turn " << drive.turn;
    DrivePlanOptions plan;
    plan.wrongTurn = drive.turn;
    std::vector<DrivePathPoint> path;
    ASSERT_TRUE(planner.Plan(drive.from, drive.to, plan, path)) << name.str() << ": " << planner.Error();
    DriveMakerOptions options;
    options.seed = drive.seed;
    DriveTrack track;
    ASSERT_TRUE(DriveMaker::Make(path, options, track)) << name.str();
    DriveSession session;
    ASSERT_TRUE(session.OpenMap(townMap_->path) && session.Start() && session.RequestRoute(drive.to)) << session.Error();
    for (std::size_t i = 0; i < track.fixes.size(); ++i) ASSERT_TRUE(session.Feed(track.fixes[i], i)) << session.Error();
    session.Stop();
    const std::vector<DriveStep>& steps = session.Steps();
    for (std::size_t i = 1; i < steps.size(); ++i) {
      const DriveStep& before = steps[i - 1];
      const DriveStep& s = steps[i];
      if (s.routeId == before.routeId || before.routeId == 0 || s.followState != 1) continue;
      ++routesTaken;
      // A later reading of the same route, on the route and before its next manoeuvre is passed.
      bool namedLater = false;
      for (std::size_t j = i + 1; j < steps.size() && j <= i + 3 && !namedLater; ++j) {
        const DriveStep& later = steps[j];
        if (later.routeId != s.routeId || later.followState != 1 || later.manoeuvreIndex != s.manoeuvreIndex) break;
        namedLater = !later.road.empty();
      }
      if (s.road.empty() && namedLater) {
        ++blankFirst;
        std::ostringstream step;
        step << s;
        ADD_FAILURE() << name.str() << ": a new route shows the car on no road at first: " << step.str();
      }
    }
  }
  EXPECT_GT(routesTaken, 0);
  std::cout << routesTaken << " routes taken while driving, " << blankFirst << " without the car's road at first\n";
}

}  // namespace

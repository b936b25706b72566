// Guidance keeps up with the car through every manoeuvre on drives nobody tuned it for: routes
// between random addresses of the Neubrandenburg map (a fixed seed), each driven by the drive maker
// along the route the engine calculates (standing at the start, the roads' speeds, slowing for
// turns) with a receiver's position noise of a few metres, most at a fix a second and some at one
// every two seconds, a few with a wrong turn. Each drive goes through the engine as the program runs it (the drive session) and is held against the truth of the drive (DriveCheck):
// every manoeuvre passed is left behind and was announced (or said with the one before), with its
// road when it leads onto a named one, a turn ahead never names the road the car is on where it
// leaves it, the road shown is the road driven, the distance to the next manoeuvre does not grow,
// the destination is reached, not before the route's last manoeuvre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveCheck.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/tests/support/CompiledExtract.h"
#include "tools/tests/support/CompiledMap.h"

namespace {

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr std::uint32_t kSeed = 214;
// Straight-line distance between the two addresses of a route.
constexpr double kLeastApartMetres = 700.0;
constexpr double kMostApartMetres = 3500.0;

// One drive of the table.
struct RandomDrive {
  GeoCoord from;
  GeoCoord to;
  double noiseMetres = 3.0;
  int periodMs = 1000;
  int wrongTurn = 0;
  int standSeconds = 20;  // standing at the start before driving off (0: the route is made while it drives)
  double maxKmh = 0.0;    // no faster than this (0: the roads' speeds)
};

class RandomDrivesTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract(kExtract));
    roads_ = new std::vector<DetourRoad>();
    if (map_->path.empty()) return;
    CompiledMap compiled;
    if (compiled.Load(map_->path)) *roads_ = DetourRoadsOf(compiled);
  }
  static void TearDownTestSuite() {
    // All the parts in one run (the test program run by hand): the figures of the whole table.
    if (partsRun_ == kParts) std::cout << "all " << kParts << " parts: " << allParts_ << "\n";
    partsRun_ = 0;
    allParts_ = DriveCheckFigures();
    delete map_;
    delete roads_;
    map_ = nullptr;
    roads_ = nullptr;
  }

  // The table: every drive of the seed, the share of this test's part.
  static std::vector<RandomDrive> Drives(int part, int parts) {
    std::mt19937 random(kSeed);
    const std::vector<GeoCoord> addresses = StreetAddresses(*roads_, random, 400);
    std::vector<RandomDrive> drives;
    static const double kNoise[] = {2.0, 5.0, 8.0};
    for (std::size_t i = 0; i + 1 < addresses.size() && drives.size() < kDrives; i += 2) {
      const double apart = GroundMetres(addresses[i], addresses[i + 1]);
      if (apart < kLeastApartMetres || apart > kMostApartMetres) continue;
      RandomDrive d;
      d.from = addresses[i];
      d.to = addresses[i + 1];
      const std::size_t n = drives.size();
      d.noiseMetres = kNoise[n % 3];
      d.periodMs = n % 4 == 3 ? 2000 : 1000;
      d.wrongTurn = n % 9 == 4 ? 1 + static_cast<int>(n % 3) : 0;
      drives.push_back(d);
    }
    std::vector<RandomDrive> share;
    for (std::size_t i = 0; i < drives.size(); ++i) {
      if (static_cast<int>(i % static_cast<std::size_t>(parts)) == part) share.push_back(drives[i]);
    }
    return share;
  }

  static constexpr std::size_t kDrives = 54;
  static constexpr int kParts = 3;
  static CompiledExtract* map_;
  static std::vector<DetourRoad>* roads_;
  static inline int partsRun_ = 0;
  static inline DriveCheckFigures allParts_;
};

CompiledExtract* RandomDrivesTest::map_ = nullptr;
std::vector<DetourRoad>* RandomDrivesTest::roads_ = nullptr;

// Plans the drive, makes it, replays it through the engine and checks it; the figures go to
// total, a line for the drive to report, how guidance let go of each manoeuvre passed to passings,
// and every fault fails the test (or, with faultsSeen, goes there); tookAnotherRoute tells whether the
// engine took another route than planned (the truth is then placed on that route, a few metres off
// where the two differ).
void DriveAndCheck(DrivePlanner& planner, const std::string& mapFile, const RandomDrive& d, std::uint32_t seed,
                   const std::string& name, DriveCheckFigures& total, std::ostream& report,
                   std::vector<DrivePassing>* passings = nullptr, std::vector<std::string>* faultsSeen = nullptr,
                   bool* tookAnotherRoute = nullptr) {
  SCOPED_TRACE(name);
  DrivePlanOptions planOptions;
  planOptions.wrongTurn = d.wrongTurn;
  std::vector<DrivePathPoint> path;
  std::vector<DriveRoute> routes;
  ASSERT_TRUE(planner.Plan(d.from, d.to, planOptions, path, &routes)) << planner.Error();

  DriveMakerOptions options;
  options.noiseMetres = d.noiseMetres;
  options.periodMs = d.periodMs;
  options.seed = seed;
  options.standSeconds = d.standSeconds;
  options.maxKmh = d.maxKmh;
  DriveTrack track;
  std::vector<DriveTruth> truth;
  ASSERT_TRUE(DriveMaker::Make(path, options, track, &truth));

  // Through the engine fix by fix; the route it takes while the car stands is the planned one.
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(mapFile));
  ASSERT_TRUE(session.Start()) << session.Error();
  ASSERT_TRUE(session.RequestRoute(d.to)) << session.Error();
  DriveRoute checked = routes[0];
  bool compared = false;
  bool other = false;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    ASSERT_TRUE(session.Feed(track.fixes[i], i)) << session.Error();
    if (!compared && truth[i].kmh > 0.0) {
      // The route taken while the car stood; the noise of the fixes may have placed it on another
      // road or facing the other way than planned: the drive is then held against that route.
      compared = true;
      DriveRoute taken = session.FollowedRoute();
      other = taken.segments.size() != routes[0].segments.size() || std::fabs(taken.Metres() - routes[0].Metres()) > 1.0;
      if (other && !taken.segments.empty()) {
        checked = std::move(taken);
        checked.routeId = routes[0].routeId;
        double last = 0.0;
        for (DriveTruth& t : truth) {
          if (t.routeId != checked.routeId) continue;
          t.routeMetres = DrivePlanner::MetresAlong(checked, t.at, last - 30.0, last + 300.0);
          last = t.routeMetres;
        }
      }
    }
    if (session.Steps().back().destinationReached) break;
  }
  session.Stop();
  const std::vector<DriveNotice> notices = session.Notices();
  std::vector<std::string> faults;
  const DriveCheckFigures figures =
      DriveCheck::Check(checked, truth, session.Steps(), &notices, session.Manoeuvres(), d.noiseMetres, faults, passings);
  total.Add(figures);
  std::string lines;
  for (const std::string& f : faults) lines += "  " + f + "\n";
  if (faultsSeen != nullptr) {
    for (const std::string& f : faults) faultsSeen->push_back(name + ": " + f);
  } else {
    EXPECT_TRUE(faults.empty()) << name << ":\n" << lines;
  }
  report << name << (other ? " (the engine took another route than planned)" : "") << ": " << figures << "\n";
  if (tookAnotherRoute != nullptr) *tookAnotherRoute = other;
}

std::string DriveName(const std::string& what, const RandomDrive& d) {
  std::ostringstream name;
  name << what << " " << d.from << " -> " << d.to << " noise " << d.noiseMetres << " m, a fix every " << d.periodMs
       << " ms" << (d.wrongTurn > 0 ? ", a wrong turn" : "") << (d.standSeconds == 0 ? ", driving off at once" : "");
  return name.str();
}

// Drives between random addresses no faster than 24 km/h (a seed of their own), the first count
// of them; drive n (counted from 1) is made with SlowDriveSeed(n).
constexpr double kSlowDriveKmh = 24.0;

std::vector<RandomDrive> SlowDrives(const std::vector<DetourRoad>& roads, std::size_t count) {
  std::mt19937 random(kSeed + 7);
  static const double kNoise[] = {2.0, 5.0, 8.0};
  std::vector<RandomDrive> drives;
  // Address pairs drawn one after the other: the first drives stay the same whatever the count.
  for (int pairs = 0; drives.size() < count && pairs < 100000; ++pairs) {
    const std::vector<GeoCoord> addresses = StreetAddresses(roads, random, 2);
    if (addresses.size() < 2) break;
    const double apart = GroundMetres(addresses[0], addresses[1]);
    if (apart < 500.0 || apart > 2500.0) continue;
    RandomDrive d;
    d.from = addresses[0];
    d.to = addresses[1];
    d.noiseMetres = kNoise[drives.size() % 3];
    d.maxKmh = kSlowDriveKmh;
    drives.push_back(d);
  }
  return drives;
}

std::uint32_t SlowDriveSeed(std::uint32_t n) { return kSeed + 300u + n; }

TEST_P(RandomDrivesTest, GuidanceFollowsEveryManoeuvreOfRandomDrives) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  planner.SetRoads(*roads_);
  DriveCheckFigures total;
  std::ostringstream report;
  std::uint32_t index = 0;
  for (const RandomDrive& d : Drives(GetParam(), kParts)) {
    ++index;
    const std::string name = DriveName("drive " + std::to_string(GetParam()) + "." + std::to_string(index), d);
    DriveAndCheck(planner, map_->path, d, kSeed + index + 100u * static_cast<std::uint32_t>(GetParam()), name, total,
                  report);
  }
  std::cout << report.str() << "part " << GetParam() << ": " << total << "\n";
  ++partsRun_;
  allParts_.Add(total);
  EXPECT_EQ(total.arrived, total.routes);
}

// The drives on which guidance once stuck at a manoeuvre "in 0 m" and announced none of the ones
// after it: from the Forsthaus to the Juri-Gagarin-Ring, and from the Woldegker Strasse to the
// Straussstrasse (through the Demminer Strasse and the Kranichstrasse). Each turn was taken to
// lead onto the road of a manoeuvre far ahead, and the junction's picture was held until there.
TEST_F(RandomDrivesTest, GuidanceFollowsTheDrivesThatOnceStuck) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  const RandomDrive drives[] = {
      {GeoCoord(53.55181, 13.27657), GeoCoord(53.55443, 13.29216), 3.0, 1000, 0},
      {GeoCoord(53.55181, 13.27657), GeoCoord(53.55443, 13.29216), 0.0, 1000, 0},
      {GeoCoord(53.5600, 13.2700), GeoCoord(53.56438, 13.26563), 3.0, 1000, 0},
      {GeoCoord(53.5600, 13.2700), GeoCoord(53.56438, 13.26563), 0.0, 1000, 0},
  };
  DriveCheckFigures total;
  std::ostringstream report;
  std::uint32_t index = 0;
  for (const RandomDrive& d : drives) {
    ++index;
    DriveAndCheck(planner, map_->path, d, kSeed + index, DriveName("drive " + std::to_string(index), d), total, report);
  }
  std::cout << report.str() << "issue drives: " << total << "\n";
}

// Drives whose car drives off at once, so that the route is made while it moves and its first
// manoeuvre is announced at the first fix on it: that announcement, and the road ahead shown with
// it, once lacked the manoeuvre's road (its names were asked for only then, and taken into the
// route at a later fix). Among them a roundabout whose entry named no road until the car was in it.
TEST_F(RandomDrivesTest, TheFirstManoeuvreOfARouteIsAnnouncedWithItsRoad) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  const RandomDrive drives[] = {
      {GeoCoord(53.5606, 13.2530), GeoCoord(53.5467, 13.2193), 2.0, 1000, 0, 0},
      {GeoCoord(53.5802, 13.2835), GeoCoord(53.5716, 13.2821), 2.0, 1000, 0, 0},
      {GeoCoord(53.5463, 13.1677), GeoCoord(53.5433, 13.2067), 2.0, 2000, 0, 0},
      {GeoCoord(53.5110, 13.2862), GeoCoord(53.5308, 13.2606), 5.0, 1000, 0, 0},
      {GeoCoord(53.5327, 13.2597), GeoCoord(53.5436, 13.2682), 8.0, 2000, 0, 0},
      {GeoCoord(53.5518, 13.2766), GeoCoord(53.5544, 13.2922), 3.0, 1000, 0, 0},
  };
  DriveCheckFigures total;
  std::ostringstream report;
  std::uint32_t index = 0;
  for (const RandomDrive& d : drives) {
    ++index;
    DriveAndCheck(planner, map_->path, d, kSeed + 50u + index, DriveName("drive " + std::to_string(index), d), total,
                  report);
  }
  std::cout << report.str() << "driving off at once: " << total << "\n";
  EXPECT_GT(total.roadAnnouncements, 0);
}

// Turns taken slowly: drives between random addresses no faster than 24 km/h, so that every turn is
// taken at 15 to 24 km/h. Guidance shows a manoeuvre the car has driven through at "0 m" only while
// the car is inside its junction (a divided road's crossing holds its picture over its inner
// links): once past the junction's end the next manoeuvre follows within a fix or two (the place
// matched on the route may lag some metres behind the car where the road bends). The figures give,
// over the turns taken at 18 to 24 km/h, the longest time and distance a manoeuvre stayed shown
// after the car passed it, and how far past its junction's end.
TEST_F(RandomDrivesTest, ATurnTakenSlowlyIsLeftBehindAtTheEndOfItsJunction) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  constexpr std::size_t kSlowDrives = 40;
  // Past its junction's end the car drives on the road after it: about a fix (at 24 km/h, 7 m) and
  // the position noise.
  constexpr double kPastJunctionMetres = 10.0;
  DriveCheckFigures total;
  std::ostringstream report;
  int turns = 0;
  double worstSeconds = 0.0;
  double worstMetres = 0.0;
  double worstPastJunction = 0.0;
  // The drives' other faults are the other tests' concern: they are reported, not held against
  // this one.
  std::vector<std::string> otherFaults;
  std::uint32_t index = 0;
  for (const RandomDrive& d : SlowDrives(*roads_, kSlowDrives)) {
    ++index;
    std::vector<DrivePassing> passings;
    const std::string name = DriveName("slow drive " + std::to_string(index), d);
    bool other = false;
    DriveAndCheck(planner, map_->path, d, SlowDriveSeed(index), name, total, report, &passings, &otherFaults, &other);
    // Where the engine took another route the truth is placed on it afterwards, metres off near
    // its start: such a drive is not measured.
    if (other) continue;
    for (const DrivePassing& p : passings) {
      const double past = p.metres - p.junctionMetres;
      EXPECT_LE(past, kPastJunctionMetres + 2.0 * d.noiseMetres)
          << name << ": the manoeuvre at segment " << p.segment << " was still shown " << past
          << " m past the end of its junction (" << p.seconds << " s after the car passed it)";
      worstPastJunction = std::max(worstPastJunction, past);
      if (p.kmh < 18.0 || p.kmh > kSlowDriveKmh + 0.5) continue;
      ++turns;
      worstSeconds = std::max(worstSeconds, p.seconds);
      worstMetres = std::max(worstMetres, p.metres);
    }
  }
  char line[200];
  std::snprintf(line, sizeof line,
                "%d manoeuvres passed at 18-24 km/h: shown at most %.1f s and %.1f m after passing them; any "
                "manoeuvre at most %.1f m past the end of its junction",
                turns, worstSeconds, worstMetres, worstPastJunction);
  std::cout << report.str() << "slow drives: " << total << "\n" << line << "\n";
  for (const std::string& f : otherFaults) std::cout << "  " << f << "\n";
  EXPECT_GT(turns, 0);
}

// Slow drives (24 km/h at most) on which a turn onto unnamed links was announced onto the road
// of the turn after them (Trockener Weg, Sponholzer Strasse, Unkel-Braesig-Strasse, Mirabellenstrasse):
// the turn's road was taken while the guidance had not yet written the manoeuvres on those links,
// and kept.
TEST_F(RandomDrivesTest, ATurnOntoUnnamedLinksIsNotAnnouncedOntoTheRoadOfTheTurnAfterThem) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  struct Case {
    RandomDrive drive;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {{GeoCoord(53.5683987, 13.2619270), GeoCoord(53.5785876, 13.2770176), 5.0, 1000, 0, 20, 24.0}, kSeed + 311},
      {{GeoCoord(53.5532550, 13.2918294), GeoCoord(53.5656428, 13.2896261), 5.0, 1000, 0, 20, 24.0}, kSeed + 449},
      {{GeoCoord(53.5795995, 13.2810016), GeoCoord(53.5748605, 13.2741848), 2.0, 1000, 0, 20, 24.0}, kSeed + 574},
      {{GeoCoord(53.5792070, 13.2810106), GeoCoord(53.5685429, 13.2581678), 2.0, 1000, 0, 20, 24.0}, kSeed + 583},
      {{GeoCoord(53.5486067, 13.2700209), GeoCoord(53.5262821, 13.2659470), 5.0, 1000, 0, 20, 24.0}, kSeed + 596},
  };
  DriveCheckFigures total;
  std::ostringstream report;
  std::uint32_t index = 0;
  for (const Case& c : cases) {
    ++index;
    DriveAndCheck(planner, map_->path, c.drive, c.seed, DriveName("drive " + std::to_string(index), c.drive), total,
                  report);
  }
  std::cout << report.str() << "turns onto unnamed links: " << total << "\n";
}

// Slow drives whose routes end with a link of a few metres, the destination on its first node or
// inside it: the car standing at the destination stayed matched a few metres short of that link,
// on the segment before it, and guidance kept it "on route" with the destination 0 to 17 m ahead
// instead of saying it had arrived.
TEST_F(RandomDrivesTest, ADestinationAcrossAShortLastLinkIsReached) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  // Numbers in the table of slow drives (noise 8, 5 and 2 m).
  const std::uint32_t numbers[] = {27, 35, 271};
  const std::vector<RandomDrive> drives = SlowDrives(*roads_, 271);
  DriveCheckFigures total;
  std::ostringstream report;
  // Only the arrival is this test's concern: other faults of the drives are reported.
  std::vector<std::string> otherFaults;
  for (const std::uint32_t n : numbers) {
    ASSERT_LE(n, drives.size());
    const RandomDrive& d = drives[n - 1];
    DriveCheckFigures figures;
    const std::string name = DriveName("slow drive " + std::to_string(n), d);
    DriveAndCheck(planner, map_->path, d, SlowDriveSeed(n), name, figures, report, nullptr, &otherFaults);
    EXPECT_EQ(figures.arrived, figures.routes) << name << " never arrived";
    total.Add(figures);
  }
  std::cout << report.str() << "short last links: " << total << "\n";
  for (const std::string& f : otherFaults) std::cout << "  " << f << "\n";
}

// Whether the route turns left, right or sharply (45 degrees or more) where one of its segments
// begins within the last `metres` of it.
bool EndsWithATurn(const DriveRoute& route, double metres) {
  for (std::size_t k = route.segments.size(); k-- > 1;) {
    const DriveRouteSegment& into = route.segments[k];
    const DriveRouteSegment& from = route.segments[k - 1];
    if (route.Metres() - into.startMetres > metres) break;
    if (into.points.size() < 2 || from.points.size() < 2) continue;
    const double in = CourseDegrees(from.points[from.points.size() - 2], from.points.back());
    const double out = CourseDegrees(into.points[0], into.points[1]);
    if (std::fabs(std::fmod(out - in + 540.0, 360.0) - 180.0) >= 45.0) return true;
  }
  return false;
}

// Drives whose route ends with a left, right or sharp turn into a short street: the destination
// halfway along a named street of 16 to 36 m, the start a random address 500 m to 2.5 km away;
// only the routes that turn within the last 40 m are taken. Drawn with a seed of their own.
std::vector<RandomDrive> ShortStreetDrives(DrivePlanner& planner, const std::vector<DetourRoad>& roads,
                                           std::size_t count) {
  std::mt19937 random(kSeed + 13);
  std::vector<GeoCoord> ends;
  for (const DetourRoad& r : roads) {
    if (!r.motor || !r.twoWay || r.name.empty() || r.points.size() < 2) continue;
    double length = 0.0;
    for (std::size_t i = 1; i < r.points.size(); ++i) length += GroundMetres(r.points[i - 1], r.points[i]);
    if (length < 16.0 || length > 36.0) continue;
    // Halfway along the street.
    double walked = 0.0;
    for (std::size_t i = 1; i < r.points.size(); ++i) {
      const double piece = GroundMetres(r.points[i - 1], r.points[i]);
      if (walked + piece >= length / 2.0 && piece > 0.0) {
        const double f = (length / 2.0 - walked) / piece;
        ends.emplace_back(r.points[i - 1].latitude + f * (r.points[i].latitude - r.points[i - 1].latitude),
                          r.points[i - 1].longitude + f * (r.points[i].longitude - r.points[i - 1].longitude));
        break;
      }
      walked += piece;
    }
  }
  static const double kNoise[] = {2.0, 5.0, 8.0};
  std::vector<RandomDrive> drives;
  for (int tries = 0; drives.size() < count && tries < 400 && !ends.empty(); ++tries) {
    const GeoCoord to = ends[random() % ends.size()];
    const std::vector<GeoCoord> starts = StreetAddresses(roads, random, 1);
    if (starts.empty()) break;
    const double apart = GroundMetres(starts[0], to);
    if (apart < 500.0 || apart > 2500.0) continue;
    std::vector<DrivePathPoint> path;
    std::vector<DriveRoute> routes;
    if (!planner.Plan(starts[0], to, DrivePlanOptions(), path, &routes) || routes.empty() ||
        !EndsWithATurn(routes[0], 40.0)) {
      continue;
    }
    RandomDrive d;
    d.from = starts[0];
    d.to = to;
    const std::size_t n = drives.size();
    d.noiseMetres = kNoise[n % 3];
    d.periodMs = n % 4 == 3 ? 2000 : 1000;
    d.maxKmh = n % 2 == 1 ? kSlowDriveKmh : 0.0;
    drives.push_back(d);
  }
  return drives;
}

// Routes that end with a turn into a short street: the destination was once declared reached 10 to
// 40 m before the turn (the rest of the route was shorter than the arrival distance), with two short
// turns left before the first of them. Each drive must arrive, and only once the car has passed the
// route's last manoeuvre (DriveCheck); its other faults are the other tests' concern.
TEST_F(RandomDrivesTest, ARouteEndingWithATurnIntoAShortStreetArrivesAfterTheTurn) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  planner.SetRoads(*roads_);
  constexpr std::size_t kShortStreetDrives = 24;
  const std::vector<RandomDrive> drives = ShortStreetDrives(planner, *roads_, kShortStreetDrives);
  ASSERT_EQ(drives.size(), kShortStreetDrives);
  DriveCheckFigures total;
  std::ostringstream report;
  std::vector<std::string> otherFaults;
  std::uint32_t index = 0;
  for (const RandomDrive& d : drives) {
    ++index;
    DriveCheckFigures figures;
    const std::string name = DriveName("short street " + std::to_string(index), d);
    DriveAndCheck(planner, map_->path, d, kSeed + 400u + index, name, figures, report, nullptr, &otherFaults);
    EXPECT_EQ(figures.arrived, figures.routes) << name << " never arrived";
    EXPECT_EQ(figures.arrivalsBeforeTurn, 0) << name << " arrived before its last turn";
    total.Add(figures);
  }
  std::cout << report.str() << "turns into short streets: " << total << "\n";
  for (const std::string& f : otherFaults) std::cout << "  " << f << "\n";
}

// Drives on which the car misses a turn of its route and drives straight on (the first, second or
// third turn; half of them no faster than 24 km/h, so that the car is seconds past the junction
// before it is 55 m from the route): guidance once kept the turn missed at "0 m", with the road
// not taken after it, until the car was the off-route distance away from the route, and named that
// road as the car's for a reading. Once the car has driven on past the place where it left the
// route, guidance lets go of the route, and names no road the car does not drive (DriveCheck).
TEST_F(RandomDrivesTest, ATurnMissedIsLetGoOfSoonAfterTheCarDrivesOn) {
  ASSERT_FALSE(map_->path.empty()) << map_->error;
  ASSERT_FALSE(roads_->empty());
  DrivePlanner planner;
  ASSERT_TRUE(planner.OpenMap(map_->path)) << planner.Error();
  planner.SetRoads(*roads_);
  constexpr std::size_t kMissedTurnDrives = 24;
  std::mt19937 random(kSeed + 17);
  static const double kNoise[] = {2.0, 5.0, 8.0};
  DriveCheckFigures total;
  std::ostringstream report;
  std::vector<std::string> otherFaults;
  std::uint32_t index = 0;
  for (int pairs = 0; index < kMissedTurnDrives && pairs < 1000; ++pairs) {
    const std::vector<GeoCoord> addresses = StreetAddresses(*roads_, random, 2);
    if (addresses.size() < 2) break;
    const double apart = GroundMetres(addresses[0], addresses[1]);
    if (apart < kLeastApartMetres || apart > kMostApartMetres) continue;
    RandomDrive d;
    d.from = addresses[0];
    d.to = addresses[1];
    d.noiseMetres = kNoise[index % 3];
    d.wrongTurn = 1 + static_cast<int>(index % 3);
    d.maxKmh = index % 2 == 1 ? kSlowDriveKmh : 0.0;
    // A route with no turn to miss is not a drive of this table.
    std::vector<DrivePathPoint> path;
    DrivePlanOptions planOptions;
    planOptions.wrongTurn = d.wrongTurn;
    if (!planner.Plan(d.from, d.to, planOptions, path)) continue;
    ++index;
    DriveCheckFigures figures;
    const std::string name = DriveName("missed turn " + std::to_string(index), d);
    DriveAndCheck(planner, map_->path, d, kSeed + 500u + index, name, figures, report, nullptr, &otherFaults);
    EXPECT_EQ(figures.guidedAfterLeaving, 0) << name << " was still guided along the turn it missed";
    EXPECT_EQ(figures.offRouteWrongRoads, 0) << name << " named a road the car did not drive";
    total.Add(figures);
  }
  EXPECT_EQ(index, kMissedTurnDrives);
  std::cout << report.str() << "missed turns: " << total << "\n";
  for (const std::string& f : otherFaults) std::cout << "  " << f << "\n";
}

INSTANTIATE_TEST_SUITE_P(Parts, RandomDrivesTest, ::testing::Range(0, 3));

}  // namespace

// The route list on drives nobody tuned it for: routes between random addresses of the
// Neubrandenburg map (a fixed seed), each destination halfway along a named street, driven by the
// drive maker through the engine as the program runs it, with the route list screen open from the
// first fix. At every reading each row is a road the car drives along: no row between the first
// (measured from the car) and the last (measured to the destination) reads nothing in the whole
// 100 m the list measures roads by; the rows never claim more than is left to drive, and the rows
// that add up to all of it end with the destination's street (the route's last named road). A list
// whose names have not all come yet must not give its last road the rest of the route.
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/tests/slow/PlannedDrive.h"
#include "tools/tests/support/CompiledExtract.h"
#include "tools/tests/support/CompiledMap.h"

namespace {

constexpr char kRouteListExtract[] = "neubrandenburg-2016.osm.bz2";
constexpr std::uint32_t kRouteListSeed = 233;
constexpr std::size_t kRouteListDrives = 40;

struct RouteListDrive {
  GeoCoord from;
  GeoCoord to;
};

std::string RouteListRows(const std::vector<DriveRouteRow>& rows) {
  std::ostringstream out;
  for (const DriveRouteRow& r : rows) out << " | " << r.metres << " m " << r.road;
  return out.str();
}

// The faults of one drive, each kind once, with the reading that showed it.
std::vector<std::string> CheckRouteListDrive(const std::string& mapFile, const RouteListDrive& drive,
                                             std::uint32_t seed, int* readings) {
  DriveMakerOptions options;
  options.seed = seed;
  options.noiseMetres = 2.0;
  options.periodMs = 2000;
  options.standSeconds = 6;
  DriveTrack track;
  DriveSession session;
  if (const std::string error = StartPlannedDrive(mapFile, drive.from, drive.to, options, track, session); !error.empty()) {
    return {error};
  }

  std::vector<std::string> faults;
  auto fault = [&](const std::string& kind, const DriveStep& s) {
    for (const std::string& f : faults) {
      if (f.rfind(kind, 0) == 0) return;
    }
    std::ostringstream line;
    line << kind << " at fix " << s.index << ", " << s.remainingDistance << " m left:" << RouteListRows(s.routeList);
    faults.push_back(line.str());
  };
  std::string street;  // the destination's street as the route list names it
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    if (!session.Feed(track.fixes[i], i)) return {session.Error()};
    const DriveStep& s = session.Steps().back();
    if (s.destinationReached) break;
    if (s.routeList.empty() || s.remainingDistance <= 0) continue;
    if (street.empty()) {
      // The route's last named road, as the list names a street: its sign up to a backslash. A
      // route may end on a piece of road without a name, which has no row of its own.
      const DriveRoute route = session.FollowedRoute();
      for (auto seg = route.segments.rbegin(); route.complete && seg != route.segments.rend() && street.empty(); ++seg) {
        street = seg->name.substr(0, seg->name.find('\\'));
      }
    }
    ++*readings;
    int sum = 0;
    for (std::size_t r = 0; r < s.routeList.size(); ++r) {
      const DriveRouteRow& row = s.routeList[r];
      sum += row.metres;
      // The first row is measured from the car, the last to the destination in the whole 100 m
      // that the list measures the roads by: those two may read nothing.
      const bool between = r > 0 && r + 1 < s.routeList.size();
      if (between && row.metres <= 0 && row.road != "***") fault("a row of no length", s);
    }
    if (sum > s.remainingDistance) fault("the rows claim more than is left to drive", s);
    const bool reachesDestination = sum == s.remainingDistance;
    if (reachesDestination && !street.empty() && s.routeList.back().road != street) {
      fault("the last row is not the destination's street " + street, s);
    }
  }
  session.Stop();
  if (*readings == 0) faults.push_back("no reading of the route list");
  if (street.empty()) faults.push_back("no named road at the end of the route");
  return faults;
}

TEST(RouteListDrivesTest, EveryRowIsARoadDrivenAndTheLastTheDestinationsStreet) {
  const CompiledExtract map = CompileExtract(kRouteListExtract);
  ASSERT_FALSE(map.path.empty()) << map.error;
  CompiledMap compiled;
  ASSERT_TRUE(compiled.Load(map.path));
  const std::vector<DetourRoad> roads = DetourRoadsOf(compiled);
  std::mt19937 random(kRouteListSeed);
  const std::vector<GeoCoord> addresses = StreetAddresses(roads, random, 8 * kRouteListDrives);
  std::vector<RouteListDrive> drives;
  for (std::size_t i = 0; i + 1 < addresses.size() && drives.size() < kRouteListDrives; i += 2) {
    const double apart = GroundMetres(addresses[i], addresses[i + 1]);
    if (apart >= 600.0 && apart <= 4000.0) drives.push_back({addresses[i], addresses[i + 1]});
  }
  ASSERT_EQ(drives.size(), kRouteListDrives);
  int failed = 0, readings = 0;
  for (std::size_t n = 0; n < drives.size(); ++n) {
    std::ostringstream name;
    name << "drive " << n + 1 << " " << drives[n].from << " -> " << drives[n].to;
    int seen = 0;
    const std::vector<std::string> faults =
        CheckRouteListDrive(map.path, drives[n], kRouteListSeed + static_cast<std::uint32_t>(n), &seen);
    readings += seen;
    std::string lines;
    for (const std::string& f : faults) lines += "  " + f + "\n";
    failed += !faults.empty();
    EXPECT_TRUE(faults.empty()) << name.str() << ":\n" << lines;
  }
  std::cout << drives.size() << " drives, " << readings << " readings of the route list, " << failed
            << " with a fault\n";
}

}  // namespace

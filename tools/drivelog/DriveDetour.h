// A detour for a recorded drive, chosen from the roads of the map: a side road that leaves the
// drive at a junction (the shortest way along side roads that comes back to the drive further on,
// not much longer than the stretch it bypasses). The replay (DriveReplay) leaves the drive along
// it; a car on it has left its route, so the route is recalculated once, and the car then drives
// the new route until it meets the recorded drive again.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"

class DriveTrack;

// One road link of the map: its shape in drawing order, its name and whether cars may use it in
// both directions.
struct DetourRoad {
  std::vector<GeoCoord> points;
  std::string name;
  bool twoWay = true;
  bool motor = true;
};

class DriveDetour {
 public:
  // Distance from a junction to the drive within which the junction lies on the drive (metres).
  static constexpr double kOnDriveMetres = 10.0;
  // Limits of the side road: its length, and how much longer than the stretch it bypasses.
  static constexpr double kMinMetres = 120.0;
  static constexpr double kMaxMetres = 900.0;
  static constexpr double kMaxStretchFactor = 1.25;
  // How far from the drive the side road must get somewhere (metres).
  static constexpr double kMinApartMetres = 40.0;
  // Speed of the car off the recorded drive (km/h).
  static constexpr double kSpeedKmh = 30.0;

  // The detour from the first junction after fix `after` that has one (of its ways back, the one
  // that adds the least); false when none.
  static bool Choose(const std::vector<DetourRoad>& roads, const DriveTrack& track, std::size_t after,
                     DriveDetour& out);

  std::size_t leaveFix = 0;   // last fix before the side road (at the junction where it leaves)
  std::size_t rejoinFix = 0;  // first fix of the drive after it (at the junction where it joins)
  std::vector<GeoCoord> path; // from the leaving junction along the side road to the joining one
  std::string road;           // the side road's name (empty when it has none)
  double metres = 0.0;        // length of the side road
  double bypassedMetres = 0.0;
};

std::ostream& operator<<(std::ostream& os, const DriveDetour& d);

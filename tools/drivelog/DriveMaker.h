// A simulated car drive along a path, as a receiver would report it: the car stands at the start
// for a while, drives off, keeps to the speed of each road's class, slows down before bends and
// turns (a limit on the sideways acceleration) and brakes to a stop at the end, where it stands
// again. The receiver reports a fix every period; its position wanders around the true one by a
// few metres (a slowly changing error, as a real receiver's is, drawn from a fixed seed), its speed
// and course are the car's with a little noise. Next to the fixes the maker keeps the truth of
// each one: where the car really was and how far along the path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "tools/drivelog/DriveTrack.h"

// A point of the path; the road (its class and name, the route it belongs to) is that of the
// piece from this point to the next.
struct DrivePathPoint {
  GeoCoord at;
  int roadClass = 4;         // 0 motorway ... 6 the smallest road, 7 none
  std::string road;          // the road's name (device text; empty when none or unknown)
  int routeId = 0;           // the route the piece belongs to (0: off every route, a wrong turn)
  double routeMetres = -1.0; // along that route to this point (-1 off the route)
};

struct DriveMakerOptions {
  int periodMs = 1000;          // between two fixes
  double noiseMetres = 3.0;     // standard deviation of the position error in each axis
  double noiseSeconds = 30.0;   // how long the position error takes to change
  std::uint32_t seed = 1;
  int standSeconds = 20;        // standing at the start before driving off
  int arrivalSeconds = 15;      // standing at the end
  double maxKmh = 0.0;          // a cap on the road speeds (0: none)
  double lateralAcceleration = 2.0;  // m/s^2 allowed in a bend
  double acceleration = 1.5;    // m/s^2 driving off and speeding up
  double deceleration = 2.0;    // m/s^2 braking
  // The first fix's UTC time and date, and the satellites every fix reports.
  int startSecondOfDay = 12 * 3600;
  int year = 2024, month = 5, day = 1;
  int satellites = 8;
};

// Where the car really was at a fix.
struct DriveTruth {
  std::int64_t timeMs = 0;
  GeoCoord at;
  double metres = 0.0;       // along the path
  double kmh = 0.0;
  int routeId = 0;           // of that piece
  double routeMetres = -1.0; // along that route (-1 off every route)
  std::string road;          // of that piece
};

class DriveMaker {
 public:
  // The speed a car keeps on a road of the class (km/h).
  static double ClassKmh(int roadClass);
  // The drive along the path: its fixes into track, and (when asked) the truth of each fix.
  // False when the path has fewer than two distinct points.
  static bool Make(const std::vector<DrivePathPoint>& path, const DriveMakerOptions& options, DriveTrack& track,
                   std::vector<DriveTruth>* truth = nullptr);
};

// routeturns: the manoeuvres the guidance queues along a calculated route.
//
//   routeturns [MAP] [--from LAT,LON] [--to LAT,LON] [--all] [--cold] [--routino]
//
// MAP is a map region file (*.psf) or an OpenStreetMap extract, which is compiled first (default:
// the bundled Neubrandenburg extract). --all lists the junctions passed without a manoeuvre too;
// --cold runs the guidance on a block cache whose reads all wait (its answers come later);
// --routino prints the route as waypoints for routino-router (--lat1=... --lon1=... ...), so that
// routino's turn list can be read for the same way.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/routeturns/RouteTurns.h"

namespace {

bool ParsePoint(const char* text, GeoCoord& out) {
  double lat = 0, lon = 0;
  if (std::sscanf(text, "%lf,%lf", &lat, &lon) != 2) return false;
  out = GeoCoord(lat, lon);
  return true;
}

int Usage() {
  std::cerr << "usage: routeturns [MAP] [--from LAT,LON] [--to LAT,LON] [--all] [--cold] [--routino]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string map = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  // Across Neubrandenburg: Broda in the north-west to Weitin in the south-east.
  GeoCoord from(53.5700, 13.2300), to(53.5250, 13.2900);
  bool all = false, routino = false, cold = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
      if (!ParsePoint(argv[++i], from)) return Usage();
    } else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
      if (!ParsePoint(argv[++i], to)) return Usage();
    } else if (std::strcmp(argv[i], "--all") == 0) {
      all = true;
    } else if (std::strcmp(argv[i], "--cold") == 0) {
      cold = true;
    } else if (std::strcmp(argv[i], "--routino") == 0) {
      routino = true;
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      map = argv[i];
    }
  }
  RouteTurns turns;
  if (!turns.Open(map) || !turns.Calculate(from, to) || !turns.Guide(cold)) {
    std::cerr << "routeturns: " << turns.Error() << "\n";
    return 1;
  }
  if (routino) {
    // routino takes at most 99 waypoints.
    const std::vector<GeoCoord> points = turns.Waypoints(8, 99);
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::printf("--lat%zu=%.6f --lon%zu=%.6f ", i + 1, points[i].latitude, i + 1, points[i].longitude);
    }
    std::printf("\n");
    return 0;
  }
  std::cout << "route of " << turns.LinkCount() << " links, " << turns.RouteMetres() / 1000.0 << " km\n";
  for (const TurnEntry& e : turns.Turns()) {
    if (e.counted || all) std::cout << e << "\n";
  }
  return 0;
}

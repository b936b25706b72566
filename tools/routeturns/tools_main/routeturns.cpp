// routeturns: the manoeuvres the guidance queues along a calculated route.
//
//   routeturns [MAP] [--from LAT,LON] [--to LAT,LON] [--all] [--cold] [--routino]
//              [--pairs FILE] [--summary] [--mode car|foot|bicycle]
//
// MAP is a map region file (*.psf) or an OpenStreetMap extract, which is compiled first (default:
// the bundled Neubrandenburg extract). --all lists the junctions passed without a manoeuvre too;
// --cold runs the guidance on a block cache whose reads all wait (its answers come later);
// --routino prints the route as waypoints for routino-router (--lat1=... --lon1=... ...), so that
// routino's turn list can be read for the same way. --pairs calculates a route for every line
// "LAT,LON LAT,LON" of FILE on the one map; --summary prints one line per route (length, time,
// links closed to cars, U-turns, restricted junctions, start and end) instead of the manoeuvres.
// Road names are printed in UTF-8.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapc/TerminalText.h"
#include "tools/routeturns/RouteTurns.h"

namespace {

// A manoeuvre line for the terminal: the map's road names in UTF-8.
std::string Line(const TurnEntry& e) {
  std::ostringstream line;
  line << e;
  return TerminalTextFromDevice(line.str());
}

bool ParsePoint(const char* text, GeoCoord& out) {
  double lat = 0, lon = 0;
  if (std::sscanf(text, "%lf,%lf", &lat, &lon) != 2) return false;
  out = GeoCoord(lat, lon);
  return true;
}

int Usage() {
  std::cerr << "usage: routeturns [MAP] [--from LAT,LON] [--to LAT,LON] [--all] [--cold] [--routino]\n"
               "                  [--pairs FILE] [--summary] [--mode car|foot|bicycle]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string map = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  // Across Neubrandenburg: Broda in the north-west to Weitin in the south-east.
  GeoCoord from(53.5700, 13.2300), to(53.5250, 13.2900);
  bool all = false, routino = false, cold = false, summary = false;
  std::string pairsFile;
  TravelMode mode = TravelMode::kCar;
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
    } else if (std::strcmp(argv[i], "--summary") == 0) {
      summary = true;
    } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
      pairsFile = argv[++i];
    } else if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
      const std::string m = argv[++i];
      if (m == "car") {
        mode = TravelMode::kCar;
      } else if (m == "foot") {
        mode = TravelMode::kFoot;
      } else if (m == "bicycle") {
        mode = TravelMode::kBicycle;
      } else {
        return Usage();
      }
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      map = argv[i];
    }
  }
  RouteTurns turns;
  turns.SetMode(mode);
  std::vector<std::pair<GeoCoord, GeoCoord>> pairs;
  if (!pairsFile.empty()) {
    std::ifstream in(pairsFile);
    if (!in) {
      std::cerr << "routeturns: cannot read " << pairsFile << "\n";
      return 1;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      double a = 0, b = 0, c = 0, d = 0;
      if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
      if (std::sscanf(line.c_str(), "%lf,%lf %lf,%lf", &a, &b, &c, &d) != 4) {
        std::cerr << "routeturns: " << pairsFile << ":" << number << ": not LAT,LON LAT,LON\n";
        return 2;
      }
      pairs.emplace_back(GeoCoord(a, b), GeoCoord(c, d));
    }
  } else {
    pairs.emplace_back(from, to);
  }
  if (!turns.Open(map)) {
    std::cerr << "routeturns: " << TerminalTextFromDevice(turns.Error()) << "\n";
    return 1;
  }
  if (summary || pairs.size() > 1) {
    // One line per route; a route that cannot be found says so and the others go on.
    int failed = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::printf("%zu ", i + 1);
      if (!turns.Calculate(pairs[i].first, pairs[i].second)) {
        std::printf("%s\n", TerminalTextFromDevice(turns.Error()).c_str());
        ++failed;
        continue;
      }
      if (summary) {
        std::cout << turns.Summary() << "\n";
        continue;
      }
      std::cout << "route of " << turns.LinkCount() << " links, " << turns.RouteMetres() / 1000.0 << " km\n";
      if (!turns.Guide(cold)) {
        std::cerr << "routeturns: " << TerminalTextFromDevice(turns.Error()) << "\n";
        return 1;
      }
      for (const TurnEntry& e : turns.Turns()) {
        if (e.counted || all) std::cout << Line(e) << "\n";
      }
    }
    return failed == 0 ? 0 : 1;
  }
  if (!turns.Calculate(from, to) || !turns.Guide(cold)) {
    std::cerr << "routeturns: " << TerminalTextFromDevice(turns.Error()) << "\n";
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
    if (e.counted || all) std::cout << Line(e) << "\n";
  }
  return 0;
}

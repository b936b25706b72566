// The road links of a compiled map region file as the detour chooser takes them, read
// with the map tests' whole-file reader (tools/tests/support/CompiledMap). Used by the drivelog
// program and the engine's headless drive test, which both compile that reader in.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/map/MapAttributeEntry.h"
#include "support/CompiledMap.h"
#include "tools/drivelog/DriveDetour.h"
#include "tools/drivelog/DriveTrack.h"

inline std::vector<DetourRoad> DetourRoadsOf(const CompiledMap& map) {
  std::vector<DetourRoad> roads;
  for (const CompiledRoad& r : map.roads) {
    if (r.points.size() < 2) continue;
    DetourRoad road;
    for (const MapPoint& p : r.points) {
      GeoCoord c;
      c.SetFromMapPoint(p);
      road.points.push_back(c);
    }
    road.name = r.name;
    // Speeds along and against the drawing: a zero one makes the link one-way.
    road.twoWay = ((r.entry.w1 >> 7) & 0x7F) != 0 && (r.entry.w1 & 0x7F) != 0;
    // A link closed to motor vehicles carries no speed in either direction.
    road.motor = (r.entry.w1 & 0x3FFF) != 0;
    roads.push_back(std::move(road));
  }
  return roads;
}

// COUNT points drawn at random, each halfway along a named two-way street that cars may drive:
// places a driver would type as an address. Empty when the map has no such street.
inline std::vector<GeoCoord> StreetAddresses(const std::vector<DetourRoad>& roads, std::mt19937& random,
                                             std::size_t count) {
  std::vector<const DetourRoad*> streets;
  for (const DetourRoad& r : roads) {
    if (r.motor && r.twoWay && !r.name.empty() && r.points.size() >= 2) streets.push_back(&r);
  }
  std::vector<GeoCoord> out;
  while (out.size() < count && !streets.empty()) {
    const DetourRoad& road = *streets[random() % streets.size()];
    const GeoCoord& a = road.points[road.points.size() / 2 - (road.points.size() > 2 ? 1 : 0)];
    const GeoCoord& b = road.points[road.points.size() / 2];
    out.emplace_back((a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2);
  }
  return out;
}

// Tours of `places` street addresses (a start, stops, a destination), up to `count` of them, each
// place between `leastApart` and `mostApart` metres in a straight line from the one before: a tour
// a driver would plan through the town. Fewer when the map has too few such places.
inline std::vector<std::vector<GeoCoord>> StreetTours(const std::vector<DetourRoad>& roads, std::mt19937& random,
                                                      std::size_t places, std::size_t count, double leastApart,
                                                      double mostApart) {
  std::vector<std::vector<GeoCoord>> tours;
  for (int tries = 0; tours.size() < count && tries < 100000; ++tries) {
    std::vector<GeoCoord> tour = StreetAddresses(roads, random, places);
    if (tour.size() < places) break;
    bool fits = true;
    for (std::size_t i = 1; i < tour.size(); ++i) {
      const double apart = GroundMetres(tour[i - 1], tour[i]);
      fits = fits && apart >= leastApart && apart <= mostApart;
    }
    if (fits) tours.push_back(std::move(tour));
  }
  return tours;
}

// The road links of a compiled map region file as the detour chooser takes them, read
// with the map tests' whole-file reader (tools/tests/support/CompiledMap). Used by the drivelog
// program and the engine's headless drive test, which both compile that reader in.
#pragma once

#include <vector>

#include "engine/GeoCoord.h"
#include "engine/map/MapAttributeEntry.h"
#include "support/CompiledMap.h"
#include "tools/drivelog/DriveDetour.h"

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

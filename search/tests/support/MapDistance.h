// Distances on the map for the slow tests that compare located addresses with their OpenStreetMap
// positions.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/MapPoint.h"

// The distance in map units from p to the segment a-b.
inline double SegmentDistance(const MapPoint& p, const MapPoint& a, const MapPoint& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A point in map units as the compiler keeps millions of them (road nodes, link points): 8 bytes,
// where a MapPoint also carries its cached cosine (24 bytes). It converts to and from MapPoint
// where a stage computes with one; a MapPoint made from it works its cosine out from y again.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

struct NetworkPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  NetworkPoint() = default;
  NetworkPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  NetworkPoint(const MapPoint& p) : x(p.x), y(p.y) {}  // NOLINT(google-explicit-constructor)
  operator MapPoint() const { return MapPoint(x, y); }  // NOLINT(google-explicit-constructor)

  friend bool operator==(const NetworkPoint&, const NetworkPoint&) = default;
  friend bool operator==(const NetworkPoint& a, const MapPoint& b) { return a.x == b.x && a.y == b.y; }
};

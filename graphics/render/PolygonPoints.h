// Point records of the polygon operations. In the ring-flagged lists both coordinates are
// RingCoord words (graphics/raster/RingCoord.h); the flag in y marks the last point of a ring.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/Point.h"
#include "graphics/raster/Fixed8.h"

struct FloatPoint {
  float x = 0;
  float y = 0;
  bool operator==(const FloatPoint&) const = default;
};

struct Fixed8Point {
  Fixed8 x;
  Fixed8 y;
  bool operator==(const Fixed8Point&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FloatPoint& p);
std::ostream& operator<<(std::ostream& out, const Fixed8Point& p);

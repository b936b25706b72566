// A point of the canvas surface (x to the right, y downwards), two 32-bit words; polygons hand
// them over in 24.8 fixed point, and view-relative points on their way there use the same record.
#pragma once

#include <cstdint>
#include <iosfwd>

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

std::ostream& operator<<(std::ostream& os, const ScreenPoint& p);

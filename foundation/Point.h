// A point of two signed 32-bit coordinates.
#pragma once

#include <cstdint>
#include <iosfwd>

struct Point {
  Point() = default;
  Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}
  bool operator==(const Point&) const = default;

  std::int32_t x = 0;
  std::int32_t y = 0;
};

std::ostream& operator<<(std::ostream& out, const Point& point);

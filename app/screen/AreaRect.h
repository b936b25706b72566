// A screen area as the skin host hands it to form factories: left, right, top, bottom, each edge
// inclusive (the toolkit's x1, x2, y1, y2 order); -1 marks an unset rectangle.
#pragma once

#include <cstdint>
#include <ostream>

struct AreaRect {
  std::int32_t left = -1;
  std::int32_t right = -1;
  std::int32_t top = -1;
  std::int32_t bottom = -1;

  bool operator==(const AreaRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AreaRect& rect) {
  return out << "(" << rect.left << ".." << rect.right << ", " << rect.top << ".." << rect.bottom << ")";
}

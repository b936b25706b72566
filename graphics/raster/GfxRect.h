// The graphics library's screen rectangle: y grows downwards, right and bottom are inclusive, so a
// rectangle of width w starting at x has right = x + w - 1.
#pragma once

#include <cstdint>
#include <iosfwd>

struct GfxRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  // bottom = top + h - 1, or top when h is 0.
  void SetHeight(std::int32_t h);
  // Rectangles that share only an edge line or a corner pixel intersect.
  bool Intersects(const GfxRect& other) const;
  // The common part, or all zero when the two do not intersect.
  GfxRect Intersection(const GfxRect& other) const;

  bool operator==(const GfxRect&) const = default;
};

// Stores the four values as they are: no ordering, no checks.
void RectSetFromRefs(GfxRect& rect, const std::int32_t& left, const std::int32_t& top, const std::int32_t& right,
                     const std::int32_t& bottom);

std::ostream& operator<<(std::ostream& out, const GfxRect& rect);

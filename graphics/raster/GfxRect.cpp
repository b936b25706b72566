/*
 * Edge arithmetic, overlap tests and text output for rectangles whose right and bottom edges
 * belong to them.
 */
#include "graphics/raster/GfxRect.h"

#include <algorithm>
#include <ostream>

void GfxRect::SetHeight(std::int32_t h) {
  // The 64-bit sum keeps top + h from overflowing before the 1 comes off; top 10 and height 5 give
  // bottom 14.
  bottom = h != 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(top) + h - 1) : top;
}

bool GfxRect::Intersects(const GfxRect& other) const {
  if (left > other.right) return false;
  if (other.left > right) return false;
  if (top > other.bottom) return false;
  if (other.top > bottom) return false;
  return true;
}

GfxRect GfxRect::Intersection(const GfxRect& other) const {
  // The all-zero answer also describes the single pixel at (0, 0), so ask Intersects where the
  // difference matters.
  if (!Intersects(other)) return GfxRect{};
  return GfxRect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom)};
}

void RectSetFromRefs(GfxRect& rect, const std::int32_t& left, const std::int32_t& top, const std::int32_t& right,
                     const std::int32_t& bottom) {
  rect.left = left;
  rect.top = top;
  rect.right = right;
  rect.bottom = bottom;
}

std::ostream& operator<<(std::ostream& out, const GfxRect& rect) {
  return out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

// A set of pixels as a list of disjoint rectangles (right column and bottom row excluded).
#pragma once

#include <iosfwd>
#include <vector>

#include "platform/Types.h"

namespace ce::gdi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);

  const std::vector<RECT>& Rects() const { return rects_; }
  bool IsEmpty() const { return rects_.empty(); }
  RECT Bounds() const;              // all zero when empty
  int Type() const;                 // NULLREGION, SIMPLEREGION or COMPLEXREGION
  bool Contains(int x, int y) const;
  long long Area() const;

  Region Intersect(const Region& other) const;
  Region Intersect(const RECT& rect) const;
  Region Subtract(const Region& other) const;
  Region Union(const Region& other) const;
  Region Xor(const Region& other) const;
  Region Offset(int dx, int dy) const;

 private:
  void Add(const RECT& rect);  // rect must not overlap the others
  void Coalesce();

  std::vector<RECT> rects_;
};

bool IsEmptyRect(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);

std::ostream& operator<<(std::ostream& os, const Region& region);

}  // namespace ce::gdi

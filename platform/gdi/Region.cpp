/*
 * Keeps a pixel set as a list of non-empty rectangles that don't overlap, and builds new sets
 * without changing the operands. That rule lets Area add up plain products. Intersect and Subtract
 * cut rectangles into pieces that stay disjoint, and Union and Xor are built on Subtract. Coalesce
 * then joins pieces, since Type goes by the number of rectangles and cutting alone could report
 * one rectangle as several.
 */
#include "platform/gdi/Region.h"

#include <algorithm>
#include <ostream>

#include "platform/Gdi.h"

namespace ce::gdi {

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Corners given in the wrong order are swapped; a rectangle without width or height gives an empty
// region.
Region::Region(const RECT& rect) {
  RECT r = rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  Add(r);
}

void Region::Add(const RECT& rect) {
  if (!IsEmptyRect(rect)) rects_.push_back(rect);
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int Region::Type() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

long long Region::Area() const {
  long long area = 0;
  for (const RECT& r : rects_) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return area;
}

// Pieces from different pairs can't overlap, as neither list overlaps itself.
Region Region::Intersect(const Region& other) const {
  Region result;
  for (const RECT& a : rects_) {
    for (const RECT& b : other.rects_) result.Add(IntersectRects(a, b));
  }
  result.Coalesce();
  return result;
}

Region Region::Intersect(const RECT& rect) const {
  Region result;
  for (const RECT& a : rects_) result.Add(IntersectRects(a, rect));
  return result;
}

Region Region::Subtract(const Region& other) const {
  std::vector<RECT> pieces = rects_;
  for (const RECT& b : other.rects_) {
    std::vector<RECT> next;
    for (const RECT& a : pieces) {
      const RECT i = IntersectRects(a, b);
      if (IsEmptyRect(i)) {
        next.push_back(a);
        continue;
      }
      // Up to four parts of a around the intersection: above, below, left and right of it.
      const RECT parts[4] = {{a.left, a.top, a.right, i.top},
                             {a.left, i.bottom, a.right, a.bottom},
                             {a.left, i.top, i.left, i.bottom},
                             {i.right, i.top, a.right, i.bottom}};
      // The upper and lower parts take the full width and the side parts just the rows between, so
      // no pixel is in two. Cutting (3,3,6,6) from (0,0,10,10) gives areas 30, 40, 9 and 12, or
      // 100 - 9.
      for (const RECT& p : parts) {
        if (!IsEmptyRect(p)) next.push_back(p);
      }
    }
    pieces.swap(next);
  }
  Region result;
  result.rects_ = std::move(pieces);
  result.Coalesce();
  return result;
}

Region Region::Union(const Region& other) const {
  Region result = *this;
  // Appending other as it stands would list shared pixels twice and make Area too large.
  const Region added = other.Subtract(*this);
  for (const RECT& r : added.rects_) result.rects_.push_back(r);
  result.Coalesce();
  return result;
}

Region Region::Xor(const Region& other) const {
  return Subtract(other).Union(other.Subtract(*this));
}

Region Region::Offset(int dx, int dy) const {
  Region result = *this;
  for (RECT& r : result.rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  return result;
}

// Joins rectangles that share a whole edge, so that a rectangle cut and put together again
// reports itself as one rectangle.
void Region::Coalesce() {
  bool merged = true;
  // Each join removes one rectangle, so the loop ends. The search starts over because a grown
  // rectangle may now fit one that was passed before.
  while (merged && rects_.size() > 1) {
    merged = false;
    for (size_t i = 0; i < rects_.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        RECT& a = rects_[i];
        const RECT& b = rects_[j];
        const bool sameRows = a.top == b.top && a.bottom == b.bottom;
        const bool sameColumns = a.left == b.left && a.right == b.right;
        // (0,0,5,10) and (5,0,10,10) become (0,0,10,10). The four parts around a hole have no
        // whole edge in common and stay four.
        if (sameRows && (a.right == b.left || b.right == a.left)) {
          a.left = std::min(a.left, b.left);
          a.right = std::max(a.right, b.right);
        } else if (sameColumns && (a.bottom == b.top || b.bottom == a.top)) {
          a.top = std::min(a.top, b.top);
          a.bottom = std::max(a.bottom, b.bottom);
        } else {
          continue;
        }
        // Erased after the growth, because b refers into the vector. With j > i, the grown entry
        // keeps its index.
        rects_.erase(rects_.begin() + static_cast<long>(j));
        merged = true;
        break;
      }
    }
  }
}

std::ostream& operator<<(std::ostream& os, const Region& region) {
  os << "Region{";
  for (const RECT& r : region.Rects()) {
    os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  }
  return os << "}";
}

}  // namespace ce::gdi

/*
 * Tests, measures, combines and clips rectangles whose edges count as part of them. An all-zero
 * rectangle stands for "nothing": Intersection writes it when there is no common part, IsEmpty
 * recognises it, and Union replaces it. Clipping rests on OutCode, which ClipLine asks again after
 * each move of an end point.
 */
#include "engine/IntRect.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ostream>

void IntRect::SetEdges(int l, int t, int r, int b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}

bool IntRect::IsEmpty() const {
  // The single point (0, 0) therefore counts as empty, while a single point elsewhere, such as 5,
  // 5, 5, 5, does not.
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return true;
  return right < left || top < bottom;
}

bool IntRect::ContainsPoint(int x, int y) const { return left <= x && x <= right && bottom <= y && y <= top; }

bool IntRect::ContainsPointWithMargin(int x, int y, int margin) const {
  // Widened to 64 bits so that an edge near the int limits plus the margin cannot overflow. A
  // negative margin shrinks the rectangle.
  const std::int64_t m = margin;
  return left - m <= x && x <= right + m && bottom - m <= y && y <= top + m;
}

bool IntRect::ContainsRect(const IntRect& o) const {
  return o.left >= left && o.right <= right && o.bottom >= bottom && o.top <= top;
}

bool IntRect::Intersects(const IntRect& o) const {
  return std::min(right, o.right) >= std::max(left, o.left) && std::min(top, o.top) >= std::max(bottom, o.bottom);
}

void IntRect::Intersection(const IntRect& o, IntRect& out) const {
  const int l = std::max(left, o.left);
  const int t = std::min(top, o.top);
  const int r = std::min(right, o.right);
  const int b = std::max(bottom, o.bottom);
  // All four edges are computed before out is written, so out may be this rectangle or o.
  if (r >= l && t >= b) {
    out.SetEdges(l, t, r, b);
  } else {
    out.SetEdges(0, 0, 0, 0);
  }
}

void IntRect::Union(const IntRect& o) {
  // Without this case a default rectangle would pull the origin into the union.
  if (IsEmpty()) {
    *this = o;
    return;
  }
  left = std::min(left, o.left);
  top = std::max(top, o.top);
  right = std::max(right, o.right);
  bottom = std::min(bottom, o.bottom);
}

int IntRect::SetBoundsOf4(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  left = std::min({x1, x2, x3, x4});
  right = std::max({x1, x2, x3, x4});
  bottom = std::min({y1, y2, y3, y4});
  top = std::max({y1, y2, y3, y4});
  return 1;
}

// The halving truncates towards zero: edges 1 and 4 give 2, edges -3 and 0 give -1.
double IntRect::CenterX() const { return static_cast<double>((static_cast<std::int64_t>(left) + right) / 2); }
double IntRect::CenterY() const { return static_cast<double>((static_cast<std::int64_t>(top) + bottom) / 2); }

// Both edges count, so edges 10 and 14 give 5.
int IntRect::Width() const { return static_cast<int>(std::llabs(static_cast<std::int64_t>(right) - left) + 1); }
int IntRect::Height() const { return static_cast<int>(std::llabs(static_cast<std::int64_t>(top) - bottom) + 1); }

std::uint64_t IntRect::SquaredDistanceTo(int x, int y) const {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  // An axis on which the point lies between the edges adds nothing; 3 left of the rectangle and 4
  // above it gives 9 + 16 = 25.
  if (x < left) dx = static_cast<std::int64_t>(left) - x;
  else if (x > right) dx = static_cast<std::int64_t>(x) - right;
  if (y < bottom) dy = static_cast<std::int64_t>(bottom) - y;
  else if (y > top) dy = static_cast<std::int64_t>(y) - top;
  // Each offset is below 2^32, so its square fits 64 unsigned bits; their sum may not, and a
  // distance that far is held at the largest value.
  const std::uint64_t sx = static_cast<std::uint64_t>(dx) * static_cast<std::uint64_t>(dx);
  const std::uint64_t sy = static_cast<std::uint64_t>(dy) * static_cast<std::uint64_t>(dy);
  return sx > std::numeric_limits<std::uint64_t>::max() - sy ? std::numeric_limits<std::uint64_t>::max() : sx + sy;
}

int IntRect::OutCode(int x, int y) const {
  int code = 0;
  if (y > top) code = 1;
  else if (y < bottom) code = 2;
  if (x > right) code += 4;
  else if (x < left) code += 8;
  return code;
}

// The end points may already have been moved when the result is false.
bool IntRect::ClipLine(int& x1, int& y1, int& x2, int& y2) const {
  int code1 = OutCode(x1, y1);
  int code2 = OutCode(x2, y2);
  // Each pass puts one end point on an edge line; a handful of passes always settles a segment.
  // The bound only guards against integer rounding keeping a point just outside.
  for (int pass = 0; pass < 16; ++pass) {
    if (code1 == 0 && code2 == 0) return true;
    // A shared bit means both ends lie beyond the same edge, as with codes 5 and 1, so no part can
    // be visible.
    if ((code1 & code2) != 0) return false;
    const bool moveFirst = code1 != 0;
    const int code = moveFirst ? code1 : code2;
    const std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    std::int64_t x = 0;
    std::int64_t y = 0;
    // The other end is not beyond this edge, or the test above would have returned, so the divisor
    // cannot be 0. With edges 0 and 10 on both axes, (0, 20) to (10, 0) moves the first end to x =
    // 0 + (-10 * 10) / -20 = 5, y = 10.
    if (code & 1) {
      x = ax + (top - ay) * (bx - ax) / (by - ay);
      y = top;
    } else if (code & 2) {
      x = ax + (bottom - ay) * (bx - ax) / (by - ay);
      y = bottom;
    } else {
      // Reached only when the end is neither above nor below; a corner code such as 5 is moved to
      // the top edge first and then classified again.
      x = (code & 4) ? right : left;
      y = ay + (x - ax) * (by - ay) / (bx - ax);
    }
    if (moveFirst) {
      x1 = static_cast<int>(x);
      y1 = static_cast<int>(y);
      code1 = OutCode(x1, y1);
    } else {
      x2 = static_cast<int>(x);
      y2 = static_cast<int>(y);
      code2 = OutCode(x2, y2);
    }
  }
  return false;
}

// The parameters are copies, so the caller's end points stay as they were.
bool IntRect::ClipLineVarArgs(int x1, int y1, int x2, int y2) const { return ClipLine(x1, y1, x2, y2); }

std::ostream& operator<<(std::ostream& os, const IntRect& r) {
  return os << "IntRect(l=" << r.left << " t=" << r.top << " r=" << r.right << " b=" << r.bottom << ")";
}

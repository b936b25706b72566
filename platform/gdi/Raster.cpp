/*
 * Turns shapes into horizontal pixel spans, or lines into single pixels, and hands each to a
 * callback. The rounded shapes rest on RowExtent, which finds the columns of one row; fills, rings
 * and outlines differ in how they combine such extents before ClampSpan cuts them to the bounds.
 * Polygons collect edge crossings per row instead, and sample at whole coordinates rather than
 * pixel centres.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ce::gdi {

namespace {

constexpr double kEpsilon = 1e-9;

// Keeps doubles in a range where the conversions to int are defined.
int ClampToInt(double v) {
  return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

int FirstRow(double top, const RECT& bounds) {
  return std::max(ClampToInt(std::floor(top)), static_cast<int>(bounds.top));
}

int LastRow(double bottom, const RECT& bounds) {
  return std::min(ClampToInt(std::ceil(bottom)), static_cast<int>(bounds.bottom) - 1);
}

// Works on inclusive columns, so the excluded right bound becomes right - 1. Both values are
// overwritten even when nothing is left and the result is false.
bool ClampSpan(const RECT& bounds, int* x1, int* x2) {
  *x1 = std::max(*x1, static_cast<int>(bounds.left));
  *x2 = std::min(*x2, static_cast<int>(bounds.right) - 1);
  return *x1 <= *x2;
}

// Steps and distances reach 2^33, so their products need more than 64 bits.
long FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  // Division truncates towards zero, so a negative inexact quotient is one too high: -2 / 8 gives
  // 0 and becomes -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<long>(q);
}

}  // namespace

RoundShape RoundShape::Grown(double d) const {
  RoundShape s{left - d, top - d, right + d, bottom + d, rx > 0 ? rx + d : 0, ry > 0 ? ry + d : 0};
  s.rx = std::max(s.rx, 0.0);
  s.ry = std::max(s.ry, 0.0);
  return s;
}

bool RowExtent(const RoundShape& s, int y, int* x1, int* x2) {
  if (s.right <= s.left || s.bottom <= s.top) return false;
  const double yc = y + 0.5;
  if (yc < s.top || yc > s.bottom) return false;
  double lo = s.left;
  double hi = s.right;
  const double rx = std::min(s.rx, (s.right - s.left) / 2);
  const double ry = std::min(s.ry, (s.bottom - s.top) / 2);
  if (rx > 0 && ry > 0) {
    double dy = 0;
    if (yc < s.top + ry) dy = s.top + ry - yc;
    if (yc > s.bottom - ry) dy = yc - (s.bottom - ry);
    if (dy > 0) {
      // The ellipse equation gives the half-width at height dy. In a 10 by 10 circle at the
      // origin, row 0 has dy = 4.5, t = 0.19 and dx about 2.18, so lo is 2.82 and hi 7.18: columns
      // 3 to 6.
      const double t = 1.0 - (dy / ry) * (dy / ry);
      if (t < 0) return false;
      const double dx = rx * std::sqrt(t);
      lo = s.left + rx - dx;
      hi = s.right - rx + dx;
    }
  }
  // Column x counts when x + 0.5 lies between lo and hi. The epsilon keeps centres that sit on an
  // edge from dropping out through rounding.
  const int a = ClampToInt(std::ceil(lo - 0.5 - kEpsilon));
  const int b = ClampToInt(std::floor(hi - 0.5 + kEpsilon));
  if (a > b) return false;
  *x1 = a;
  *x2 = b;
  return true;
}

void FillRoundShape(const RoundShape& shape, const RECT& bounds, const SpanFn& span) {
  for (int y = FirstRow(shape.top, bounds), last = LastRow(shape.bottom, bounds); y <= last; ++y) {
    int x1, x2;
    if (RowExtent(shape, y, &x1, &x2) && ClampSpan(bounds, &x1, &x2)) span(y, x1, x2);
  }
}

void FillRing(const RoundShape& outer, const RoundShape& inner, const RECT& bounds,
              const SpanFn& span) {
  for (int y = FirstRow(outer.top, bounds), last = LastRow(outer.bottom, bounds); y <= last; ++y) {
    int a, b;
    if (!RowExtent(outer, y, &a, &b)) continue;
    int c, d;
    if (!RowExtent(inner, y, &c, &d) || c > d) {
      if (ClampSpan(bounds, &a, &b)) span(y, a, b);
      continue;
    }
    // With outer columns 2 to 9 and inner 4 to 6 the pieces are 2 to 3 and 7 to 9. The min and max
    // hold them within the outer row when the inner shape reaches beyond it.
    int l1 = a, l2 = std::min(b, c - 1);
    if (ClampSpan(bounds, &l1, &l2)) span(y, l1, l2);
    int r1 = std::max(a, d + 1), r2 = b;
    if (ClampSpan(bounds, &r1, &r2)) span(y, r1, r2);
  }
}

void OutlineRoundShape(const RoundShape& shape, const RECT& bounds, const SpanFn& span) {
  for (int y = FirstRow(shape.top, bounds), last = LastRow(shape.bottom, bounds); y <= last; ++y) {
    int a, b;
    if (!RowExtent(shape, y, &a, &b)) continue;
    // Pixels of this row whose upper and lower neighbours are inside too (the shape is convex,
    // so that is one run); the rest of the row is boundary.
    int ua, ub, la, lb;
    int c = a + 1, d = b - 1;
    // The neighbour rows are measured without the bounds, so a shape cut by them gets no outline
    // along the cut. In the 10 by 10 circle, row 1 spans 1 to 8 and row 0 spans 3 to 6, which
    // leaves 1 to 2 and 7 to 8 as boundary.
    if (RowExtent(shape, y - 1, &ua, &ub) && RowExtent(shape, y + 1, &la, &lb)) {
      c = std::max(c, std::max(ua, la));
      d = std::min(d, std::min(ub, lb));
    } else {
      // An empty interior makes the whole row boundary, as at the top and bottom of the shape.
      c = 1;
      d = 0;
    }
    if (c > d) {
      if (ClampSpan(bounds, &a, &b)) span(y, a, b);
      continue;
    }
    int l1 = a, l2 = c - 1;
    if (ClampSpan(bounds, &l1, &l2)) span(y, l1, l2);
    int r1 = d + 1, r2 = b;
    if (ClampSpan(bounds, &r1, &r2)) span(y, r1, r2);
  }
}

void FillPolygon(const std::vector<DPoint>& ring, const RECT& bounds, const SpanFn& span) {
  const size_t n = ring.size();
  if (n < 3) return;
  double minY = ring[0].y, maxY = ring[0].y;
  for (const DPoint& p : ring) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const int first = std::max(ClampToInt(std::ceil(minY - kEpsilon)), static_cast<int>(bounds.top));
  const int last =
      std::min(ClampToInt(std::ceil(maxY - kEpsilon)) - 1, static_cast<int>(bounds.bottom) - 1);
  std::vector<double> xs;
  for (int y = first; y <= last; ++y) {
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const DPoint& p = ring[i];
      const DPoint& q = ring[(i + 1) % n];
      if (p.y == q.y) continue;
      const double y0 = std::min(p.y, q.y);
      const double y1 = std::max(p.y, q.y);
      // Counting a vertex at one end only keeps the number of crossings even, which the pairing
      // below needs.
      if (y < y0 - kEpsilon || y >= y1 - kEpsilon) continue;  // top end in, bottom end out
      xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Crossings at 2.0 and 5.0 fill 2 to 4, so polygons sharing an edge don't both paint it.
      int x1 = ClampToInt(std::ceil(xs[i] - kEpsilon));
      int x2 = ClampToInt(std::ceil(xs[i + 1] - kEpsilon)) - 1;
      if (ClampSpan(bounds, &x1, &x2)) span(y, x1, x2);
    }
  }
}

long LineSteps(POINT a, POINT b) {
  return std::max(std::labs(static_cast<long>(b.x) - a.x), std::labs(static_cast<long>(b.y) - a.y));
}

void LinePixels(POINT a, POINT b, bool includeLast, const RECT& bounds,
                const std::function<void(int x, int y, long step)>& visit) {
  const long dx = static_cast<long>(b.x) - a.x;
  const long dy = static_cast<long>(b.y) - a.y;
  const long n = LineSteps(a, b);
  if (n == 0) {
    if (includeLast) visit(a.x, a.y, 0);
    return;
  }
  const bool xMajor = std::labs(dx) >= std::labs(dy);
  const long major0 = xMajor ? a.x : a.y;
  const long dMajor = xMajor ? dx : dy;
  const long dMinor = xMajor ? dy : dx;
  const long minor0 = xMajor ? a.y : a.x;
  const int sign = dMajor > 0 ? 1 : -1;
  // Only the steps whose major coordinate lies inside the bounds.
  const long lo = xMajor ? bounds.left : bounds.top;
  const long hi = (xMajor ? bounds.right : bounds.bottom) - 1;
  // For x from 0 to 1000 with columns 100 to 199 in bounds, the loop runs over steps 100 to 199.
  // Steps still count from a, so a pattern along the line doesn't shift with the clipping.
  long first = sign > 0 ? lo - major0 : major0 - hi;
  long lastStep = sign > 0 ? hi - major0 : major0 - lo;
  first = std::max(first, 0L);
  lastStep = std::min(lastStep, includeLast ? n : n - 1);
  for (long i = first; i <= lastStep; ++i) {
    const long major = major0 + sign * i;
    // The minor coordinate rounded to the nearest pixel, halves upwards.
    const long minor = minor0 + FloorDiv(__int128{2} * i * dMinor + n, __int128{2} * n);
    // The minor coordinate isn't held to the bounds, so visit can get a pixel outside them on that
    // axis.
    if (xMajor) {
      visit(static_cast<int>(major), static_cast<int>(minor), i);
    } else {
      visit(static_cast<int>(minor), static_cast<int>(major), i);
    }
  }
}

}  // namespace ce::gdi

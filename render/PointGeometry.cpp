/*
 * Rotates point arrays, with sine and cosine worked out once per call, boxes flagged polygons for
 * an overlap test and copies points into flagged rings.
 */
#include "render/PointGeometry.h"

#include "engine/IntRect.h"
#include "foundation/SinDegrees.h"
#include "render/FixedPoint.h"
#include "render/Matrix3.h"

namespace {

std::int32_t RoundHalfAway(double v) { return TruncateToInt32(v >= 0 ? v + 0.5 : v - 0.5); }

struct Rotation {
  double cx, cy, c, s;

  Rotation(double centreX, double centreY, int angle)
      : cx(centreX), cy(centreY), c(CosDegrees(angle)), s(SinDegrees(angle)) {}

  // Takes both offsets before writing either coordinate, since x and y are overwritten in place.
  // At 90 degrees the point (cx + 1, cy) moves to (cx, cy + 1).
  void Apply(std::int32_t& x, std::int32_t& y) const {
    const double dx = x - cx, dy = y - cy;
    const double rx = dx * c - dy * s + cx;
    const double ry = dy * c + dx * s + cy;
    x = RoundHalfAway(rx);
    y = RoundHalfAway(ry);
  }
};

}  // namespace

void RotatePoints(double cx, double cy, int angle, ScreenPoint* points, int n) {
  const Rotation r(cx, cy, angle);
  for (int i = 0; i < n; ++i) r.Apply(points[i].x, points[i].y);
}

void RotateFlaggedPoints(double cx, double cy, int angle, FlaggedPoint* points, int n) {
  const Rotation r(cx, cy, angle);
  for (int i = 0; i < n; ++i) {
    // Goes through locals because y shares its storage with the end-of-ring flag, so Apply cannot
    // work on the stored value directly.
    std::int32_t x = points[i].X(), y = points[i].Y();
    r.Apply(x, y);
    points[i].SetX(x);
    points[i].SetY(y);
  }
}

// Boxes that only touch count as overlapping, and a true answer does not prove that the polygon
// itself enters the rectangle.
bool FlaggedPolygonIntersects(const IntRect& rect, const FlaggedPoint* points, int n) {
  if (points == nullptr || n < 3) return false;
  std::int32_t minX = points[0].X(), maxX = minX, minY = points[0].Y(), maxY = minY;
  for (int i = 1; i < n; ++i) {
    const std::int32_t x = points[i].X(), y = points[i].Y();
    if (x > maxX) {
      maxX = x;
    } else if (x < minX) {
      minX = x;
    }
    if (y < minY) {
      minY = y;
    } else if (y > maxY) {
      maxY = y;
    }
  }
  // Map rectangles have top >= bottom.
  return !(maxX < rect.left || minX > rect.right || maxY < rect.bottom || minY > rect.top);
}

int AssembleRing(FlaggedPoint* out, const ScreenPoint* in, int n) {
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) out[i] = FlaggedPoint::Make(in[i].x, in[i].y, false, false);
  out[n - 1].SetEndOfRing(true);
  return n;
}

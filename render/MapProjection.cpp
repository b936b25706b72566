/*
 * Projects polygons and single points to the canvas, with a flat and a tilted path for each.
 * Polygon functions take coordinates already relative to the view centre, while the point
 * functions subtract the centre and divide by the scale themselves. Flat paths apply a 3x3 matrix
 * and add half the canvas size; tilted paths apply a 4x4 matrix, test or clip in clip space, and
 * then divide by w.
 */
#include "render/MapProjection.h"

#include "render/FixedPoint.h"
#include "render/PerspectiveView.h"

namespace {

// The flat transform of the screen-relative space: x' = m2 + (y m1 >> 8) + (x m0 >> 8), and so on.
template <int Shift>
void ProjectFlat(const PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n) {
  const FixedMatrix3& m = view.FlatFixed(PerspectiveView::kScreenSpace);
  const std::int64_t halfWidth = std::int64_t{view.HalfWidth()} * 256;
  const std::int64_t halfHeight = std::int64_t{view.HalfHeight()} * 256;
  for (int i = 0; i < n; ++i) {
    const std::int64_t x = in[i].x, y = in[i].y;
    const std::int64_t tx = m.m[0][2] + ((y * m.m[0][1]) >> 8) + ((x * m.m[0][0]) >> 8);
    const std::int64_t ty = m.m[1][2] + ((y * m.m[1][1]) >> 8) + ((x * m.m[1][0]) >> 8);
    // Shift lifts the input's fraction to 8 bits: 2 for 26.6, 0 for 24.8. With an identity matrix
    // and a half width of 400, x = 64 (one pixel in 26.6) becomes 256 + 102400 = 102656, which is
    // pixel 401.
    out[i].x = SaturateToInt32(tx * (1 << Shift) + halfWidth);
    out[i].y = SaturateToInt32(ty * (1 << Shift) + halfHeight);
  }
}

// The view's float scale as the integer divisor of single points; never 0.
std::int64_t IntegerScale(const PerspectiveView& view) {
  // The fraction is dropped, so 2.9 divides by 2, while 0.5 and NaN become 0 and then 1.
  const std::int32_t s = TruncateToInt32(view.MapScale());
  return s == 0 ? 1 : s;
}

}  // namespace

void ProjectRing2D(const PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n) {
  ProjectFlat<2>(view, in, out, n);
}

void ProjectPolygon2D(const PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n) {
  ProjectFlat<0>(view, in, out, n);
}

bool ProjectPolygon3D(PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n, int& inOutCapacity) {
  if (n <= 0) {
    inOutCapacity = 0;
    return true;
  }
  // Room for 2n points is demanded before anything is written, because clipping can add corners.
  if (inOutCapacity < 2 * n) {
    inOutCapacity = 2 * n;
    return false;
  }
  ClipPointI* points = view.IntPoints(2 * n);
  if (points == nullptr) {
    inOutCapacity = 0;
    return true;
  }
  const FixedMatrix4& m = view.ProjectionFixed(PerspectiveView::kScreenSpace);
  for (int i = 0; i < n; ++i) {
    // (x, y, 0, 256): each product shifted right by 8 before the sum.
    const std::int64_t x = in[i].x, y = in[i].y;
    std::int32_t c[4];
    for (int row = 0; row < 4; ++row) {
      c[row] = SaturateToInt32(((x * m.m[row][0]) >> 8) + ((y * m.m[row][1]) >> 8) + ((std::int64_t{256} * m.m[row][3]) >> 8));
    }
    // All input is copied to the scratch points before out is written, which lets in and out be
    // the same array.
    points[i] = ClipPointI{c[0], c[1], c[2], c[3]};
  }
  const int count = view.Clipper().ClipInt(points, n, 2 * n);
  const std::int64_t px = std::int64_t{view.ScaleX()} * 256;
  const std::int64_t py = std::int64_t{view.ScaleY()} * 256;
  const std::int64_t halfWidth = std::int64_t{view.HalfWidth()} * 256;
  const std::int64_t halfHeight = std::int64_t{view.HalfHeight()} * 256;
  for (int i = 0; i < count; ++i) {
    std::int64_t x = points[i].x, y = points[i].y;
    // Only the whole part of the 8.8 w divides: 700 gives 2. Below 256 that part would be 0 or
    // negative, so the division is left out.
    if (points[i].w >= 256) {
      const std::int64_t w = points[i].w >> 8;
      x /= w;
      y /= w;
    }
    out[i].x = SaturateToInt32(((x * px) >> 8) + halfWidth);
    out[i].y = SaturateToInt32(((y * py) >> 8) + halfHeight);
  }
  inOutCapacity = count;
  return true;
}

void ProjectPoint2D(const PerspectiveView& view, std::int32_t& x, std::int32_t& y) {
  const std::int64_t s = IntegerScale(view);
  const std::int64_t rx = ((std::int64_t{x} - view.Centre().x) * 16) / s;
  const std::int64_t ry = ((std::int64_t{y} - view.Centre().y) * 16) / s;
  const FixedMatrix3& m = view.FlatFixed(PerspectiveView::kScreenSpace);
  // 28.4 times 8.8 leaves 12 fraction bits, removed by the shift below. A difference of 100 at
  // scale 5 gives 320, times 256 is 81920, and >> 12 is 20 pixels.
  const std::int64_t tx = rx * m.m[0][0] + ry * m.m[0][1] + m.m[0][2];
  const std::int64_t ty = rx * m.m[1][0] + ry * m.m[1][1] + m.m[1][2];
  x = SaturateToInt32((tx >> 12) + view.HalfWidth());
  y = SaturateToInt32((ty >> 12) + view.HalfHeight());
}

bool ProjectPoint3D(const PerspectiveView& view, std::int32_t& x, std::int32_t& y) {
  const std::int64_t s = IntegerScale(view);
  const std::int64_t rx = ((std::int64_t{x} - view.Centre().x) * 16) / s;
  const std::int64_t ry = ((std::int64_t{y} - view.Centre().y) * 16) / s;
  const FixedMatrix4& m = view.ProjectionFixed(PerspectiveView::kScreenSpace);
  std::int32_t c[4];
  for (int row = 0; row < 4; ++row) {
    // The 16 is 1.0 in 28.4; shifting by 4 leaves the 8 fraction bits that the clipper and the w
    // division work with.
    c[row] = SaturateToInt32((rx * m.m[row][0] + ry * m.m[row][1] + 16 * std::int64_t{m.m[row][3]}) >> 4);
  }
  const ClipPointI p{c[0], c[1], c[2], c[3]};
  if (!view.Clipper().IsInsideInt(p)) return false;
  const std::int64_t w = p.w >> 8;
  if (w == 0) return false;  // only outside the planes; kept for safety of the division
  // x and y are written only after both rejections, so a false result leaves the caller's point
  // intact.
  x = SaturateToInt32(view.HalfWidth() + (((p.x / w) * view.ScaleX()) >> 8));
  y = SaturateToInt32(view.HalfHeight() + (((p.y / w) * view.ScaleY()) >> 8));
  return true;
}

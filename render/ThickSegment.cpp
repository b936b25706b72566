// The capsule polygon with which every road, route and arrow body is drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "engine/GeoMath.h"
#include "render/DrawingView.h"
#include "render/MapCanvas.h"
#include "render/FixedPoint.h"
#include "render/MapProjection.h"
#include "render/MapRenderer.h"

namespace {

// 128 directions of a full turn, each as round(64 sin) and round(64 cos); an even angle a in
// units of 1/256 turn addresses byte a, so (T[a], T[a + 1]) is the offset vector at angle a.
const std::array<std::int8_t, 256>& CircleTable() {
  static const std::array<std::int8_t, 256> table = [] {
    std::array<std::int8_t, 256> t{};
    for (int k = 0; k < 128; ++k) {
      const double phi = k * 2.0 * std::numbers::pi / 128.0;
      t[2 * k] = static_cast<std::int8_t>(std::lround(64.0 * std::sin(phi)));
      t[2 * k + 1] = static_cast<std::int8_t>(std::lround(64.0 * std::cos(phi)));
    }
    return t;
  }();
  return table;
}

ScreenPoint Offset(const ScreenPoint& p, int angle, std::int64_t radius) {
  const auto& t = CircleTable();
  const int a = angle & 0xFE;
  return ScreenPoint{SaturateToInt32(p.x + ((t[a] * radius) >> 6)), SaturateToInt32(p.y + ((t[a + 1] * radius) >> 6))};
}

// The normal of the direction from a first to a second end (24.8 differences) in 1/256 turn, left
// of the direction (A; the right one is A + 128), and the sense in which the round caps turn. The
// angle approximates the direction linearly by its tangent (16 at 45 degrees); coinciding ends
// give 64.
void Normal(std::int64_t dx, std::int64_t dy, int& a, int& turn) {
  const std::int64_t ady = std::llabs(dy);
  a = 0;
  turn = 1;
  if (dx == 0 && dy == 0) {
    a = 64;
    turn = 1;
  } else if (dx >= ady) {
    const int k = static_cast<int>(((ady << 12) / dx) >> 8);
    if (dy >= 0) {
      a = -2 * k;
      turn = -1;
    } else {
      a = 2 * k + 128;
      turn = 1;
    }
  } else {
    const int k = static_cast<int>(((dx << 12) / ady) >> 8);
    if (dy >= 0) {
      a = 2 * k + 64;
      turn = 1;
    } else {
      a = 64 - 2 * k;
      turn = -1;
    }
  }
}

// A map point in 24.8 pixels relative to the view centre.
ScreenPoint ViewRelative(const DrawingView& view, std::int32_t x, std::int32_t y) {
  return ScreenPoint{view.ToView24_8(std::int64_t{x} - view.centreX), view.ToView24_8(std::int64_t{y} - view.centreY)};
}

}  // namespace

int MapRenderer::DrawThickSegment(const DrawingView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                  std::int32_t y2, int width) {
  if (width <= 0 || view.view == nullptr) return 0;
  // The first end is the one further west in the view.
  if (((std::int64_t{x2} - view.centreX) * 64) < ((std::int64_t{x1} - view.centreX) * 64)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const ScreenPoint p1 = ViewRelative(view, x1, y1);
  const ScreenPoint p2 = ViewRelative(view, x2, y2);
  const std::int64_t dx = std::int64_t{p2.x} - p1.x;
  const std::int64_t dy = std::int64_t{p2.y} - p1.y;
  // Clamped so that a huge width cannot push offsets past the coordinate range.
  const std::int64_t r = std::min(width >> 1, 1 << 24);

  int a = 0;
  int turn = 1;
  Normal(dx, dy, a, turn);
  int b = a + 128;
  if (a < 0) a += 256;
  if (b >= 256) b -= 256;

  // Round caps: c points between the two normals at each end, spread over half a turn.
  int c = width >= 768 ? (width >> 8) - 2 : 0;
  int step = 64 / (c + 1);
  int n = 2 * c + 4;
  if (step < 1) {
    step = 1;
    c = 62;
    n = 128;
  }
  const int delta = 2 * step * turn;

  if (!pointsA_.EnsureCapacity(n)) return 0;
  ScreenPoint* pts = pointsA_.Data();
  pts[0] = Offset(p1, a, r);
  for (int j = 1; j <= c; ++j) pts[j] = Offset(p1, a + j * delta, r);
  pts[c + 1] = Offset(p1, b, r);
  pts[c + 2] = Offset(p2, b, r);
  for (int j = 1; j <= c; ++j) pts[c + 2 + j] = Offset(p2, b + j * delta, r);
  pts[2 * c + 3] = Offset(p2, a, r);

  int count = n;
  if (view.threeD) {
    // The clipped capsule may need up to twice its points: the buffer's real room is passed and
    // the buffer grown when the projection asks for more.
    int capacity = pointsA_.Capacity();
    if (!ProjectPolygon3D(*view.view, pointsA_.Data(), pointsA_.Data(), n, capacity)) {
      if (!pointsA_.EnsureCapacity(capacity)) return 0;
      capacity = pointsA_.Capacity();
      if (!ProjectPolygon3D(*view.view, pointsA_.Data(), pointsA_.Data(), n, capacity)) return 0;
    }
    count = capacity;
  } else {
    ProjectPolygon2D(*view.view, pointsA_.Data(), pointsA_.Data(), n);
  }
  return count > 2 ? count : 0;
}

void MapRenderer::DrawArrowHead(const DrawingView& view, MapCanvas& canvas, const MapListPoint& base,
                                const MapListPoint& apex, int size, int inset) {
  if (size <= 0 || view.view == nullptr || base == apex) return;
  // Ordered by x as the thick segment orders its ends, so both find the same angle.
  const bool swapped = ((std::int64_t{apex.x} - view.centreX) * 64) < ((std::int64_t{base.x} - view.centreX) * 64);
  ScreenPoint p1 = ViewRelative(view, swapped ? apex.x : base.x, swapped ? apex.y : base.y);
  ScreenPoint p2 = ViewRelative(view, swapped ? base.x : apex.x, swapped ? base.y : apex.y);
  const std::int64_t dx = std::int64_t{p2.x} - p1.x;
  const std::int64_t dy = std::int64_t{p2.y} - p1.y;
  if (inset > 0) {
    const float squared = static_cast<float>(((dx * dx) >> 8) + ((dy * dy) >> 8)) / 256.0f;
    const auto length = static_cast<std::int64_t>(FastSqrt(squared) * 256.0f);
    if (length > 0) {
      // Unit vector with 8 fraction bits; each end moves by half the inset.
      const std::int64_t ux = (dx << 8) / length, uy = (dy << 8) / length;
      const std::int64_t mx = (ux * inset) >> 1, my = (uy * inset) >> 1;
      p1 = ScreenPoint{SaturateToInt32(p1.x + mx), SaturateToInt32(p1.y + my)};
      p2 = ScreenPoint{SaturateToInt32(p2.x - mx), SaturateToInt32(p2.y - my)};
    }
  }
  int a = 0, turn = 1;
  Normal(dx, dy, a, turn);
  if (a < 0) a += 256;
  const ScreenPoint& b = swapped ? p2 : p1;
  const ScreenPoint& tip = swapped ? p1 : p2;
  // Half the base is size + 2 pixels: 64 x (size x 128 + 256) >> 5 in 24.8.
  const std::int64_t h = std::int64_t{size} * 128 + 256;
  const auto& t = CircleTable();
  const int k = a & 0xFE;
  const std::int64_t ox = (t[k] * h) >> 5, oy = (t[k + 1] * h) >> 5;
  if (!pointsA_.EnsureCapacity(6)) return;
  ScreenPoint* pts = pointsA_.Data();
  pts[0] = ScreenPoint{SaturateToInt32(b.x + ox), SaturateToInt32(b.y + oy)};
  pts[1] = ScreenPoint{SaturateToInt32(b.x - ox), SaturateToInt32(b.y - oy)};
  pts[2] = tip;
  int count = 3;
  if (view.threeD) {
    int capacity = 6;
    if (!ProjectPolygon3D(*view.view, pts, pts, 3, capacity)) return;
    count = capacity;
  } else {
    ProjectPolygon2D(*view.view, pts, pts, 3);
  }
  if (count > 2) canvas.FillPolygon(pts, count);
}

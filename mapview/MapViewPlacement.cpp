/*
 * Projects map points through a view geometry and turns the pixels into bitmap offsets, arrow
 * corners and dot positions. The shift functions subtract projected points in whole pixels and
 * take kMargin off last. Arrow and dot positions come out without that offset, so the caller has
 * to add it. Flat views go through Screen, tilted ones through TransformPoints, which may clip. No
 * state is kept between calls.
 */
#include "mapview/MapViewPlacement.h"

#include <cmath>

#include "mapview/MapViewGeometry.h"
#include "render/PerspectiveView.h"
#include "render/ViewGeometry.h"

namespace MapViewPlacement {

namespace {

FloatPoint Screen(const PerspectiveView& g, std::int32_t x, std::int32_t y) {
  // A float holds whole numbers exactly only up to 16777216; larger map coordinates are rounded
  // here.
  FloatPoint p{static_cast<float>(x), static_cast<float>(y)};
  ViewGeometry::MapToScreen(g, PerspectiveView::kMapSpace, p);
  return p;
}

// Truncates towards zero. Each point is cut before the subtraction, so 11.0 against 10.9 gives a
// shift of 1.
int Whole(float v) { return static_cast<int>(v); }

}  // namespace

void ShiftForCentres(const PerspectiveView& g, std::int32_t renderedX, std::int32_t renderedY,
                     std::int32_t wantedX, std::int32_t wantedY, int& outX, int& outY) {
  const FloatPoint a = Screen(g, renderedX, renderedY);
  const FloatPoint b = Screen(g, wantedX, wantedY);
  // With the rendered centre at pixel 200 and the wanted one at 230, the result is -40: the
  // picture moves 30 pixels left.
  outX = Whole(a.x) - Whole(b.x) - kMargin;
  outY = Whole(a.y) - Whole(b.y) - kMargin;
}

void ShiftHeadingUp(const PerspectiveView& g, std::int32_t vehicleX, std::int32_t vehicleY, int lookAheadY, int& outX,
                    int& outY) {
  const FloatPoint a = Screen(g, vehicleX, vehicleY);
  outX = g.HalfWidth() - Whole(a.x) - kMargin;
  outY = g.HalfHeight() + lookAheadY - Whole(a.y) - kMargin;
}

void ShiftNorthUp(const PerspectiveView& g, std::int32_t vehicleX, std::int32_t vehicleY, int course, int marginX,
                  int marginY, int& outX, int& outY) {
  std::int32_t px = 0;
  std::int32_t py = 0;
  OffsetAlongHeading(px, py, vehicleX, vehicleY, static_cast<int>(g.MapScale()), course, marginX, marginY);
  const FloatPoint a = Screen(g, px, py);
  outX = g.HalfWidth() - Whole(a.x) - kMargin;
  outY = g.HalfHeight() - Whole(a.y) - kMargin;
}

bool VehicleArrow(PerspectiveView& g, bool perspective, std::int32_t fixX, std::int32_t fixY,
                  std::int32_t settingsVehicleX, std::int32_t settingsVehicleY, int lastCourse, float xs[4],
                  float ys[4]) {
  if (perspective) {
    // A flat arrow on the ground, sized in map units so that the camera shrinks it with distance.
    const int k = g.CameraDistance() / 100;
    const float u = g.MapScale();
    const float tx = static_cast<float>(settingsVehicleX);
    const float ty = static_cast<float>(settingsVehicleY);
    const float fk = static_cast<float>(k);
    const float px[4] = {tx, tx + 5 * fk * u, tx, tx - 5 * fk * u};
    const float py[4] = {ty, ty - 11 * fk * u, ty - 8 * fk * u, ty - 11 * fk * u};
    for (int i = 0; i < 4; ++i) {
      xs[i] = px[i];
      ys[i] = py[i];
    }
    // Map y grows northwards, which mirrors the turn, hence the minus: the arrow points along the
    // map heading, not the course.
    RotatePoints(tx, ty, -g.Heading(), xs + 1, ys + 1, 3);
    FloatPoint in[4];
    FloatPoint out[8];
    for (int i = 0; i < 4; ++i) in[i] = FloatPoint{xs[i], ys[i]};
    // Goes in as the room in out and comes back as the number of points written.
    int capacity = 8;
    ViewGeometry::TransformPoints(g, PerspectiveView::kMapSpace, in, out, 4, capacity);
    // On false, xs and ys still hold map units and must not be drawn.
    if (capacity != 4) return false;  // partly clipped: the arrow is not drawn cut
    for (int i = 0; i < 4; ++i) {
      xs[i] = out[i].x;
      ys[i] = out[i].y;
    }
    return true;
  }
  const FloatPoint tip = Screen(g, fixX, fixY);
  int a = g.Heading() != 0 && g.Heading() != 360 ? lastCourse - g.Heading() : lastCourse;
  // Course 30 on heading 90 gives -60, which becomes 300.
  if (a < 0) a = a % 360 + 360;
  if (a > 360) a %= 360;
  const float dx[4] = {0, 8, 0, -8};
  const float dy[4] = {0, 20, 13, 20};
  for (int i = 0; i < 4; ++i) {
    xs[i] = tip.x + dx[i];
    ys[i] = tip.y + dy[i];
  }
  // The tip is left out so that it keeps its unrounded position.
  RotatePoints(tip.x, tip.y, a, xs + 1, ys + 1, 3);
  return true;
}

bool ProjectPoint(PerspectiveView& g, bool perspective, std::int32_t x, std::int32_t y, float& outX, float& outY) {
  if (!perspective) {
    const FloatPoint p = Screen(g, x, y);
    outX = p.x;
    outY = p.y;
    return true;
  }
  FloatPoint in[1] = {FloatPoint{static_cast<float>(x), static_cast<float>(y)}};
  FloatPoint out[2];
  int capacity = 2;
  ViewGeometry::TransformPoints(g, PerspectiveView::kMapSpace, in, out, 1, capacity);
  // outX and outY stay unwritten when the point is clipped.
  if (capacity < 1) return false;
  outX = out[0].x;
  outY = out[0].y;
  return true;
}

void UnprojectPoint(const PerspectiveView& g, float x, float y, float& outX, float& outY) {
  FloatPoint p{x, y};
  ViewGeometry::ScreenToMap(g, PerspectiveView::kMapSpace, p);
  outX = p.x;
  outY = p.y;
}

}  // namespace MapViewPlacement

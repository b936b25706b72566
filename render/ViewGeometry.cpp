/*
 * Maps float points between map space and view pixels. The flat pair are inverses working in place
 * on one point, while the 3D path transforms a list into the view's own buffer, clips it there and
 * only then writes pixels to the caller.
 */
#include "render/ViewGeometry.h"

#include "render/PerspectiveView.h"

namespace ViewGeometry {

void MapToScreen(const PerspectiveView& view, int space, FloatPoint& point) {
  view.Flat(space).TransformPoint(point.x, point.y);
  point.x += static_cast<float>(view.HalfWidth());
  point.y += static_cast<float>(view.HalfHeight());
}

void ScreenToMap(const PerspectiveView& view, int space, FloatPoint& point) {
  // Undoes MapToScreen in reverse order: the shift goes first because the inverse matrix expects
  // centre-relative points.
  point.x -= static_cast<float>(view.HalfWidth());
  point.y -= static_cast<float>(view.HalfHeight());
  view.InverseFlat(space).TransformPoint(point.x, point.y);
}

int TransformPoints(PerspectiveView& view, int space, const FloatPoint* in, FloatPoint* out, int n, int& capacity) {
  if (n <= 0) {
    capacity = 0;
    return 1;
  }
  // Clipping can add points, so room is demanded up front: 3 points with capacity 5 return 0 and
  // ask for 6.
  if (capacity < 2 * n) {
    capacity = 2 * n;
    return 0;
  }
  ClipPointF* points = view.FloatPoints(2 * n);
  // Returns 1 with no points, so a caller does not retry with a larger array.
  if (points == nullptr) {
    capacity = 0;
    return 1;
  }
  const Matrix4& matrix = view.Projection(space);
  for (int i = 0; i < n; ++i) {
    const float p[4] = {in[i].x, in[i].y, 0.0f, 1.0f};
    float r[4];
    matrix.TransformPoint(r, p);
    // Keeping w here delays the divide until after clipping, and the separate buffer lets in and
    // out be the same array.
    points[i] = ClipPointF{r[0], r[1], r[2], r[3]};
  }
  const int m = view.Clipper().ClipFloat(points, n, 2 * n);
  const float scaleX = static_cast<float>(view.ScaleX());
  const float scaleY = static_cast<float>(view.ScaleY());
  for (int i = 0; i < m; ++i) {
    ClipPointF& p = points[i];
    const float f = 1.0f / p.w;
    const float x = p.x * f;
    const float y = p.y * f;
    p.z = 1.0f;
    p.w = 1.0f;
    out[i].x = x * scaleX + static_cast<float>(view.HalfWidth());
    out[i].y = y * scaleY + static_cast<float>(view.HalfHeight());
  }
  capacity = m;
  return 1;
}

}  // namespace ViewGeometry

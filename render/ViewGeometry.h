// Single points and point lists through a PerspectiveView in float: the flat map's point mapping
// both ways, and the 3D projection of a point list with clipping.
#pragma once

#include "graphics/render/PolygonPoints.h"

class PerspectiveView;

namespace ViewGeometry {

// Through the flat matrix of the space, then moved by the half sizes to the view's pixels.
void MapToScreen(const PerspectiveView& view, int space, FloatPoint& point);
// The reverse: the half sizes taken off, then through the inverse flat matrix.
void ScreenToMap(const PerspectiveView& view, int space, FloatPoint& point);

// Projects n points (z 0, w 1) through the space's 3D matrix, clips them and maps what remains
// to pixels. Returns 0 when capacity is below 2n (capacity then holds 2n); otherwise 1, with the
// number of output points in capacity (0 when nothing remains). in and out may be the same array.
int TransformPoints(PerspectiveView& view, int space, const FloatPoint* in, FloatPoint* out, int n, int& capacity);

}  // namespace ViewGeometry

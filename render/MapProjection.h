// Map and view-relative coordinates to canvas pixels through the 8.8 fixed-point matrices of a
// PerspectiveView, with integer arithmetic only. View-relative coordinates are a map point minus
// the view centre divided by the map scale, in 26.6 (areas), 24.8 (segments, arrow heads) or 28.4
// (single points) fixed point; polygons leave in 24.8 screen coordinates, single points in whole
// pixels. Every product is formed in 64 bits.
#pragma once

#include <cstdint>

#include "render/ScreenPoint.h"

class PerspectiveView;

// 2D: 26.6 view-relative input (area rings) to 24.8 screen points.
void ProjectRing2D(const PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n);
// 2D: 24.8 view-relative input (thick segments, arrow heads) to 24.8 screen points.
void ProjectPolygon2D(const PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n);
// 3D: 24.8 view-relative input, clipped in clip space, to 24.8 screen points. When inOutCapacity
// (the room of out) is below 2n it is set to 2n and the answer is false: grow out and call again.
// Otherwise true with the number of output points in inOutCapacity (0 when nothing is left to
// draw, also when the clipping scratch cannot grow). in and out may be the same array.
bool ProjectPolygon3D(PerspectiveView& view, const ScreenPoint* in, ScreenPoint* out, int n, int& inOutCapacity);

// A map point to whole pixels in the flat view; always visible.
void ProjectPoint2D(const PerspectiveView& view, std::int32_t& x, std::int32_t& y);
// A map point to whole pixels in the tilted view; false (the point left unchanged) when it lies
// outside the clip planes.
bool ProjectPoint3D(const PerspectiveView& view, std::int32_t& x, std::int32_t& y);

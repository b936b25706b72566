// Scan conversion of the shapes the drawing calls make: rounded boxes (rectangles, rounded
// rectangles and ellipses), even-odd polygons and one-pixel lines. Every routine stops at the
// given bounds (right column and bottom row excluded), so huge coordinates cost nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/Types.h"

namespace ce::gdi {

using SpanFn = std::function<void(int y, int x1, int x2)>;  // x1..x2 inclusive

// A box with elliptic corners. Pixel x covers [x, x + 1): a pixel belongs to the shape when its
// centre does. rx = ry = 0 is a rectangle; half the box is an ellipse.
struct RoundShape {
  double left, top, right, bottom;
  double rx, ry;
  RoundShape Grown(double d) const;  // every side moved outwards by d, corners with them
};

bool RowExtent(const RoundShape& shape, int y, int* x1, int* x2);
void FillRoundShape(const RoundShape& shape, const RECT& bounds, const SpanFn& span);
// The pixels of `outer` that are not in `inner`.
void FillRing(const RoundShape& outer, const RoundShape& inner, const RECT& bounds,
              const SpanFn& span);
// The one-pixel boundary: pixels of the shape with a 4-neighbour outside it.
void OutlineRoundShape(const RoundShape& shape, const RECT& bounds, const SpanFn& span);

struct DPoint {
  double x, y;
};

// Even-odd fill of one closed ring. Pixel (x, y) is filled when the point (x, y) is inside; points
// on left and top edges are inside, on right and bottom edges outside.
void FillPolygon(const std::vector<DPoint>& ring, const RECT& bounds, const SpanFn& span);

// The pixels of the line from a to b in order; the end pixel only when includeLast. `visit` gets
// each pixel with its step number along the line.
void LinePixels(POINT a, POINT b, bool includeLast, const RECT& bounds,
                const std::function<void(int x, int y, long step)>& visit);
long LineSteps(POINT a, POINT b);  // pixels from a up to (not including) b

}  // namespace ce::gdi

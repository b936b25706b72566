// Single pixels, rectangles, rounded rectangles, ellipses, polygons and polylines.
//
// Coverage follows the calls' convention: a box (left, top, right, bottom) covers the columns
// left .. right - 1 and rows top .. bottom - 1 when the pen draws an outline, and one column and
// one row less without one. Pens of width 0 or 1 draw one-pixel outlines (dashed when asked);
// wider pens are centred on the outline and always solid.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Painter.h"
#include "platform/gdi/Raster.h"

namespace ce {

using namespace gdi;

namespace {

constexpr long kDashOn = 18;  // a dash, then a gap, in pixels along the outline
constexpr long kDashPeriod = 24;

// Steps 0 to 17 of a period are drawn and 18 to 23 are left out; step 24 begins the next dash.
bool DashVisible(long step) { return step % kDashPeriod < kDashOn; }

int PenWidth(const Pen& pen) { return std::max(pen.width, 1); }
bool Dashed(const Pen& pen) { return pen.style == PS_DASH && PenWidth(pen) == 1; }

// The returned function holds a reference to the painter, so it must not outlive it. The callers
// here pass it straight to a rasteriser and keep no copy.
SpanFn SpanTo(Painter& painter) {
  return [&painter](int y, int x1, int x2) { painter.Span(y, x1, x2); };
}

// A dashed outline of a closed convex shape: its boundary pixels walked around the centre.
void DashedOutline(Painter& painter, const RoundShape& shape) {
  // The outline arrives as horizontal runs, which do not follow the edge. Each pixel is therefore
  // stored with its angle around the centre and sorted by it, so that its index can serve as the
  // distance walked when the dashes are chosen.
  std::vector<std::pair<double, POINT>> pixels;
  const double cx = (shape.left + shape.right) / 2;
  const double cy = (shape.top + shape.bottom) / 2;
  OutlineRoundShape(shape, painter.Bounds(), [&](int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x) {
      pixels.emplace_back(std::atan2(y + 0.5 - cy, x + 0.5 - cx), POINT{x, y});
    }
  });
  std::sort(pixels.begin(), pixels.end(), [](const auto& a, const auto& b) {
    // Pixels at the same angle are ordered by x and then y, which keeps the dash pattern the same
    // from one drawing to the next.
    if (a.first != b.first) return a.first < b.first;
    return a.second.x != b.second.x ? a.second.x < b.second.x : a.second.y < b.second.y;
  });
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (DashVisible(static_cast<long>(i))) painter.Pixel(pixels[i].second.x, pixels[i].second.y);
  }
}

enum class Corners { Square, Rounded, Elliptic };

// Shared by Rectangle, RoundRect and Ellipse, which differ only in the corner radii they end up
// with. The interior is filled with the brush first and the pen's outline is laid over its edge.
BOOL DrawBox(HDC dcHandle, int leftIn, int topIn, int rightIn, int bottomIn, Corners corners,
             int cornerWidth, int cornerHeight) {
  // Wide enough that the extreme coordinates cannot overflow.
  double left = leftIn, top = topIn, right = rightIn, bottom = bottomIn;
  auto dc = FindDc(dcHandle);
  if (!dc) return FALSE;
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  // The corners are ordered before the box shrinks, so a box given backwards covers the same
  // pixels: without a pen, 20..10 becomes 10..20 and then 10..19, which is columns 10 to 18.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const bool outline = dc->pen && dc->pen->Draws();
  if (!outline) {
    --right;
    --bottom;
  }
  // An empty box draws nothing but counts as success. Without a pen, a box one column wide such as
  // 5..6 has shrunk to 5..5 and ends here.
  if (right <= left || bottom <= top) return TRUE;
  RoundShape shape{left, top, right, bottom, 0, 0};
  if (corners == Corners::Elliptic) {
    shape.rx = (right - left) / 2.0;
    shape.ry = (bottom - top) / 2.0;
  } else if (corners == Corners::Rounded && cornerWidth > 0 && cornerHeight > 0) {
    // The corner sizes are full widths and heights of the corner ellipse, so they are halved, and
    // no radius may pass the middle of the box: a corner width of 30 on a box 10 wide gives
    // min(15, 5) = 5.
    shape.rx = std::min(cornerWidth / 2.0, (right - left) / 2.0);
    shape.ry = std::min(cornerHeight / 2.0, (bottom - top) / 2.0);
  }
  const RECT bounds = painter.Bounds();
  if (dc->brush && !dc->brush->null) {
    painter.SetColour(dc->brush->colour);
    FillRoundShape(shape, bounds, SpanTo(painter));
  }
  if (outline) {
    const Pen& pen = *dc->pen;
    painter.SetColour(pen.colour);
    const int w = PenWidth(pen);
    if (w > 1) {
      // The outline pixel itself lies just inside the shape's edge, and the integer divisions
      // spread the rest of the width on both sides. Width 3 grows the outer edge by 1 and moves
      // the inner edge in by 2; width 4 uses 2 and 2. The two amounts add up to w.
      FillRing(shape.Grown(w / 2), shape.Grown(-(1 + (w - 1) / 2)), bounds, SpanTo(painter));
    } else if (Dashed(pen)) {
      DashedOutline(painter, shape);
    } else {
      OutlineRoundShape(shape, bounds, SpanTo(painter));
    }
  }
  return TRUE;
}

// Draws the segments p[0]-p[1], ..., and p[n-1]-p[0] when closed.
void Stroke(Painter& painter, const Pen& pen, const POINT* points, int count, bool closed) {
  painter.SetColour(pen.colour);
  const RECT bounds = painter.Bounds();
  const int segments = closed ? count : count - 1;
  const int w = PenWidth(pen);
  if (w == 1) {
    const bool dashed = Dashed(pen);
    long walked = 0;
    for (int i = 0; i < segments; ++i) {
      const POINT a = points[i];
      const POINT b = points[(i + 1) % count];
      // Each segment stops one pixel short of its end, where the next one starts.
      LinePixels(a, b, false, bounds, [&](int x, int y, long step) {
        if (!dashed || DashVisible(walked + step)) painter.Pixel(x, y);
      });
      // The dash pattern runs on across corners instead of restarting: after a segment of 20 steps
      // the next one begins at step 20, inside a gap, and shows its first pixel 4 steps later.
      walked += LineSteps(a, b);
    }
    return;
  }
  // Wide pens: a band of the pen's width around each segment, with round joins and ends.
  const double half = w / 2.0;
  for (int i = 0; i < segments; ++i) {
    const POINT a = points[i];
    const POINT b = points[(i + 1) % count];
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    // Two equal points have no direction, and dividing by their length would yield NaN corners.
    // The disc drawn for each point below still marks the spot.
    if (length == 0) continue;
    // A vector at right angles to the segment, half a pen width long. From (0, 0) to (10, 0) with
    // width 4 it is (0, 2), so the band reaches 2 to either side of the line.
    const double nx = -dy / length * half;
    const double ny = dx / length * half;
    const std::vector<DPoint> band = {{a.x + nx, a.y + ny},
                                      {b.x + nx, b.y + ny},
                                      {b.x - nx, b.y - ny},
                                      {a.x - nx, a.y - ny}};
    FillPolygon(band, bounds, SpanTo(painter));
  }
  for (int i = 0; i < count; ++i) {
    const double cx = points[i].x + 0.5;
    const double cy = points[i].y + 0.5;
    FillRoundShape(RoundShape{cx - half, cy - half, cx + half, cy + half, half, half}, bounds,
                   SpanTo(painter));
  }
}

}  // namespace

COLORREF SetPixel(HDC dcHandle, int x, int y, COLORREF colour) {
  auto dc = FindDc(dcHandle);
  if (!dc) return CLR_INVALID;
  Painter painter(*dc);
  if (!painter.Valid() || !painter.Contains(x, y)) return CLR_INVALID;
  const PixelFormat& format = painter.Target().Format();
  painter.SetColour(colour);
  painter.Pixel(x, y);
  // The colour after a trip through the bitmap's format, which can differ from the one asked for
  // when the format cannot hold it exactly.
  return format.Unpack(format.Pack(colour));
}

// Going through a Painter applies the same limits as drawing, so a pixel outside the drawable
// region gives CLR_INVALID. On a surface context it also holds the pixel lock during the read.
COLORREF GetPixel(HDC dcHandle, int x, int y) {
  auto dc = FindDc(dcHandle);
  if (!dc) return CLR_INVALID;
  Painter painter(*dc);
  if (!painter.Valid() || !painter.Contains(x, y)) return CLR_INVALID;
  const POINT o = painter.Origin();
  // Contains takes device context coordinates and adds the origin itself; the bitmap knows nothing
  // of the origin, so it is added here.
  return painter.Target().GetColour(x + o.x, y + o.y);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  return DrawBox(dc, left, top, right, bottom, Corners::Square, 0, 0);
}

// Uses the brush passed in, not the selected one, and no pen. A null brush or an empty rectangle
// draws nothing and still returns 1.
int FillRect(HDC dcHandle, const RECT* rect, HBRUSH brushHandle) {
  auto dc = FindDc(dcHandle);
  auto brush = Find<Brush>(brushHandle, ObjectKind::Brush);
  if (!dc || !rect || !brush) return 0;
  Painter painter(*dc);
  if (!painter.Valid()) return 0;
  if (brush->null) return 1;
  const RECT bounds = painter.Bounds();
  const int left = std::max<int>(rect->left, bounds.left);
  // The rectangle's right edge is exclusive and Span's is inclusive: 10..20 fills columns 10 to
  // 19. Cutting to the bounds first keeps a huge rectangle from looping over rows that cannot
  // show.
  const int right = std::min<int>(rect->right, bounds.right) - 1;
  painter.SetColour(brush->colour);
  for (int y = std::max<int>(rect->top, bounds.top); y < std::min<int>(rect->bottom, bounds.bottom); ++y) {
    if (left <= right) painter.Span(y, left, right);
  }
  return 1;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight) {
  return DrawBox(dc, left, top, right, bottom, Corners::Rounded, cornerWidth, cornerHeight);
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  return DrawBox(dc, left, top, right, bottom, Corners::Elliptic, 0, 0);
}

// Two points are enough: the fill then has no area, but the closed stroke still runs there and
// back.
BOOL Polygon(HDC dcHandle, const POINT* points, int count) {
  auto dc = FindDc(dcHandle);
  if (!dc || !points || count < 2) return FALSE;
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  if (dc->brush && !dc->brush->null) {
    std::vector<DPoint> ring;
    ring.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ring.push_back({double(points[i].x), double(points[i].y)});
    painter.SetColour(dc->brush->colour);
    FillPolygon(ring, painter.Bounds(), SpanTo(painter));
  }
  if (dc->pen && dc->pen->Draws()) Stroke(painter, *dc->pen, points, count, true);
  return TRUE;
}

// Never fills, and strokes count - 1 segments. With a one-pixel pen the very last point stays
// unpainted, since no segment starts there; a wide pen puts a round end on it.
BOOL Polyline(HDC dcHandle, const POINT* points, int count) {
  auto dc = FindDc(dcHandle);
  if (!dc || !points || count < 2) return FALSE;
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  if (dc->pen && dc->pen->Draws()) Stroke(painter, *dc->pen, points, count, false);
  return TRUE;
}

}  // namespace ce

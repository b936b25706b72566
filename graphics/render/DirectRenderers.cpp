/*
 * Draws points, lines, rectangles, discs, polygons and text for four pixel formats and creates the
 * renderer that suits a surface. Points, lines, rectangles, discs and polygons need the pixel
 * memory, so they fail outside Begin and End. Drawing first realises the tools, which refreshes
 * the packed pixels and the mode copies, and only then looks at the modes. The colour's alpha then
 * selects packed writing or blending, except for discs. A tool that draws nothing, or a shape
 * wholly outside the clip, still counts as success.
 */
#include "graphics/render/DirectRenderers.h"

#include <algorithm>
#include <new>
#include <utility>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/raster/PolygonFill.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/surface/Surface.h"

template <class Fmt>
bool DirectRendererOf<Fmt>::RealiseTools() {
  // Only the brush decides the result, since it needs memory for its row.
  PixelKernels<Fmt>::RealisePen(*this);
  return PixelKernels<Fmt>::RealiseBrush(*this);
}

template <class Fmt>
void DirectRendererOf<Fmt>::PaintRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                                        const std::uint8_t* pixel, const Color4& colour) {
  // Callers pass a start beyond the end when nothing lies between two bands, for example rows 6..5
  // when the top band ends at 5 and the bottom one starts at 6.
  if (x1 > x2 || y1 > y2) return;
  if (colour.alpha == 255) {
    PixelKernels<Fmt>::FillRect(*this, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                                static_cast<int>(y2), pixel);
    return;
  }
  // Each pixel of the region is blended once. Regions of one shape must therefore not overlap, or
  // the shared pixels would take the colour twice.
  for (std::int64_t y = y1; y <= y2; ++y) {
    for (std::int64_t x = x1; x <= x2; ++x) {
      PixelKernels<Fmt>::BlendPixel(*this, static_cast<int>(x), static_cast<int>(y), colour);
    }
  }
}

template <class Fmt>
bool DirectRendererOf<Fmt>::SetPixel(int x, int y) {
  if (bits == nullptr) return false;
  // Only the pen is realised, so a brush row that cannot be had does not stop single pixels.
  PixelKernels<Fmt>::RealisePen(*this);
  if (penMode == Pen::kNone) return true;
  if (pen.colour.alpha == 255) {
    PixelKernels<Fmt>::SetPixelOpaque(*this, x, y, penPixel);
  } else {
    PixelKernels<Fmt>::SetPixelBlended(*this, x, y, pen.colour);
  }
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::GetPixel(int x, int y, Color4* colour) {
  if (bits == nullptr || colour == nullptr) return false;
  // A position outside the surface would read outside its memory.
  const Surface* surface = GetSurface();
  // The limits are those of the surface and not of the clip, so pixels outside the clip can be
  // read too.
  if (x < 0 || y < 0 || x >= surface->GetWidth() || y >= surface->GetHeight()) return false;
  *colour = PixelKernels<Fmt>::UnpackPixel(*this, x, y);
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawLine(int x1, int y1, int x2, int y2) {
  if (bits == nullptr) return false;
  // The brush is realised as well, so a line fails when the brush row cannot be had, even though
  // it uses only the pen.
  if (!RealiseTools()) return false;
  if (penMode == Pen::kNone) return true;
  if (pen.colour.alpha == 255) {
    PixelKernels<Fmt>::DrawLineOpaque(*this, x1, y1, x2, y2);
  } else {
    PixelKernels<Fmt>::DrawLineBlended(*this, x1, y1, x2, y2);
  }
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawRectangle(int left, int top, int right, int bottom) {
  if (bits == nullptr) return false;
  if (!RealiseTools()) return false;
  if (penMode == Pen::kNone && brushMode == Brush::kNone) return true;
  const std::int64_t w = pen.width;
  std::int64_t x1 = left, y1 = top, x2 = right, y2 = bottom;
  // Corners may come in any order; the band arithmetic below relies on x1 <= x2 and y1 <= y2.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const GfxRect& clip = *GetClip();
  const std::int64_t cl = std::max<std::int64_t>(x1, clip.left);
  const std::int64_t ct = std::max<std::int64_t>(y1, clip.top);
  const std::int64_t cr = std::min<std::int64_t>(x2, clip.right);
  const std::int64_t cb = std::min<std::int64_t>(y2, clip.bottom);
  if (cl > cr || ct > cb) return true;

  // The inside must be at least two pixels each way. With a pen width of 1, columns 0..3 have the
  // inside 1..2, while 0..2 count as all border.
  if (x2 - x1 > 2 * w && y2 - y1 > 2 * w) {
    // The visible part of each border band. Each band is also kept inside the clamped rectangle:
    // a band that the clip cuts across must not reach beyond the clip (or the surface).
    const std::int64_t t = std::max<std::int64_t>(0, y1 + w - ct);
    // Counts the columns of the left band that the clip leaves. With x1 0 and width 3, a clip from
    // 1 leaves 2 columns, 1..2, and a clip from 5 gives -2, raised to 0.
    const std::int64_t l = std::max<std::int64_t>(0, x1 + w - cl);
    const std::int64_t r = std::max<std::int64_t>(0, cr - x2 + w);
    const std::int64_t b = std::max<std::int64_t>(0, cb - y2 + w);
    // A band of size 0 ends just before the visible area, at ct - 1, or starts just after it, at
    // cb + 1. The sides and the inside then reach the clip edge without a special case.
    const std::int64_t topEnd = std::min(ct + t - 1, cb);
    const std::int64_t bottomStart = std::max(cb - b + 1, ct);
    const std::int64_t leftEnd = std::min(cl + l - 1, cr);
    const std::int64_t rightStart = std::max(cr - r + 1, cl);
    if (penMode != Pen::kNone) {
      // The top and bottom bands take the corners and the sides run only between them, so a
      // blended pen covers no pixel twice.
      if (t > 0) PaintRegion(cl, ct, cr, topEnd, penPixel, pen.colour);
      if (l > 0) PaintRegion(cl, topEnd + 1, leftEnd, bottomStart - 1, penPixel, pen.colour);
      if (r > 0) PaintRegion(rightStart, topEnd + 1, cr, bottomStart - 1, penPixel, pen.colour);
      if (b > 0) PaintRegion(cl, bottomStart, cr, cb, penPixel, pen.colour);
    }
    if (brushMode != Brush::kNone) {
      // The inside begins after the bands whether or not the pen painted them, so with a pen width
      // above 0 the margin stays untouched when there is no pen.
      PaintRegion(leftEnd + 1, topEnd + 1, rightStart - 1, bottomStart - 1, brushPixel, brush.colour);
    }
  } else if (penMode != Pen::kNone) {
    // All border.
    PaintRegion(cl, ct, cr, cb, penPixel, pen.colour);
  } else if (w == 0) {
    // A one-pixel-thin rectangle without a pen has no border at all: the brush fills it.
    PaintRegion(cl, ct, cr, cb, brushPixel, brush.colour);
  }
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawRoundRect(int, int, int, int, int, int) {
  // The tools are still realised, so the packed colours are up to date although nothing is drawn.
  RealiseTools();
  return false;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawCircle(int centreX, int centreY, std::uint16_t radius) {
  if (bits == nullptr) return false;
  if (!RealiseTools()) return false;
  // Radius 0 draws nothing, not even the centre pixel.
  if (radius == 0 || brushMode == Brush::kNone) return true;
  // Rows cy + y and cy - y and columns cx + y and cx - y, each x pixels to either side of the
  // centre, for the octant steps below; each line is clipped as a whole, which paints the same
  // pixels as testing each one.
  const GfxRect& clip = *GetClip();
  // A line wholly outside the clip ends up with its start beyond its end and is dropped. The rows
  // and columns cross each other, which does no harm because the fill is opaque.
  auto paint = [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    x1 = std::max<std::int64_t>(x1, clip.left);
    y1 = std::max<std::int64_t>(y1, clip.top);
    x2 = std::min<std::int64_t>(x2, clip.right);
    y2 = std::min<std::int64_t>(y2, clip.bottom);
    if (x1 <= x2 && y1 <= y2) {
      PixelKernels<Fmt>::FillRect(*this, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                                  static_cast<int>(y2), brushPixel);
    }
  };
  const std::int64_t cx = centreX, cy = centreY;
  // Walks one octant with integers only, using e to decide when x shrinks. For radius 3 the steps
  // (x, y) are (3, 0), (3, 1) and (2, 2): e becomes 1, then 4, which reaches the radius and drops
  // by 7 to -3, then 2, and y passes x.
  std::int64_t x = radius, y = 0, e = 0;
  while (x >= y) {
    paint(cx - x, cy + y, cx + x, cy + y);
    // The rows reach only as far up and down as y, so these columns fill the caps above and below
    // them.
    paint(cx + y, cy - x, cx + y, cy + x);
    paint(cx - x, cy - y, cx + x, cy - y);
    paint(cx - y, cy - x, cx - y, cy + x);
    e += 2 * y + 1;
    if (e >= radius) {
      e -= 2 * x + 1;
      --x;
    }
    ++y;
  }
  return true;
}

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawEllipse(int, int, int, int) {
  RealiseTools();
  return false;
}

// The polygon operations share one pattern: opaque fill for alpha 255, blended fill otherwise,
// nothing without a brush (the pen is never used for polygons).
#define VELOMAR_DIRECT_POLYGON(Operation, PointType, Kind)                                         \
  template <class Fmt>                                                                             \
  bool DirectRendererOf<Fmt>::Operation(const PointType* points, unsigned count) {                 \
    if (bits == nullptr) return false;                                                             \
    if (!RealiseTools()) return false;                                                             \
    if (brushMode == Brush::kNone) return true;                                                    \
    PolygonScratch* scratch = GetPolygonScratch();                                                 \
    if (scratch == nullptr) return false;                                                          \
    return brush.colour.alpha == 255 ? PolygonFill<Fmt>::FillPolygon##Kind(*scratch, points, count) \
                                     : PolygonFill<Fmt>::BlendPolygon##Kind(*scratch, points, count); \
  }
// Each line ties a method to its point type and to the matching pair of fill functions. The
// scratch storage is bound to this renderer, so the fill needs no other reference to the target.
VELOMAR_DIRECT_POLYGON(DrawPolygonFixedRings, Fixed8Point, FixedRings)
VELOMAR_DIRECT_POLYGON(DrawPolygonFloat, FloatPoint, Float)
VELOMAR_DIRECT_POLYGON(DrawPolygonIntRings, Point, IntRings)
VELOMAR_DIRECT_POLYGON(DrawPolygonFixed, Fixed8Point, Fixed)
VELOMAR_DIRECT_POLYGON(DrawPolygonFloatCentred, FloatPoint, FloatCentred)
VELOMAR_DIRECT_POLYGON(DrawPolygonInt, Point, Int)
#undef VELOMAR_DIRECT_POLYGON

template <class Fmt>
bool DirectRendererOf<Fmt>::DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle) {
  // The pixel memory is not tested here; the font receives this renderer and does the drawing.
  if (text == nullptr || GetSurface() == nullptr) return false;
  if (!RealiseTools()) return false;
  // Cleared before the null test, so the flag is also reset when no font is selected.
  font_.dirty = false;
  if (font_.font == nullptr) return false;
  return font_.font->DrawText(this, text, layout, alignment, angle);
}

template <class Fmt>
bool DirectRendererOf<Fmt>::MeasureText(const char* text, int alignment, int* width, int* height,
                                        std::int16_t angle) {
  if (text == nullptr || GetSurface() == nullptr) return false;
  // Measuring realises the tools too, so it fails like drawing when the brush row cannot be had.
  if (!RealiseTools()) return false;
  font_.dirty = false;
  if (font_.font == nullptr) return false;
  return font_.font->MeasureText(this, text, alignment, width, height, angle);
}

// These match the extern template declarations in the header, which keep other files from
// instantiating the classes themselves.
template class DirectRendererOf<Pixel444>;
template class DirectRendererOf<Pixel565>;
template class DirectRendererOf<Pixel24>;
template class DirectRendererOf<Pixel32>;

namespace {
// A constructor cannot report failure, so completeness is checked afterwards and a renderer
// without polygon storage is deleted. One whose surface had a zero stride counts as complete and
// is returned, but its drawing then fails.
template <class T>
Renderer* MakeDirect(Surface* surface) {
  T* renderer = new (std::nothrow) T(surface);
  if (renderer != nullptr && !renderer->IsComplete()) {
    delete renderer;
    return nullptr;
  }
  return renderer;
}
}  // namespace

Renderer* CreateDirectRenderer(Surface* surface) {
  if (surface == nullptr || (surface->GetCapabilities() & Surface::kCapDirectPixels) == 0) return nullptr;
  switch (surface->GetFormat()) {
    case PixelFormats::kRgb444:
      return MakeDirect<DirectRenderer444>(surface);
    case PixelFormats::kRgb565:
      return MakeDirect<DirectRenderer565>(surface);
    case PixelFormats::kRgb24:
      return MakeDirect<DirectRenderer24>(surface);
    case PixelFormats::kRgb32:
      return MakeDirect<DirectRenderer32>(surface);
    // 8-bit grey ends here: it can be the source of a blit or a mask, but has no direct renderer
    // of its own.
    default:
      return nullptr;
  }
}

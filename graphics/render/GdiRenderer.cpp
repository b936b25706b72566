/*
 * Draws on a surface's bitmap through GDI calls on a memory device context. The first Begin
 * creates the context and selects the bitmap into it; the End that balances it gives the bitmap
 * back and deletes the context, while nested pairs only count. Line, shape and text methods first
 * turn the dirty tools they need into GDI objects selected in the context, then draw. The polygon
 * variants convert their points into one shared buffer that is kept between calls. Without an open
 * context drawing returns false, but SetClip still stores the rectangle for the next Begin to
 * apply.
 */
#include "graphics/render/GdiRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "graphics/font/GraphicsLib_SystemFont.h"
#include "graphics/raster/RingCoord.h"
#include "graphics/surface/Surface.h"
#include "platform/Gdi.h"

namespace {

ce::COLORREF ColourRef(const Color4& c) { return ce::RGB(c.red, c.green, c.blue); }

// Converting a NaN or an out-of-range float to int is undefined, so those cases are answered
// first. NaN gives 0 and must be tested by itself, since it fails both comparisons. 2147483520 is
// the largest float below 2^31; from there up the result is the largest int.
int TruncateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

GdiRenderer::GdiRenderer(Surface* surface) : surface_(surface) {
  if (surface_ == nullptr) return;
  bitmap_ = surface_->GetBitmapHandle();
  // During construction this runs the SetClip of this class. No context exists yet, so the call
  // stores the whole surface as the clip and returns false, which is expected here.
  SetClip(0, 0, surface_->GetWidth() - 1, surface_->GetHeight() - 1);
}

GdiRenderer::~GdiRenderer() {
  // Closing properly gives the surface's bitmap back and deletes the pen and brush objects.
  if (dc_ != nullptr) Close();
}

bool GdiRenderer::Begin() {
  // A surplus End leaves the count negative; resetting it makes this call count as the first one
  // and open a context.
  if (beginCount_ < 0 && dc_ == nullptr) beginCount_ = 0;
  if (beginCount_++ == 0) {
    dc_ = ce::CreateCompatibleDC(nullptr);
    if (dc_ != nullptr) previousBitmap_ = ce::SelectObject(dc_, bitmap_);
  }
  // A new context carries no clip region, so the stored clip is selected into it. This also makes
  // Begin return false when there is no context.
  return SetClip(clip_.left, clip_.top, clip_.right, clip_.bottom);
}

// Needs an open context. GDI will not delete a pen or brush that is still selected, so a stock
// object takes its place first. The surface's bitmap is only swapped out, because it belongs to
// the surface.
void GdiRenderer::Close() {
  if (previousBitmap_ != nullptr) ce::SelectObject(dc_, previousBitmap_);
  previousBitmap_ = nullptr;
  ce::HGDIOBJ brush = ce::SelectObject(dc_, ce::GetStockObject(ce::WHITE_BRUSH));
  if (brush != nullptr) ce::DeleteObject(brush);
  ce::HGDIOBJ pen = ce::SelectObject(dc_, ce::GetStockObject(ce::BLACK_PEN));
  if (pen != nullptr) ce::DeleteObject(pen);
  ce::DeleteDC(dc_);
  dc_ = nullptr;
}

void GdiRenderer::End() {
  if (--beginCount_ == 0 && dc_ != nullptr) Close();
  // The realised objects are gone once the context closes, so the flags make the first drawing
  // after the next Begin build and select them again.
  pen.dirty = true;
  brush.dirty = true;
  font_.dirty = true;
}

bool GdiRenderer::SetClip(int left, int top, int right, int bottom) {
  if (!Renderer::SetClip(left, top, right, bottom)) return false;
  if (dc_ == nullptr) return false;
  // An empty clip must stay empty: GDI would turn reversed corners around.
  const bool empty = clip_.right < clip_.left || clip_.bottom < clip_.top;
  // The clip includes its right and bottom edges but a GDI region does not, hence the + 1: a clip
  // from 0 to 99 needs a region from 0 to 100.
  ce::HRGN region = empty ? ce::CreateRectRgn(0, 0, 0, 0)
                          : ce::CreateRectRgn(clip_.left, clip_.top, clip_.right + 1, clip_.bottom + 1);
  if (region == nullptr) return false;
  const int result = ce::SelectClipRgn(dc_, region);
  // SelectClipRgn works on a copy, so the region is deleted whether or not the selection
  // succeeded.
  ce::DeleteObject(region);
  return result != ce::RGN_ERROR;
}

bool GdiRenderer::PenDrawsOutline() const {
  return pen.style != Pen::kNone && pen.colour.alpha != 0 && pen.width != 0;
}

// When the pen cannot be created, the old one stays selected and the flag stays set, so the next
// drawing call tries again.
void GdiRenderer::RealisePen() {
  if (!pen.dirty || dc_ == nullptr) return;
  const int style = !PenDrawsOutline() ? ce::PS_NULL : (pen.style == Pen::kDashed ? ce::PS_DASH : ce::PS_SOLID);
  ce::HPEN created = ce::CreatePen(style, pen.width, ColourRef(pen.colour));
  if (created == nullptr) return;
  ce::HGDIOBJ old = ce::SelectObject(dc_, created);
  // The replaced pen is one made here earlier or, the first time, the context's stock pen, on
  // which DeleteObject has no effect.
  if (old != nullptr) ce::DeleteObject(old);
  pen.dirty = false;
}

void GdiRenderer::RealiseBrush() {
  if (!brush.dirty || dc_ == nullptr) return;
  // The stock null brush leaves interiors unpainted, so a shape can be drawn as an outline alone.
  ce::HGDIOBJ created = brush.colour.alpha != 0 && brush.style != Brush::kNone
                            ? reinterpret_cast<ce::HGDIOBJ>(ce::CreateSolidBrush(ColourRef(brush.colour)))
                            : ce::GetStockObject(ce::NULL_BRUSH);
  if (created == nullptr) return;
  ce::HGDIOBJ old = ce::SelectObject(dc_, created);
  if (old != nullptr) ce::DeleteObject(old);
  brush.dirty = false;
}

void GdiRenderer::RealiseFont() {
  if (dc_ == nullptr) return;
  // Text takes its colour from the pen. It is set before the font's dirty test because the pen may
  // change while the font stays the same.
  ce::SetTextColor(dc_, ColourRef(pen.colour));
  if (!font_.dirty || font_.font == nullptr || font_.font->IsBitmapFont() != 0) return;
  const auto* systemFont = dynamic_cast<const GraphicsLib_SystemFont*>(font_.font);
  if (systemFont == nullptr) return;
  ce::SetBkMode(dc_, ce::TRANSPARENT);
  // The font keeps its handle; the one it replaces is not deleted.
  ce::SelectObject(dc_, systemFont->GetHandle());
  font_.dirty = false;
}

bool GdiRenderer::SetPixel(int x, int y) {
  if (dc_ == nullptr) return false;
  RealisePen();
  if (pen.colour.alpha == 0) return true;  // alpha 0 draws nothing in any renderer
  // GDI reports a position outside the clip region as CLR_INVALID, so such a pixel gives false.
  return ce::SetPixel(dc_, x, y, ColourRef(pen.colour)) != ce::CLR_INVALID;
}

bool GdiRenderer::GetPixel(int x, int y, Color4* colour) {
  if (dc_ == nullptr || colour == nullptr) return false;
  // A COLORREF holds no alpha, so a pixel read back is reported as opaque.
  const ce::COLORREF c = ce::GetPixel(dc_, x, y);
  if (c == ce::CLR_INVALID) return false;
  *colour = Color4{ce::GetRValue(c), ce::GetGValue(c), ce::GetBValue(c), 255};
  return true;
}

bool GdiRenderer::DrawLine(int x1, int y1, int x2, int y2) {
  if (dc_ == nullptr) return false;
  RealisePen();
  const ce::POINT line[2] = {{x1, y1}, {x2, y2}};
  return ce::Polyline(dc_, line, 2) != 0;
}

// GDI leaves out the right column and the bottom row, and one more of each without an outline.
bool GdiRenderer::DrawRectangle(int left, int top, int right, int bottom) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  // The edges passed in are inclusive. For right = 9, GDI is given 10 with an outline and 11
  // without one, and column 9 is the last one painted in both cases.
  const int k = PenDrawsOutline() ? 1 : 2;
  return ce::Rectangle(dc_, left, top, right + k, bottom + k) != 0;
}

bool GdiRenderer::DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  const int k = PenDrawsOutline() ? 1 : 2;
  return ce::RoundRect(dc_, left, top, right + k, bottom + k, cornerWidth, cornerHeight) != 0;
}

bool GdiRenderer::DrawCircle(int centreX, int centreY, std::uint16_t radius) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  // The radius is promoted to int, so the subtraction can go below zero: centre 2 with radius 5
  // gives a left edge of -3.
  return ce::Ellipse(dc_, centreX - radius, centreY - radius, centreX + radius, centreY + radius) != 0;
}

bool GdiRenderer::DrawEllipse(int left, int top, int right, int bottom) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  return ce::Ellipse(dc_, left, top, right, bottom) != 0;
}

// The limit keeps the later cast of the count to int in range. Old contents are not preserved, so
// callers refill the buffer from index 0. The capacity is zeroed before allocating, so a failure
// leaves an empty buffer with a matching capacity.
bool GdiRenderer::ReservePoints(unsigned count) {
  if (count > static_cast<unsigned>(INT32_MAX)) return false;
  if (points_ && pointCapacity_ >= count) return true;
  points_.reset();
  pointCapacity_ = 0;
  points_.reset(new (std::nothrow) ce::POINT[count == 0 ? 1 : count]);
  if (!points_) return false;
  pointCapacity_ = count;
  return true;
}

// Needs an open context and a buffer already filled with count points. Polygon joins the last
// point to the first by itself.
bool GdiRenderer::DrawPoints(int count) { return ce::Polygon(dc_, points_.get(), count) != 0; }

bool GdiRenderer::DrawPolygonInt(const Point* points, unsigned count) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  if (!ReservePoints(count)) return false;
  for (unsigned i = 0; i < count; ++i) points_[i] = ce::POINT{points[i].x, points[i].y};
  return DrawPoints(static_cast<int>(count));
}

bool GdiRenderer::DrawPolygonIntRings(const Point* points, unsigned count) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  if (!ReservePoints(count)) return false;
  unsigned n = 0;
  // The flagged point belongs to the ring, so n is advanced before the loop ends: a flag on index
  // 2 gives three points. With no flag, the whole list is one ring.
  while (n < count) {
    points_[n] = ce::POINT{RingCoord::Decode(points[n].x), RingCoord::Decode(points[n].y)};
    if (RingCoord::IsFlagged(points[n++].y)) break;  // the first ring only
  }
  return DrawPoints(static_cast<int>(n));
}

bool GdiRenderer::DrawPolygonFixed(const Fixed8Point* points, unsigned count) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  if (!ReservePoints(count)) return false;
  // The shift drops 8 fraction bits and rounds down: raw 640 (2.5) becomes 2 and raw -128 (-0.5)
  // becomes -1. DrawPolygonFloat rounds toward zero instead, so there -0.5 becomes 0.
  for (unsigned i = 0; i < count; ++i) points_[i] = ce::POINT{points[i].x.Raw() >> 8, points[i].y.Raw() >> 8};
  return DrawPoints(static_cast<int>(count));
}

bool GdiRenderer::DrawPolygonFixedRings(const Fixed8Point* points, unsigned count) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  if (!ReservePoints(count)) return false;
  unsigned n = 0;
  while (n < count) {
    // The ring encoding applies to the raw word, so it is decoded before the fraction bits are
    // shifted out.
    points_[n] = ce::POINT{RingCoord::Decode(points[n].x.Raw()) >> 8, RingCoord::Decode(points[n].y.Raw()) >> 8};
    if (RingCoord::IsFlagged(points[n++].y.Raw())) break;
  }
  return DrawPoints(static_cast<int>(n));
}

bool GdiRenderer::DrawPolygonFloat(const FloatPoint* points, unsigned count) {
  if (dc_ == nullptr) return false;
  RealiseBrush();
  RealisePen();
  if (!ReservePoints(count)) return false;
  for (unsigned i = 0; i < count; ++i) points_[i] = ce::POINT{TruncateToInt(points[i].x), TruncateToInt(points[i].y)};
  return DrawPoints(static_cast<int>(count));
}

bool GdiRenderer::DrawPolygonFloatCentred(const FloatPoint* points, unsigned count) {
  return DrawPolygonFloat(points, count);
}

bool GdiRenderer::DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle) {
  if (dc_ == nullptr || text == nullptr) return false;
  RealisePen();
  RealiseBrush();
  RealiseFont();
  if (font_.font == nullptr) return false;
  // The font does the drawing and receives this renderer as its target, so the tools must be
  // realised before the call.
  return font_.font->DrawText(this, text, layout, alignment, angle);
}

bool GdiRenderer::MeasureText(const char* text, int alignment, int* width, int* height, std::int16_t angle) {
  if (dc_ == nullptr || text == nullptr) return false;
  RealisePen();
  RealiseBrush();
  RealiseFont();
  if (font_.font == nullptr) return false;
  return font_.font->MeasureText(this, text, alignment, width, height, angle);
}

template <class F>
bool GdiRenderer::WithSourceDc(Surface* source, F blit) {
  ce::HDC sourceDc = ce::CreateCompatibleDC(nullptr);
  if (sourceDc == nullptr) return false;
  ce::HGDIOBJ old = ce::SelectObject(sourceDc, source->GetBitmapHandle());
  const bool result = blit(sourceDc);
  // The source's bitmap is taken out before the context is deleted, which leaves it free to be
  // selected elsewhere.
  if (old != nullptr) ce::SelectObject(sourceDc, old);
  ce::DeleteDC(sourceDc);
  return result;
}

bool GdiRenderer::Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY) {
  if (dc_ == nullptr || source == nullptr || (source->GetCapabilities() & Surface::kCapBitmapHandle) == 0) {
    return false;
  }
  return WithSourceDc(source, [&](ce::HDC sourceDc) {
    return ce::BitBlt(dc_, x, y, width, height, sourceDc, sourceX, sourceY, ce::SRCCOPY) != 0;
  });
}

bool GdiRenderer::TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                                  const Color4* key) {
  if (dc_ == nullptr || source == nullptr || key == nullptr) return false;
  return ce::TransparentImage(dc_, x, y, width, height, source->GetBitmapHandle(), sourceX, sourceY, width, height,
                              ColourRef(*key)) != 0;
}

bool GdiRenderer::MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                           Surface* mask) {
  if (dc_ == nullptr || source == nullptr || mask == nullptr || mask->GetFormat() != PixelFormats::kMask1) {
    return false;
  }
  return WithSourceDc(source, [&](ce::HDC sourceDc) {
    // The mask is read from its own origin, whatever the source offset: with sourceX = 20, source
    // column 20 is governed by mask column 0.
    return ce::MaskBlt(dc_, x, y, width, height, sourceDc, sourceX, sourceY, mask->GetBitmapHandle(), 0, 0,
                       ce::SRCCOPY) != 0;
  });
}

// Draws the whole ellipse through a clip region that lets only the wanted part appear. A sweep of
// up to half a turn is clipped to the rectangle around it; a larger one is clipped to everything
// except the rectangle around the remaining sweep. The caller's clip is saved first, combined with
// either region and restored at the end.
bool GdiRenderer::DrawArc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY,
                          int) {
  if (dc_ == nullptr) return false;
  RealisePen();
  RealiseBrush();
  ce::HRGN saved = ce::CreateRectRgn(0, 0, 0, 0);
  if (saved == nullptr) return false;
  ce::GetClipRgn(dc_, saved);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  const int rx = (right - left) / 2, ry = (bottom - top) / 2;
  // Screen y grows downward, so it is subtracted from the centre to make angles grow
  // counter-clockwise, with 0 pointing right.
  double a1 = static_cast<float>(std::atan2(static_cast<double>(cy - startY), static_cast<double>(startX - cx)));
  double a2 = static_cast<float>(std::atan2(static_cast<double>(cy - endY), static_cast<double>(endX - cx)));
  const int sx = cx + static_cast<int>(rx * std::cos(a1)), sy = cy - static_cast<int>(ry * std::sin(a1));
  const int ex = cx + static_cast<int>(rx * std::cos(a2)), ey = cy - static_cast<int>(ry * std::sin(a2));
  ce::RECT wedge{std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
  constexpr double kPi = 3.14159265358979323846;
  if (a2 < a1) a2 += 2 * kPi;
  const bool large = a2 - a1 > kPi;
  if (large) {
    // From here the angles describe the part left out. Start at the top and end at the right give
    // 0.5 pi to 2 pi, a 270 degree sweep; swapped, they become 2 pi to 2.5 pi, the missing
    // quarter. This is why the table of sides runs past a full turn.
    std::swap(a1, a2);
    if (a2 < a1) a2 += 2 * kPi;
  }
  // Widen the wedge to the box on every side whose direction the sweep passes.
  const struct {
    double theta;
    int side;  // 0 left, 1 top, 2 right, 3 bottom
  } sides[] = {{kPi * -0.5, 3}, {0.0, 2}, {kPi * 0.5, 1}, {kPi, 0}, {kPi * 1.5, 3}, {kPi * 2.0, 2}, {kPi * 2.5, 1}};
  for (const auto& s : sides) {
    if (!(a1 < s.theta && a2 > s.theta)) continue;
    if (s.side == 0) wedge.left = left;
    if (s.side == 1) wedge.top = top;
    if (s.side == 2) wedge.right = right;
    if (s.side == 3) wedge.bottom = bottom;
  }
  if (wedge.left > wedge.right) std::swap(wedge.left, wedge.right);
  if (wedge.top > wedge.bottom) std::swap(wedge.top, wedge.bottom);
  ce::HRGN region = ce::CreateRectRgnIndirect(&wedge);
  ce::HRGN grown = nullptr;
  if (region != nullptr) {
    ce::CombineRgn(region, region, saved, ce::RGN_AND);
    if (!large) {
      ce::SelectClipRgn(dc_, region);
    } else {
      ce::RECT box{left, top, right, bottom};
      // The margin keeps the ellipse's outer edge inside the region, whose right and bottom edges
      // are exclusive.
      ce::InflateRect(&box, 10, 10);
      grown = ce::CreateRectRgnIndirect(&box);
      if (grown != nullptr) {
        ce::CombineRgn(grown, grown, region, ce::RGN_DIFF);
        ce::CombineRgn(grown, grown, saved, ce::RGN_AND);
        ce::SelectClipRgn(dc_, grown);
      }
    }
  }
  // GDI centres the stroke on the outline, so moving in by half the pen width keeps it within the
  // box: width 4 draws a 0 to 100 box as 2 to 98.
  const int h = pen.width / 2;
  // Nothing is drawn when a region could not be made.
  if (region != nullptr && (!large || grown != nullptr)) ce::Ellipse(dc_, left + h, top + h, right - h, bottom - h);
  ce::SelectClipRgn(dc_, saved);
  if (grown != nullptr) ce::DeleteObject(grown);
  if (region != nullptr) ce::DeleteObject(region);
  ce::DeleteObject(saved);
  return true;
}

Renderer* CreateGdiRenderer(Surface* surface) {
  // The renderer keeps the surface pointer and its bitmap handle, so the surface must outlive it.
  // The caller owns the returned object.
  if (surface == nullptr || (surface->GetCapabilities() & Surface::kCapBitmapHandle) == 0) return nullptr;
  return new (std::nothrow) GdiRenderer(surface);
}

/*
 * Passes the render engine's drawing calls on to one renderer. Point lists are first converted to
 * the renderer's point types, mostly in scratch vectors kept between calls. Pen, brush and font
 * are renderer state, so they are set before the drawing that uses them. The renderer is used
 * unchecked and must be given before drawing, clipping or measuring. The camera goes another way:
 * it is copied from the engine's view into the adapter's own geometry, to which view_ points.
 */
#include "mapview/MapCanvasAdapter.h"

#include <new>

#include "foundation/Colour.h"
#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/Surface.h"
#include "mapview/MapFontSource.h"
#include "render/PerspectiveView.h"

namespace {

Color4 ToColor4(const Colour& c) { return Color4{c.red, c.green, c.blue, c.alpha}; }

// Converts points of two 32-bit words into the scratch, word for word: a ring flag in bit 30 of y
// means the same in both forms.
template <typename Out, typename In, typename Make>
Out* Convert(std::vector<Out>& scratch, const In* points, int count, Make make) {
  // The scratch only grows: after 12 points a call with 5 rewrites the first 5 and leaves the size
  // at 12, so the count must travel with the pointer. The pointer holds only until the next
  // conversion into the same vector, which may move it.
  if (scratch.size() < static_cast<std::size_t>(count)) scratch.resize(count);
  for (int i = 0; i < count; ++i) scratch[i] = make(points[i]);
  return scratch.data();
}

template <typename In>
Fixed8Point ToFixed(const In& p) {
  // The words are taken as raw fixed-point values; scaling them as whole numbers would shift the
  // ring flag out of bit 30.
  return Fixed8Point{Fixed8::FromRaw(p.x), Fixed8::FromRaw(p.y)};
}
template <typename In>
Point ToInt(const In& p) {
  return Point{p.x, p.y};
}
FloatPoint ToFloat(const FloatPoint2& p) { return FloatPoint{p.x, p.y}; }

}  // namespace

MapCanvasAdapter::MapCanvasAdapter(MapFontSource* fonts) : fonts_(fonts), geometry_(new (std::nothrow) PerspectiveView) {
  // view_ is a plain pointer to what geometry_ owns, so the two must change together; both are
  // null when the allocation fails.
  view_ = geometry_.get();
}

MapCanvasAdapter::~MapCanvasAdapter() {
  if (renderer_ != nullptr) renderer_->Release();
  if (geometry_) geometry_->ReleaseBuffers();
}

void MapCanvasAdapter::SetRenderer(Renderer* renderer) {
  // Giving the same renderer again must not release it, since it stays in use. Null releases the
  // old one and leaves none.
  if (renderer_ != nullptr && renderer_ != renderer) renderer_->Release();
  renderer_ = renderer;
}

void MapCanvasAdapter::DrawLine(int x1, int y1, int x2, int y2) { renderer_->DrawLine(x1, y1, x2, y2); }

void MapCanvasAdapter::FillRect(int left, int top, int right, int bottom) {
  renderer_->DrawRectangle(left, top, right, bottom);
}

void MapCanvasAdapter::DrawCircle(int x, int y, int radius) {
  // The cast wraps outside 0 to 65535: a radius of -1 becomes 65535.
  renderer_->DrawCircle(x, y, static_cast<std::uint16_t>(radius));
}

void MapCanvasAdapter::DrawEllipse(const GfxRect& bounds) {
  renderer_->DrawEllipse(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void MapCanvasAdapter::DrawEllipseAt(int x, int y, int radiusX, int radiusY) {
  // The radii are 16-bit values.
  const int rx = static_cast<std::uint16_t>(radiusX);
  const int ry = static_cast<std::uint16_t>(radiusY);
  // Centre (100, 50) with radii 30 and 20 gives the bounds 70, 30, 130, 70.
  renderer_->DrawEllipse(x - rx, y - ry, x + rx, y + ry);
}

void MapCanvasAdapter::FillPolygon(const ScreenPoint* points, int count) {
  // A negative count must not reach Convert, where the cast to size_t would ask for a huge vector.
  if (count <= 0) return;
  renderer_->DrawPolygonFixed(Convert(fixed_, points, count, ToFixed<ScreenPoint>), static_cast<unsigned>(count));
}

void MapCanvasAdapter::FillPolygonFloat(const FloatPoint2* points, int count) {
  if (count <= 0) return;
  renderer_->DrawPolygonFloat(Convert(floats_, points, count, ToFloat), static_cast<unsigned>(count));
}

void MapCanvasAdapter::DrawPolyline(const ScreenPoint* points, int count) {
  if (count <= 0) return;
  renderer_->DrawPolygonInt(Convert(ints_, points, count, ToInt<ScreenPoint>), static_cast<unsigned>(count));
}

void MapCanvasAdapter::DrawPolylineCopy(const ScreenPoint* points, int count) {
  if (count <= 0) return;
  // A private copy of the points, freed after drawing.
  std::vector<Point> copy;
  // The local vector leaves ints_ untouched, at the price of an allocation per call.
  renderer_->DrawPolygonInt(Convert(copy, points, count, ToInt<ScreenPoint>), static_cast<unsigned>(count));
}

void MapCanvasAdapter::FillFlaggedPolygon(const FlaggedPoint* points, int count) {
  if (count <= 0) return;
  renderer_->DrawPolygonIntRings(Convert(ints_, points, count, ToInt<FlaggedPoint>), static_cast<unsigned>(count));
}

void MapCanvasAdapter::FillPolygonRings(const FlaggedPoint* points, int count) {
  if (count <= 0) return;
  renderer_->DrawPolygonFixedRings(Convert(fixed_, points, count, ToFixed<FlaggedPoint>), static_cast<unsigned>(count));
}

void MapCanvasAdapter::FillPolygonRingsFloat(const FloatPoint2* points, const bool*, int count) {
  if (count <= 0) return;
  renderer_->DrawPolygonFloatCentred(Convert(floats_, points, count, ToFloat), static_cast<unsigned>(count));
}

void MapCanvasAdapter::DrawTextInRect(const GfxRect& rect, const char* text, int angle) {
  const GfxRect copy = rect;
  renderer_->DrawText(text, &copy, kTextFormat, static_cast<std::int16_t>(angle));
}

void MapCanvasAdapter::MeasureText(const char* text, int& width, int& height, int angle) {
  renderer_->MeasureText(text, 0, &width, &height, static_cast<std::int16_t>(angle));
}

bool MapCanvasAdapter::DrawImage(const MapIcon* image, int x, int y) {
  if (image == nullptr || image->Kind() != MapIcon::kKindBitmap) return false;
  const MapBitmapRef* bitmap = image->BitmapRef();
  if (bitmap == nullptr || image->Width() == -1 || image->Height() == -1) return false;
  // The bitmap's own rectangle shifts the position: with left at -8, an icon drawn at x 100 starts
  // at 92.
  const GfxRect at = bitmap->Rect();
  return bitmap->DrawAt(renderer_, x + at.left, y + at.top);
}

bool MapCanvasAdapter::DrawImageInRect(const MapIcon* image, const GfxRect& rect) {
  // Only the top left corner counts; the image is not fitted to the rectangle.
  return DrawImage(image, rect.left, rect.top);
}

bool MapCanvasAdapter::Clear() {
  Surface* surface = renderer_->GetSurface();
  if (surface == nullptr) return false;
  // The corners are the first and last pixels: a 320 by 240 surface gives 0, 0, 319, 239.
  return renderer_->DrawRectangle(0, 0, surface->GetWidth() - 1, surface->GetHeight() - 1);
}

void MapCanvasAdapter::ClearSurface() { Clear(); }

void MapCanvasAdapter::SetPenWidth(std::uint16_t width) {
  // The dirty flag is raised only by a real change, so repeating a width leaves the pen as it is.
  if (renderer_->pen.width == width) return;
  renderer_->pen.width = width;
  renderer_->pen.dirty = true;
}

void MapCanvasAdapter::SetPenColor(const Colour& colour) { renderer_->pen.SetColor(ToColor4(colour)); }

void MapCanvasAdapter::SetPenStyle(int style) {
  // Styles outside 0 to 3 are ignored and the previous one stays.
  if (style < 0 || style > 3 || renderer_->pen.style == style) return;
  renderer_->pen.style = style;
  renderer_->pen.dirty = true;
}

void MapCanvasAdapter::SetBrushColor(const Colour& colour) { renderer_->brush.SetColor(ToColor4(colour)); }

void MapCanvasAdapter::SetBrushStyle(int style) {
  if (style < 0 || style > 3 || renderer_->brush.style == style) return;
  renderer_->brush.style = style;
  renderer_->brush.dirty = true;
}

bool MapCanvasAdapter::SetFont(int font) {
  // The graphics font object itself, not a platform handle: bitmap fonts, the only ones that
  // draw rotated road names, have none.
  GraphicsLib_Font* selected = fonts_ != nullptr ? fonts_->GetMapFont(font) : nullptr;
  // The font selected earlier stays in the renderer.
  if (selected == nullptr) return false;
  const FontRef ref{true, selected};
  return renderer_->SelectFont(&ref);
}

// Null drops the geometry, and a later view creates it again. If that allocation fails, view_
// stays null and no camera is copied. The sizes are passed whole: a half width of 160 goes over as
// 320.
void MapCanvasAdapter::SetView(const PerspectiveView* source) {
  if (source == nullptr) {
    if (geometry_) geometry_->ReleaseBuffers();
    geometry_.reset();
    view_ = nullptr;
    return;
  }
  if (!geometry_) {
    geometry_.reset(new (std::nothrow) PerspectiveView);
    view_ = geometry_.get();
    if (!geometry_) return;
  }
  // Only the camera goes over; the projection scales follow from the half sizes as the source's
  // did.
  geometry_->SetCamera(source->Centre(), source->Anchor(), source->Reference(), source->Tilt(), source->Heading(),
                       source->HalfWidth() * 2, source->HalfHeight() * 2, source->NearValue(), source->FarValue(),
                       source->MapScale());
}

void MapCanvasAdapter::SetClip(int left, int top, int right, int bottom) {
  renderer_->SetClip(left, top, right, bottom);
}

void MapCanvasAdapter::Begin() { renderer_->Begin(); }

void MapCanvasAdapter::End() { renderer_->End(); }

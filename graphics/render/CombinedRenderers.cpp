/*
 * Joins two renderers over one surface and passes each drawing call to one of them. Pen and brush
 * are set on the combined object and reach a part only when a call copies them, mostly through
 * HandTools, whereas a clip change goes to both parts at once. The constructor obtains the parts
 * from their factories and the destructor releases them. The drawing methods do not test for a
 * missing part, so instances should come from CreateCombinedRenderer.
 */
#include "graphics/render/CombinedRenderers.h"

#include <new>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/GdiRenderer.h"
#include "graphics/surface/Surface.h"

CombinedRenderer::CombinedRenderer(Surface* surface)
    : gdi_(CreateGdiRenderer(surface)), direct_(CreateDirectRenderer(surface)) {
  // SetClip calls both parts and the size comes from the surface, so neither may be null from here
  // on.
  if (!IsComplete() || surface == nullptr) return;
  // The clip's edges are inclusive: a surface 320 wide gets right = 319.
  SetClip(0, 0, surface->GetWidth() - 1, surface->GetHeight() - 1);
}

CombinedRenderer::~CombinedRenderer() {
  // Either part can be null here, because MakeCombined also deletes a renderer that was only half
  // built.
  if (direct_ != nullptr) direct_->Release();
  if (gdi_ != nullptr) gdi_->Release();
}

// The part must not be null. The clip is not copied, since SetClip has already passed it on.
Renderer* CombinedRenderer::HandTools(Renderer* part) {
  part->pen.Assign(pen);
  part->SetBrush(brush);
  return part;
}

Renderer* CombinedRenderer::PolygonPart() { return HandTools(pen.style == Pen::kNone ? direct_ : gdi_); }

Renderer* CombinedRenderer::TextPart() {
  // Without a selected font the GDI part is chosen.
  Renderer* part = font_.font != nullptr && font_.font->IsBitmapFont() == 1 ? direct_ : gdi_;
  HandTools(part);
  part->SelectFont(&font_);
  return part;
}

bool CombinedRenderer::Begin() {
  // The GDI part is given the stored clip again before it begins. The returned result is that of
  // the direct part alone.
  gdi_->SetClip(clip_.left, clip_.top, clip_.right, clip_.bottom);
  gdi_->Begin();
  return direct_->Begin();
}

void CombinedRenderer::End() {
  // Ends the parts in the reverse of the order in which Begin started them.
  direct_->End();
  gdi_->End();
}

Surface* CombinedRenderer::GetSurface() { return direct_->GetSurface(); }

bool CombinedRenderer::SetClip(int left, int top, int right, int bottom) {
  // Both results are stored before they are combined; a direct && of the two calls would skip the
  // direct part whenever the GDI part refused. The renderer's own clip is updated even then.
  const bool gdiTook = gdi_->SetClip(left, top, right, bottom);
  const bool directTook = direct_->SetClip(left, top, right, bottom);
  Renderer::SetClip(left, top, right, bottom);
  return gdiTook && directTook;
}

bool CombinedRenderer::SetPixel(int x, int y) {
  // A single pixel needs no brush, so only the pen is copied.
  direct_->pen.Assign(pen);
  return direct_->SetPixel(x, y);
}

bool CombinedRenderer::GetPixel(int x, int y, Color4* colour) { return direct_->GetPixel(x, y, colour); }

bool CombinedRenderer::DrawLine(int x1, int y1, int x2, int y2) { return HandTools(direct_)->DrawLine(x1, y1, x2, y2); }

bool CombinedRenderer::DrawRectangle(int left, int top, int right, int bottom) {
  return HandTools(direct_)->DrawRectangle(left, top, right, bottom);
}

bool CombinedRenderer::DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
  return HandTools(gdi_)->DrawRoundRect(left, top, right, bottom, cornerWidth, cornerHeight);
}

bool CombinedRenderer::DrawCircle(int centreX, int centreY, std::uint16_t radius) {
  return HandTools(gdi_)->DrawCircle(centreX, centreY, radius);
}

bool CombinedRenderer::DrawEllipse(int left, int top, int right, int bottom) {
  return HandTools(gdi_)->DrawEllipse(left, top, right, bottom);
}

bool CombinedRenderer::DrawPolygonFixedRings(const Fixed8Point* points, unsigned count) {
  return PolygonPart()->DrawPolygonFixedRings(points, count);
}
bool CombinedRenderer::DrawPolygonFloat(const FloatPoint* points, unsigned count) {
  return PolygonPart()->DrawPolygonFloat(points, count);
}
bool CombinedRenderer::DrawPolygonIntRings(const Point* points, unsigned count) {
  return PolygonPart()->DrawPolygonIntRings(points, count);
}
bool CombinedRenderer::DrawPolygonFixed(const Fixed8Point* points, unsigned count) {
  return PolygonPart()->DrawPolygonFixed(points, count);
}
bool CombinedRenderer::DrawPolygonFloatCentred(const FloatPoint* points, unsigned count) {
  return PolygonPart()->DrawPolygonFloatCentred(points, count);
}
bool CombinedRenderer::DrawPolygonInt(const Point* points, unsigned count) {
  return PolygonPart()->DrawPolygonInt(points, count);
}

bool CombinedRenderer::DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle) {
  return TextPart()->DrawText(text, layout, alignment, angle);
}

bool CombinedRenderer::MeasureText(const char* text, int alignment, int* width, int* height, std::int16_t angle) {
  // Goes through the same choice of part as DrawText, so text is measured by the part that would
  // draw it.
  return TextPart()->MeasureText(text, alignment, width, height, angle);
}

bool CombinedRenderer::Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY) {
  return HandTools(direct_)->Blit(source, x, y, width, height, sourceX, sourceY);
}

bool CombinedRenderer::FillMask(const Color4* colour, int x, int y, int width, int height, int sourceX, int sourceY,
                                Surface* mask) {
  // The colour comes as an argument, so neither pen nor brush is handed over; the two blits below
  // skip this step as well.
  return direct_->FillMask(colour, x, y, width, height, sourceX, sourceY, mask);
}

bool CombinedRenderer::TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX,
                                       int sourceY, const Color4* key) {
  return direct_->TransparentBlit(source, x, y, width, height, sourceX, sourceY, key);
}

bool CombinedRenderer::MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                                Surface* mask) {
  return direct_->MaskBlit(source, x, y, width, height, sourceX, sourceY, mask);
}

bool CombinedRenderer::DrawArc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY,
                               int lineWidth) {
  return HandTools(gdi_)->DrawArc(left, top, right, bottom, startX, startY, endX, endY, lineWidth);
}

ce::HDC CombinedRenderer::GetDC() { return gdi_->GetDC(); }

template <class T>
Renderer* MakeCombined(Surface* surface) {
  T* renderer = new (std::nothrow) T(surface);
  // A failed allocation falls through and is returned as null. An incomplete renderer is deleted,
  // which releases the part that did get made.
  if (renderer != nullptr && !renderer->IsComplete()) {
    delete renderer;
    return nullptr;
  }
  return renderer;
}

Renderer* CreateCombinedRenderer(Surface* surface) {
  // The null test must stand first, because the capability test already calls the surface.
  if (surface == nullptr || (surface->GetCapabilities() & Surface::kCapDirectPixels) == 0) return nullptr;
  switch (surface->GetFormat()) {
    case PixelFormats::kRgb444:
      return MakeCombined<CombinedRenderer444>(surface);
    case PixelFormats::kRgb565:
      return MakeCombined<CombinedRenderer565>(surface);
    case PixelFormats::kRgb24:
      return MakeCombined<CombinedRenderer24>(surface);
    case PixelFormats::kRgb32:
      return MakeCombined<CombinedRenderer32>(surface);
    default:
      return nullptr;
  }
}

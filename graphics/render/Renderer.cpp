/*
 * Holds what concrete renderers share: the clip rectangle, the selected font and the brush. The
 * drawing operations here do nothing and return false, so a renderer overrides the ones it
 * supports and a caller can tell from the result that another is unavailable. SelectFont and
 * SetBrush record a choice and mark it dirty, leaving the derived renderer to act on it.
 */
#include "graphics/render/Renderer.h"

#include <algorithm>
#include <utility>

#include "graphics/surface/Surface.h"

bool Renderer::SetClip(int left, int top, int right, int bottom) {
  const Surface* surface = GetSurface();
  // Without a surface there are no bounds to clamp to, so the previous clip stays in force.
  if (surface == nullptr) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Only these four bounds apply, so a rectangle wholly outside the surface leaves an empty clip.
  left = std::max(left, 0);
  // On a surface 100 pixels wide, a request for 120 to 150 ends as left 120 and right 99; right
  // below left is what marks a clip as empty.
  right = std::min(right, surface->GetWidth() - 1);
  top = std::max(top, 0);
  bottom = std::min(bottom, surface->GetHeight() - 1);
  clip_ = GfxRect{left, top, right, bottom};
  return true;
}

bool Renderer::SetPixel(int, int) { return false; }
bool Renderer::GetPixel(int, int, Color4*) { return false; }
bool Renderer::DrawLine(int, int, int, int) { return false; }
bool Renderer::DrawRectangle(int, int, int, int) { return false; }
bool Renderer::DrawRoundRect(int, int, int, int, int, int) { return false; }
bool Renderer::DrawCircle(int, int, std::uint16_t) { return false; }
bool Renderer::DrawEllipse(int, int, int, int) { return false; }
bool Renderer::Reserved() { return false; }
bool Renderer::DrawPolygonFixedRings(const Fixed8Point*, unsigned) { return false; }
bool Renderer::DrawPolygonFloat(const FloatPoint*, unsigned) { return false; }
bool Renderer::DrawPolygonIntRings(const Point*, unsigned) { return false; }
bool Renderer::DrawPolygonFixed(const Fixed8Point*, unsigned) { return false; }
bool Renderer::DrawPolygonFloatCentred(const FloatPoint*, unsigned) { return false; }
bool Renderer::DrawPolygonInt(const Point*, unsigned) { return false; }
bool Renderer::DrawText(const char*, const GfxRect*, int, std::int16_t) { return false; }
bool Renderer::MeasureText(const char*, int, int*, int*, std::int16_t) { return false; }
bool Renderer::Blit(Surface*, int, int, int, int, int, int) { return false; }
bool Renderer::FillMask(const Color4*, int, int, int, int, int, int, Surface*) { return false; }
bool Renderer::TransparentBlit(Surface*, int, int, int, int, int, int, const Color4*) { return false; }
bool Renderer::MaskBlit(Surface*, int, int, int, int, int, int, Surface*) { return false; }
bool Renderer::DrawArc(int, int, int, int, int, int, int, int, int) { return false; }

bool Renderer::SelectFont(const FontRef* ref) {
  if (ref == nullptr || ref->font == nullptr) return false;
  // Selecting the same font again leaves the flag as it was, and the flag inside ref is not
  // consulted.
  if (ref->font != font_.font) {
    font_.font = ref->font;
    font_.dirty = true;
  }
  return true;
}

void Renderer::SetBrush(const Brush& source) {
  if (brush.style != source.style) {
    brush.style = source.style;
    brush.dirty = true;
  }
  brush.SetColor(source.colour);
}

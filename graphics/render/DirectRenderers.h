// The renderers that write pixels themselves, one class per pixel format: DirectRenderer444
// (format 4), DirectRenderer565 (5, the display format), DirectRenderer24 (6) and
// DirectRenderer32 (7). Pen and brush colours carry alpha: a colour of alpha 255 writes packed
// pixels, any other alpha blends. Filled polygons go to the scanline fill, blits convert between
// pixel formats and blend 32-bit sources by their own alpha, text goes to the selected font.
// They draw no rounded rectangles, ellipses or arcs (false).
#pragma once

#include "graphics/render/DirectRenderer.h"

struct Pixel444;
struct Pixel565;
struct Pixel24;
struct Pixel32;

template <class Fmt>
class DirectRendererOf : public DirectRenderer {
 public:
  explicit DirectRendererOf(Surface* surface) : DirectRenderer(surface) {}

  bool SetPixel(int x, int y) override;
  // The colour of a pixel inside the surface (alpha 255, or the fourth byte of a 32-bit pixel).
  bool GetPixel(int x, int y, Color4* colour) override;
  bool DrawLine(int x1, int y1, int x2, int y2) override;
  bool DrawRectangle(int x1, int y1, int x2, int y2) override;
  bool DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) override;
  // A disc in the brush colour, always opaque, no outline.
  bool DrawCircle(int centreX, int centreY, std::uint16_t radius) override;
  bool DrawEllipse(int left, int top, int right, int bottom) override;
  bool DrawPolygonFixedRings(const Fixed8Point* points, unsigned count) override;
  bool DrawPolygonFloat(const FloatPoint* points, unsigned count) override;
  bool DrawPolygonIntRings(const Point* points, unsigned count) override;
  bool DrawPolygonFixed(const Fixed8Point* points, unsigned count) override;
  bool DrawPolygonFloatCentred(const FloatPoint* points, unsigned count) override;
  bool DrawPolygonInt(const Point* points, unsigned count) override;
  bool DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle) override;
  bool MeasureText(const char* text, int alignment, int* width, int* height, std::int16_t angle) override;
  bool Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY) override;
  bool FillMask(const Color4* colour, int x, int y, int width, int height, int sourceX, int sourceY,
                Surface* mask) override;
  bool TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                       const Color4* key) override;
  // Copies the source pixels (converted, not blended) where the 8-bit mask, read at the same
  // source positions, is not zero.
  bool MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                Surface* mask) override;

 protected:
  // Realises pen and brush; false when the brush row cannot be had.
  bool RealiseTools();
  // Paints an inclusive region inside the clip with a packed pixel (alpha 255) or by blending.
  void PaintRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const std::uint8_t* pixel,
                   const Color4& colour);
};

extern template class DirectRendererOf<Pixel444>;
extern template class DirectRendererOf<Pixel565>;
extern template class DirectRendererOf<Pixel24>;
extern template class DirectRendererOf<Pixel32>;

class DirectRenderer444 final : public DirectRendererOf<Pixel444> {
 public:
  using DirectRendererOf::DirectRendererOf;
  using DirectRenderer::IsComplete;
};

class DirectRenderer565 final : public DirectRendererOf<Pixel565> {
 public:
  using DirectRendererOf::DirectRendererOf;
  using DirectRenderer::IsComplete;
};

class DirectRenderer24 final : public DirectRendererOf<Pixel24> {
 public:
  using DirectRendererOf::DirectRendererOf;
  using DirectRenderer::IsComplete;
};

class DirectRenderer32 final : public DirectRendererOf<Pixel32> {
 public:
  using DirectRendererOf::DirectRendererOf;
  using DirectRenderer::IsComplete;
};

// The direct renderer of the surface's format (4, 5, 6 or 7), or null for a null surface, one
// without direct pixel access, another format, or no memory. The caller releases it before the
// surface.
Renderer* CreateDirectRenderer(Surface* surface);

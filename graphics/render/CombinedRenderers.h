// The renderer that the skin toolkit and the map view draw with: it owns a GDI renderer and the
// direct-pixel renderer of the surface's format over the same surface, keeps pen, brush, font and
// clip itself, and hands each operation to the part that draws it (pixels, lines, rectangles,
// pen-less polygons, bitmap-font text and blits to the direct part; rounded rectangles, circles,
// ellipses, arcs, outlined polygons and system-font text to GDI), copying pen and brush first.
#pragma once

#include "graphics/render/Renderer.h"

class CombinedRenderer : public Renderer {
 public:
  ~CombinedRenderer() override;

  bool Begin() override;
  void End() override;
  Surface* GetSurface() override;
  // Both parts and the renderer itself; true only when both parts took it.
  bool SetClip(int left, int top, int right, int bottom) override;

  bool SetPixel(int x, int y) override;
  bool GetPixel(int x, int y, Color4* colour) override;
  bool DrawLine(int x1, int y1, int x2, int y2) override;
  bool DrawRectangle(int left, int top, int right, int bottom) override;
  bool DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) override;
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
  bool MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                Surface* mask) override;
  bool DrawArc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY,
               int lineWidth) override;

  int GetKind() const override { return kKindCombined; }
  ce::HDC GetDC() override;

  Renderer* GdiPart() const { return gdi_; }
  Renderer* DirectPart() const { return direct_; }

  // Use CreateCombinedRenderer, which refuses a renderer whose parts could not both be made.
  explicit CombinedRenderer(Surface* surface);

 protected:
  bool IsComplete() const { return gdi_ != nullptr && direct_ != nullptr; }

 private:
  // Copies pen and brush into the part (its dirty flags follow only changes) and returns it.
  Renderer* HandTools(Renderer* part);
  // Polygons without an outline go to the direct part, outlined ones to GDI.
  Renderer* PolygonPart();
  // Text in a bitmap font goes to the direct part, other text to GDI; the font is selected there.
  Renderer* TextPart();

  Renderer* gdi_ = nullptr;
  Renderer* direct_ = nullptr;

  template <class T>
  friend Renderer* MakeCombined(Surface* surface);
};

class CombinedRenderer444 final : public CombinedRenderer {
 public:
  using CombinedRenderer::CombinedRenderer;
};
class CombinedRenderer565 final : public CombinedRenderer {
 public:
  using CombinedRenderer::CombinedRenderer;
};
class CombinedRenderer24 final : public CombinedRenderer {
 public:
  using CombinedRenderer::CombinedRenderer;
};
class CombinedRenderer32 final : public CombinedRenderer {
 public:
  using CombinedRenderer::CombinedRenderer;
};

// The combined renderer of the surface's format (4, 5, 6 or 7), or null for a null surface, one
// without direct pixel access, another format, or when either part cannot be made.
Renderer* CreateCombinedRenderer(Surface* surface);

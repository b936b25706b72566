// The renderer that draws with GDI: the surface's bitmap is selected into a memory device context
// of its own while drawing is open, pen and brush become GDI objects when they changed, and every
// operation is one GDI call. Colours are drawn opaque; only an alpha of 0 makes a pen or brush
// draw nothing.
#pragma once

#include <memory>

#include "graphics/render/Renderer.h"
#include "platform/Types.h"

class GdiRenderer : public Renderer {
 public:
  explicit GdiRenderer(Surface* surface);
  ~GdiRenderer() override;

  bool Begin() override;
  void End() override;
  Surface* GetSurface() override { return surface_; }
  // Stores the clip; with an open device context also selects it there (false without one).
  bool SetClip(int left, int top, int right, int bottom) override;

  bool SetPixel(int x, int y) override;
  bool GetPixel(int x, int y, Color4* colour) override;
  bool DrawLine(int x1, int y1, int x2, int y2) override;
  bool DrawRectangle(int left, int top, int right, int bottom) override;
  bool DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) override;
  bool DrawCircle(int centreX, int centreY, std::uint16_t radius) override;
  bool DrawEllipse(int left, int top, int right, int bottom) override;
  // Only the first ring of a ring-flagged list is drawn; outline with the pen, even-odd fill.
  bool DrawPolygonFixedRings(const Fixed8Point* points, unsigned count) override;
  bool DrawPolygonFloat(const FloatPoint* points, unsigned count) override;
  bool DrawPolygonIntRings(const Point* points, unsigned count) override;
  bool DrawPolygonFixed(const Fixed8Point* points, unsigned count) override;
  bool DrawPolygonFloatCentred(const FloatPoint* points, unsigned count) override;
  bool DrawPolygonInt(const Point* points, unsigned count) override;
  bool DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle) override;
  bool MeasureText(const char* text, int alignment, int* width, int* height, std::int16_t angle) override;
  bool Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY) override;
  bool TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                       const Color4* key) override;
  // The mask must be of format 1.
  bool MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                Surface* mask) override;
  // The part of the ellipse in the bounding box from the start to the end direction,
  // counter-clockwise; drawn as the ellipse clipped to a region.
  bool DrawArc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY,
               int lineWidth) override;

  int GetKind() const override { return kKindGdi; }
  // The memory device context while drawing is open, else null.
  ce::HDC GetDC() override { return dc_; }

 private:
  bool PenDrawsOutline() const;
  void RealisePen();
  void RealiseBrush();
  void RealiseFont();
  // Room for count points in the point buffer; false when it cannot be had.
  bool ReservePoints(unsigned count);
  bool DrawPoints(int count);
  // Runs a blit with the source's bitmap selected into a second device context.
  template <class F>
  bool WithSourceDc(Surface* source, F blit);
  void Close();

  Surface* surface_;
  ce::HDC dc_ = nullptr;
  ce::HBITMAP bitmap_ = nullptr;
  ce::HGDIOBJ previousBitmap_ = nullptr;
  std::unique_ptr<ce::POINT[]> points_;
  unsigned pointCapacity_ = 0;
  int beginCount_ = 0;
};

// A GDI renderer over a surface with a GDI bitmap (capability 1), or null (also without memory).
Renderer* CreateGdiRenderer(Surface* surface);

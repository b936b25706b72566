// The drawing interface of the graphics library: a pen, a brush, the selected font and a clip
// rectangle, and a fixed list of drawing operations on one surface. Every drawing operation answers
// true when the renderer drew or took the request; this base answers false for all of them.
// Drawing is bracketed by Begin and End, which nest.
#pragma once

#include <cstdint>

#include "graphics/raster/GfxRect.h"
#include "graphics/render/Brush.h"
#include "graphics/render/Color4.h"
#include "graphics/render/FontRef.h"
#include "graphics/render/Pen.h"
#include "graphics/render/PolygonPoints.h"
#include "platform/Types.h"

class Surface;

class Renderer {
 public:
  // GetKind answers.
  static constexpr int kKindGdi = 1;
  static constexpr int kKindDirect = 2;
  static constexpr int kKindCombined = 8;

  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  virtual ~Renderer() = default;

  virtual bool Begin() { return true; }
  virtual void End() {}
  virtual Surface* GetSurface() = 0;

  // Orders the corners, clamps them to the surface and stores the rectangle (which may then be
  // empty: right < left or bottom < top). False, without a change, when there is no surface.
  virtual bool SetClip(int left, int top, int right, int bottom);
  virtual const GfxRect* GetClip() const { return &clip_; }

  virtual bool SetPixel(int x, int y);
  virtual bool GetPixel(int x, int y, Color4* colour);
  virtual bool DrawLine(int x1, int y1, int x2, int y2);
  virtual bool DrawRectangle(int left, int top, int right, int bottom);
  virtual bool DrawRoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  virtual bool DrawCircle(int centreX, int centreY, std::uint16_t radius);
  virtual bool DrawEllipse(int left, int top, int right, int bottom);
  virtual bool Reserved();
  virtual bool DrawPolygonFixedRings(const Fixed8Point* points, unsigned count);
  virtual bool DrawPolygonFloat(const FloatPoint* points, unsigned count);
  virtual bool DrawPolygonIntRings(const Point* points, unsigned count);
  virtual bool DrawPolygonFixed(const Fixed8Point* points, unsigned count);
  virtual bool DrawPolygonFloatCentred(const FloatPoint* points, unsigned count);
  virtual bool DrawPolygonInt(const Point* points, unsigned count);
  virtual bool DrawText(const char* text, const GfxRect* layout, int alignment, std::int16_t angle);
  virtual bool MeasureText(const char* text, int alignment, int* width, int* height, std::int16_t angle);
  virtual bool Blit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY);
  virtual bool FillMask(const Color4* colour, int x, int y, int width, int height, int sourceX, int sourceY,
                        Surface* mask);
  virtual bool TransparentBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                               const Color4* key);
  virtual bool MaskBlit(Surface* source, int x, int y, int width, int height, int sourceX, int sourceY,
                        Surface* mask);
  virtual bool DrawArc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY,
                       int lineWidth);

  // Selects the referenced font; sets the font dirty flag when it is another font than the
  // selected one. False, without a change, when the reference holds no font.
  virtual bool SelectFont(const FontRef* ref);
  // The renderer's own font reference; a caller that wants the font realised again sets its flag.
  virtual FontRef* GetFont() { return &font_; }
  virtual void Release() { delete this; }

  // 1 GDI, 2 direct pixels, 8 combined.
  virtual int GetKind() const = 0;
  // The device context of the GDI and combined renderers; null for the others.
  virtual ce::HDC GetDC() { return nullptr; }

  // Copies the style (dirty when it differed), then the colour with Brush::SetColor.
  void SetBrush(const Brush& source);

  // Public so that callers can keep their own tools and copy them in (Pen::Assign, SetBrush).
  Pen pen;
  Brush brush;

 protected:
  Renderer() = default;

  FontRef font_;
  GfxRect clip_;
};

// The map canvas over a graphics-library renderer: each drawing operation of the render engine
// maps onto one renderer operation, with small changes of argument form. The adapter owns its
// renderer and its view geometry; fonts come by number from a font source.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/render/PolygonPoints.h"
#include "render/MapCanvas.h"

class MapFontSource;
class Renderer;

class MapCanvasAdapter : public MapCanvas {
 public:
  // Text format of both text operations: centred both ways on a single line, aligned left when
  // the text is wider than its rectangle.
  static constexpr int kTextFormat = 82;

  // Starts without renderer and with an empty, not yet valid geometry.
  explicit MapCanvasAdapter(MapFontSource* fonts = nullptr);
  // Releases the renderer and destroys the geometry.
  ~MapCanvasAdapter() override;

  // Takes the renderer (releasing the one it had). The render engine must not draw through a
  // canvas without one.
  void SetRenderer(Renderer* renderer);
  Renderer* GetRenderer() const { return renderer_; }
  void SetFontSource(MapFontSource* fonts) { fonts_ = fonts; }

  void DrawLine(int x1, int y1, int x2, int y2) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void DrawCircle(int x, int y, int radius) override;
  void DrawEllipse(const GfxRect& bounds) override;
  void DrawEllipseAt(int x, int y, int radiusX, int radiusY) override;
  void FillPolygon(const ScreenPoint* points, int count) override;
  void FillPolygonFloat(const FloatPoint2* points, int count) override;
  void DrawPolyline(const ScreenPoint* points, int count) override;
  void DrawPolylineCopy(const ScreenPoint* points, int count) override;
  void FillFlaggedPolygon(const FlaggedPoint* points, int count) override;
  void FillPolygonRings(const FlaggedPoint* points, int count) override;
  void FillPolygonRingsFloat(const FloatPoint2* points, const bool* ringEnds, int count) override;
  void DrawTextInRect(const GfxRect& rect, const char* text, int angle) override;
  // False for a null icon, another kind than a bitmap, no bitmap reference or no size.
  bool DrawImage(const MapIcon* image, int x, int y) override;
  bool DrawImageInRect(const MapIcon* image, const GfxRect& rect) override;
  void ClearSurface() override;
  void PrepareFrame() override {}
  void SetPenWidth(std::uint16_t width) override;
  void SetPenColor(const Colour& colour) override;
  void SetPenStyle(int style) override;
  void SetBrushColor(const Colour& colour) override;
  void SetBrushStyle(int style) override;
  void SelectFont(int font) override { SetFont(font); }
  void SetView(const PerspectiveView* source) override;
  void MeasureText(const char* text, int& width, int& height, int angle) override;
  void SetClip(int left, int top, int right, int bottom) override;
  void Begin() override;
  void End() override;

  // Selects the font of the number; false (nothing selected) when the source has no such font.
  bool SetFont(int font);
  // Whole-surface fill with the current pen and brush; false without a surface.
  bool Clear();

 private:
  Renderer* renderer_ = nullptr;
  MapFontSource* fonts_;
  std::unique_ptr<PerspectiveView> geometry_;
  // Scratch for converted point lists (grown, never shrunk).
  std::vector<Fixed8Point> fixed_;
  std::vector<Point> ints_;
  std::vector<FloatPoint> floats_;
};

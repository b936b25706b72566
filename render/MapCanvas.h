// The drawing canvas that a client of a render engine hands over with each request (the key of
// the request). Besides its drawing operations it carries the view geometry with which the
// renderer projects map points; the engine sets its camera before each frame. Polygon points are
// ScreenPoint values in 24.8 fixed point unless noted; the renderer brackets every step with
// Begin and End.
#pragma once

#include <cstdint>

#include "engine/layers/FlaggedPoint.h"
#include "render/MapIcon.h"
#include "render/ScreenPoint.h"

class PerspectiveView;
struct Colour;

struct FloatPoint2 {
  float x = 0;
  float y = 0;
};

class MapCanvas {
 public:
  // Pen and brush styles.
  static constexpr int kStyleSolid = 0;
  static constexpr int kStyleNone = 1;
  static constexpr int kStyleDashed = 2;

  explicit MapCanvas(PerspectiveView* view = nullptr) : view_(view) {}
  virtual ~MapCanvas() = default;
  MapCanvas(const MapCanvas&) = delete;
  MapCanvas& operator=(const MapCanvas&) = delete;

  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  virtual int DrawArc() { return 0; }  // not supported
  // Whole pixels, edges inclusive, with the pen and the brush.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void DrawCircle(int x, int y, int radius) = 0;
  virtual void DrawEllipse(const GfxRect& bounds) = 0;
  virtual void DrawEllipseAt(int x, int y, int radiusX, int radiusY) = 0;
  virtual void FillPolygon(const ScreenPoint* points, int count) = 0;
  virtual void FillPolygonFloat(const FloatPoint2* points, int count) = 0;
  // Whole pixels.
  virtual void DrawPolyline(const ScreenPoint* points, int count) = 0;
  virtual void DrawPolylineCopy(const ScreenPoint* points, int count) = 0;
  // Whole pixels; the polygon ends at the first point with the end-of-ring flag.
  virtual void FillFlaggedPolygon(const FlaggedPoint* points, int count) = 0;
  // 24.8; one or more rings, each ended by the end-of-ring flag.
  virtual void FillPolygonRings(const FlaggedPoint* points, int count) = 0;
  virtual void FillPolygonRingsFloat(const FloatPoint2* points, const bool* ringEnds, int count) = 0;
  // 8-bit text; angle in degrees.
  virtual void DrawTextInRect(const GfxRect& rect, const char* text, int angle) = 0;
  // False when the image cannot be drawn.
  virtual bool DrawImage(const MapIcon* image, int x, int y) = 0;
  virtual bool DrawImageInRect(const MapIcon* image, const GfxRect& rect) = 0;
  // Fills the whole surface with the brush.
  virtual void ClearSurface() = 0;
  // Called by the engine before a frame, after the camera is set.
  virtual void PrepareFrame() {}
  virtual void SetPenWidth(std::uint16_t width) = 0;
  virtual void SetPenColor(const Colour& colour) = 0;
  virtual void SetPenStyle(int style) = 0;
  virtual void SetBrushColor(const Colour& colour) = 0;
  virtual void SetBrushStyle(int style) = 0;
  virtual void SelectFont(int font) = 0;
  // Copies the camera of the source into the canvas's own view geometry; null removes it.
  virtual void SetView(const PerspectiveView* source) = 0;
  virtual void MeasureText(const char* text, int& width, int& height, int angle) = 0;
  virtual void SetClip(int left, int top, int right, int bottom) = 0;
  virtual void Begin() = 0;
  virtual void End() = 0;
  // Destroys the canvas.
  virtual void Release() { delete this; }

  PerspectiveView* GetViewGeometry() const { return view_; }

 protected:
  PerspectiveView* view_;  // not owned
};

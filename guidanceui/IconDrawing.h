// The drawing operations the manoeuvre icon uses, so that its geometry can be checked apart from
// the rasteriser: the icon draws through this interface, the element hands it one over its
// canvas, and tests hand it a recorder. Coordinates are element-local pixels.
#pragma once

#include "skin/SkinPen.h"

class SkinCanvas;

class IconDrawing {
 public:
  virtual ~IconDrawing() = default;
  // Null selects the empty pen or brush.
  virtual void SetPen(const SkinPen* pen) = 0;
  virtual void SetBrush(const SkinBrush* brush) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void Polygon(const SkinPoint* points, int count) = 0;
  virtual void Circle(int centreX, int centreY, int radius) = 0;
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Counter-clockwise on the screen, from the radial through the start point to the radial
  // through the end point, on the ellipse inscribed in the box.
  virtual void Arc(int x1, int y1, int x2, int y2, int startX, int startY, int endX, int endY, int lineWidth) = 0;
  // A bitmap reference text of the frame's bitmaps, drawn at its own destination.
  virtual void Bitmap(const char* reference) = 0;
};

// The drawing on a skin canvas, bitmaps from the element's frame.
class CanvasIconDrawing : public IconDrawing {
 public:
  CanvasIconDrawing(SkinCanvas& canvas, class SkinNode* node) : canvas_(canvas), node_(node) {}
  void SetPen(const SkinPen* pen) override;
  void SetBrush(const SkinBrush* brush) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void Polygon(const SkinPoint* points, int count) override;
  void Circle(int centreX, int centreY, int radius) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Arc(int x1, int y1, int x2, int y2, int startX, int startY, int endX, int endY, int lineWidth) override;
  void Bitmap(const char* reference) override;

 private:
  SkinCanvas& canvas_;
  SkinNode* node_;
};

/*
 * Passes the icon's drawing operations on to a skin canvas with little change. Only bitmaps need
 * more: they are resolved through the drawing factory and the node's bitmaps, then drawn and
 * discarded within the call.
 */
#include "guidanceui/IconDrawing.h"

#include <memory>

#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"

void CanvasIconDrawing::SetPen(const SkinPen* pen) { canvas_.SetPen(pen); }
void CanvasIconDrawing::SetBrush(const SkinBrush* brush) { canvas_.SetBrush(brush); }
void CanvasIconDrawing::Rectangle(int x1, int y1, int x2, int y2) { canvas_.DrawRectangle(x1, y1, x2, y2); }
void CanvasIconDrawing::Polygon(const SkinPoint* points, int count) { canvas_.DrawPolygon(points, count); }
void CanvasIconDrawing::Circle(int centreX, int centreY, int radius) { canvas_.DrawCircle(centreX, centreY, radius); }
void CanvasIconDrawing::Ellipse(int x1, int y1, int x2, int y2) {
  // The rectangle takes both x values first and then both y values, unlike the parameters.
  canvas_.DrawEllipseInRect(SkinRect{x1, x2, y1, y2});
}
void CanvasIconDrawing::Line(int x1, int y1, int x2, int y2) { canvas_.DrawLine(x1, y1, x2, y2); }
void CanvasIconDrawing::Arc(int x1, int y1, int x2, int y2, int startX, int startY, int endX, int endY,
                            int lineWidth) {
  canvas_.DrawArc(x1, y1, x2, y2, startX, startY, endX, endY, lineWidth);
}

void CanvasIconDrawing::Bitmap(const char* reference) {
  SkinDrawingFactory* factory = SkinDrawingFactory::Get();
  // Without a text, a factory or a node the bitmap is silently left out, and likewise when the
  // factory returns none for the text.
  if (reference == nullptr || factory == nullptr || node_ == nullptr) return;
  bool hasColour = false;
  // Rebuilt on every paint from the node's text: the frame's bitmaps may have been reloaded.
  std::unique_ptr<BitmapReference> bitmap(factory->CreateBitmapReference(reference, node_->bitmaps, hasColour));
  if (bitmap != nullptr) bitmap->Draw(&canvas_);
}

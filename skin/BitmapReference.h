// A rectangle of one of the frame's bitmaps with a destination in the drawing element's
// coordinates, drawn through the element's canvas.
#pragma once

class SkinCanvas;

class BitmapReference {
 public:
  virtual ~BitmapReference() = default;
  virtual void Draw(SkinCanvas* canvas) = 0;
};

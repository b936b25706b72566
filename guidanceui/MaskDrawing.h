// How the bitmap icon and the lane display draw their skin bitmaps: each bitmap is a grey mask
// blended in a tint, so that one set of pictures takes any colour scheme. The elements draw
// through this interface, their paint hands them one over the canvas, and tests hand them a
// recorder.
#pragma once

#include "foundation/Colour.h"

class BitmapReference;
class SkinCanvas;

class MaskDrawing {
 public:
  virtual ~MaskDrawing() = default;
  // The colour the next masks are blended in.
  virtual void Tint(const Colour& colour) = 0;
  // Blends the mask at its destination plus its offset.
  virtual void Blend(BitmapReference& bitmap) = 0;
};

// On a skin canvas: the tint becomes the colour of the canvas's pen (the blend's colour) with no
// brush selected, and the canvas blends the bitmap's grey values as coverage. A bitmap that is no
// 8-bit grey mask draws nothing.
class CanvasMaskDrawing : public MaskDrawing {
 public:
  explicit CanvasMaskDrawing(SkinCanvas& canvas) : canvas_(canvas) {}
  void Tint(const Colour& colour) override;
  void Blend(BitmapReference& bitmap) override;

 private:
  SkinCanvas& canvas_;
};

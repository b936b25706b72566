// Draws the focus frame of the element that has the focus.
#pragma once

class SkinCanvas;
class SkinElement;

class FocusFrameRenderer {
 public:
  virtual ~FocusFrameRenderer() = default;
  virtual void Draw(SkinCanvas* canvas, SkinElement* element) = 0;
};

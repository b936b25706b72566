// The toolkit's drawing objects for elements: canvases that paint into graphics surfaces with the
// frame's paint context, and bitmap references into the frame's bitmap list.
#pragma once

#include "skin/SkinDrawingFactory.h"

class SkinDrawing : public SkinDrawingFactory {
 public:
  SkinCanvas* CreateCanvas(SkinElement* owner) override;
  TextLayout* CreateTextLayout(SkinCanvas* canvas, SkinFrame* frame) override;
  BitmapReference* CreateBitmapReference(const char* description, BitmapList* bitmaps,
                                         bool& hasTransparentColour) override;
};

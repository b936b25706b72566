/*
 * Creates the canvases, text layouts and bitmap references used for drawing. Each is allocated
 * with new and handed to the caller, and a canvas takes its paint context from its owner's frame
 * when there is one.
 */
#include "skin/SkinDrawing.h"

#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinElement.h"
#include "skin/SkinFrame.h"
#include "skin/TextLayout.h"

SkinCanvas* SkinDrawing::CreateCanvas(SkinElement* owner) {
  auto* canvas = new SkinCanvas(owner);
  if (SkinFrame* frame = owner ? owner->GetFrame() : nullptr) canvas->SetPaintContext(frame->GetPaintContext());
  return canvas;
}

TextLayout* SkinDrawing::CreateTextLayout(SkinCanvas* canvas, SkinFrame*) {
  return canvas ? new TextLayout(canvas) : nullptr;
}

BitmapReference* SkinDrawing::CreateBitmapReference(const char* description, BitmapList* bitmaps,
                                                    bool& hasTransparentColour) {
  hasTransparentColour = false;
  if (!description || !bitmaps) return nullptr;
  // Starts as a failure, so the reference is kept only if its constructor reports zero or more.
  int result = -1;
  auto* reference = new BitmapReference(description, bitmaps, hasTransparentColour, result);
  if (result < 0) {
    delete reference;
    return nullptr;
  }
  return reference;
}

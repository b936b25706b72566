/*
 * Sets the tint as the canvas's pen colour, then has each bitmap alpha-blend itself onto that
 * canvas.
 */
#include "guidanceui/MaskDrawing.h"

#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

void CanvasMaskDrawing::Tint(const Colour& colour) {
  canvas_.SetBrush(nullptr);
  SkinPen pen = canvas_.GetPen();
  pen.SetColor(colour);
  canvas_.SetPen(&pen);
}

void CanvasMaskDrawing::Blend(BitmapReference& bitmap) { bitmap.DrawAlpha(&canvas_); }

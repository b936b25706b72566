/*
 * Draws the horizon as a whole ellipse whose lower part is then painted over, which leaves the
 * arc. Create reads the colour and height that PaintContent uses.
 */
#include "devices/gpsscreens/HorizonElement.h"

#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

int HorizonElement::Create() {
  const int result = SkinElement::Create();
  if (const char* colour = GetProperty("fgcolor")) ParseColor(colour, outline_);
  periphel_ = GetIntProperty("periphel", 0);
  return result;
}

void HorizonElement::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  const int width = GetWidth();
  const int height = GetHeight();
  const SkinPen outline(1, outline_);
  const SkinBrush field(GetBackgroundColour(), SkinBrush::kSolid);
  canvas->SetPen(&outline);
  canvas->SetBrush(&field);
  canvas->DrawEllipse(width / 2, periphel_, width / 2, periphel_);
  const SkinPen edge(1, GetBackgroundColour());
  canvas->SetPen(&edge);
  // Must follow the ellipse: with a "periphel" of 30 the rectangle starts at 31 and covers what
  // lies below the arc.
  canvas->DrawRectangle(0, periphel_ + 1, width, height);
}

// The text display of the standard keyboard ("standardkeybddisplay"): the typed text, left-aligned
// and vertically centred, with a cursor "|" after it; a text too wide is shown by its end.
// Properties: "background" (bitmap), "ShowCursor" ("no" hides the cursor), "CursorDist" (gap
// between text and cursor and least left margin, default 2), "drawrectangle" (a frame).
#pragma once

#include "skin/SkinElement.h"

class StandardKeybdDisplay : public SkinElement {
 public:
  static constexpr char kClassName[] = "standardkeybddisplay";
  static constexpr int kDefaultCursorDist = 2;

  explicit StandardKeybdDisplay(SkinNode* node);
  void SetText(const char* text, bool redraw) override;
  void PaintBackground(SkinCanvas* canvas, bool fillPass) override;
  void PaintContent(SkinCanvas* canvas) override;
};

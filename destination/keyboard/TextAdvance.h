// How far a text moves the pen: a font's extent ends with the last glyph's whole cell, wider than
// the glyph's advance, so a mark placed after the extent stands apart from the text. The advance
// is the extent of the text with the cursor mark after it, less the mark's own extent.
#pragma once

#include <algorithm>
#include <string>

#include "skin/SkinCanvas.h"

inline int TextAdvance(SkinCanvas& canvas, const std::string& text, int fontId) {
  static constexpr char kMark[] = "|";
  if (text.empty()) return 0;
  return std::max(0, canvas.MeasureText((text + kMark).c_str(), fontId) - canvas.MeasureText(kMark, fontId));
}

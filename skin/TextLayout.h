// A text laid out into lines of runs for a width, a font, a colour and a line limit; elements
// cache one and draw it through their canvas.
#pragma once

#include "foundation/Colour.h"
#include "skin/SkinRect.h"

class SkinCanvas;

class TextLayout {
 public:
  virtual ~TextLayout() = default;

  // Replaces every line. maxLines 0: no limit; breakChars null: break nowhere.
  virtual void Build(const char* text, int fontId, const Colour& colour, int width, const char* breakChars,
                     int maxLines) = 0;
  // The width last laid out for; -1 before the first build or once an owner marked it stale.
  virtual int GetWidth() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual int GetTotalHeight() const = 0;
  // The colour and font of the first run, or null and 0 without lines.
  virtual const Colour* GetFirstColour() const = 0;
  virtual int GetFirstFontId() const = 0;
  virtual bool HasLines() const = 0;
  // Draws the lines from firstLine on into the rectangle (element coordinates) with the alignment
  // flags; false when nothing could be drawn.
  virtual bool Draw(SkinCanvas*, const SkinRect&, int /*flags*/, int /*firstLine*/, int /*angle*/) { return false; }
};

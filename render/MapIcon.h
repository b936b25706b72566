// An image the map canvas draws (an icon of the program's icon registry, or the sky): the
// renderer reads its size and where it lands when drawn at a point; the canvas draws it through
// its bitmap reference.
#pragma once

#include "graphics/raster/GfxRect.h"

class Renderer;

// A rectangle of a bitmap that draws itself onto a renderer.
class MapBitmapRef {
 public:
  virtual ~MapBitmapRef() = default;
  // The rectangle's offset from the drawing point (left, top) and its extent.
  virtual GfxRect Rect() const = 0;
  // Draws the bitmap with its top-left corner at (x, y); false when nothing was drawn.
  virtual bool DrawAt(Renderer* renderer, int x, int y) const = 0;
};

class MapIcon {
 public:
  // Kinds: a skin bitmap (the only kind the map canvas draws).
  static constexpr int kKindBitmap = 0;

  virtual ~MapIcon() = default;
  virtual int Kind() const { return kKindBitmap; }
  // -1 when the icon has no size.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The rectangle the image covers when drawn at (x, y) (the image places itself by its offsets).
  virtual GfxRect ImageRectAt(int x, int y) const = 0;
  // The bitmap the icon draws, or null.
  virtual const MapBitmapRef* BitmapRef() const { return nullptr; }
};

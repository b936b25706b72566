// The drawable handle of a managed image: a source rectangle inside the image, an offset added to
// the drawing position and an optional transparent colour. A region holds one lock on its image,
// which keeps a named image loaded while the region exists.
#pragma once

#include "foundation/Colour.h"
#include "graphics/raster/GfxRect.h"

class GraphicsLib_Image;
class Renderer;

class GraphicsLib_ImageRegion {
 public:
  // Locks the image; the source rectangle is (0, 0, width, height) of a loaded image, all zero
  // otherwise.
  explicit GraphicsLib_ImageRegion(GraphicsLib_Image* image);
  GraphicsLib_ImageRegion(const GraphicsLib_ImageRegion&) = delete;
  GraphicsLib_ImageRegion& operator=(const GraphicsLib_ImageRegion&) = delete;
  // Does not unlock the image: regions end with Release.
  virtual ~GraphicsLib_ImageRegion() = default;

  // A region on the same image (with its own lock) and this region's settings; null without memory.
  virtual GraphicsLib_ImageRegion* Clone();
  // The four bytes red, green, blue, alpha when a transparent colour is set, else null.
  virtual const Colour* GetTransparentColour() const;
  virtual const GfxRect* GetRect() const { return &rect_; }
  // Two ints: x, y.
  virtual const int* GetOffset() const { return offset_; }
  // Null clears the transparent colour.
  virtual void SetTransparentColour(const Colour* colour);
  virtual void SetRect(const GfxRect* rect);
  virtual void SetOffset(const int* offset);
  // Draws the part of the source rectangle given relative to it at (x, y) + offset.
  virtual bool DrawPart(Renderer* renderer, int x, int y, const GfxRect* part);
  // Draws the source rectangle at (x, y) + offset: transparent colour first, else the image's
  // mask, else a plain copy.
  virtual bool Draw(Renderer* renderer, int x, int y);
  // Unlocks the image (a memory image may go with it) and destroys the region.
  virtual void Release();
  virtual GraphicsLib_Image* GetImage() const { return image_; }

 private:
  bool BlitArea(Renderer* renderer, int x, int y, int width, int height, int sourceX, int sourceY);

  GraphicsLib_Image* image_;
  int offset_[2] = {0, 0};
  GfxRect rect_;
  Colour transparent_;
};

// A sprite: a rectangle of one of the frame's bitmaps with a destination in the drawing element's
// coordinates, an extra offset and an optional transparent colour, drawn through the element's
// canvas. The text form is "bitmap[,x,y,w,h[,...]]" where the bitmap is a registered id, a name
// or a file (registered on first use); what follows h depends on the number of items: dx; dx, dy;
// red, green, blue; dx, dy, red, green (no colour); dx, dy, red, green, blue.
#pragma once

#include <memory>

#include "foundation/Colour.h"
#include "skin/SkinRect.h"

class BitmapList;
class SkinBitmap;
class SkinCanvas;

class BitmapReference {
 public:
  // Nothing to draw.
  BitmapReference();
  BitmapReference(const char* text, BitmapList* bitmaps, bool& hasColour);
  // Also gives the parse result (the number of items, -1 when the bitmap cannot be had).
  BitmapReference(const char* text, BitmapList* bitmaps, bool& hasColour, int& result);
  // The same id, rectangles, colour and offset; the bitmap object is fetched again.
  BitmapReference(const BitmapReference& other);
  BitmapReference& operator=(const BitmapReference&) = delete;
  virtual ~BitmapReference();

  int Parse(const char* text, bool& hasColour);
  virtual void Draw(SkinCanvas* canvas);
  // The pen colour through the bitmap as coverage (grey bitmaps only).
  void DrawAlpha(SkinCanvas* canvas);
  void GetPosition(int& x, int& y) const;
  // Moves the destination (or the source) keeping its size.
  void SetPosition(int x, int y);
  void SetSourcePosition(int x, int y);
  // Takes another part of the bitmap (edges ordered); the destination keeps its origin and takes
  // the part's size.
  void SetSource(const SkinRect& source);
  void SetOffset(int dx, int dy);
  // Leaves this colour out when drawing (buttons key their look bitmaps with the enabled one's).
  void SetTransparentColour(const Colour& colour);

  int GetBitmapId() const { return bitmapId_; }
  int GetOffsetX() const { return offsetX_; }
  int GetOffsetY() const { return offsetY_; }
  SkinBitmap* GetBitmap() const { return bitmap_.get(); }
  const SkinRect& GetSource() const { return source_; }
  const SkinRect& GetDestination() const { return destination_; }
  const Colour& GetTransparentColour() const { return transparentColour_; }

 private:
  int bitmapId_ = 0;
  int offsetX_ = 0;
  int offsetY_ = 0;
  BitmapList* bitmapList_ = nullptr;
  std::unique_ptr<SkinBitmap> bitmap_;
  Colour transparentColour_;
  SkinRect source_;
  SkinRect destination_;
};

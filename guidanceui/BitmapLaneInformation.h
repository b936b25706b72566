// The lanes before the next manoeuvre as a row of lane arrows between separators, from skin
// masks: every arrow a lane allows is drawn as its outline in the arrow colour with its inline
// in the inline colour inside, so that it shows framed; the arrows of the direction the route
// takes get their outline once more on top and show solid. A row too wide for the element shows
// the lanes on the route's side and a more-lanes sign for the others.
//
// The status observable tells it of a change (StatusElement), so new lanes show at once, not only
// at the next repaint that something else causes. Its paint reads the lane items under the
// observable's lock.
#pragma once

#include <cstdint>

#include "guidanceui/ElementBitmaps.h"
#include "guidanceui/StatusElement.h"

class GpsStatusObservable;
class MaskDrawing;

class BitmapLaneInformation : public StatusElement {
 public:
  static constexpr const char* kClassName = "BitmapLaneInformation";

  explicit BitmapLaneInformation(SkinNode* node);

  void PaintContent(SkinCanvas* canvas) override;

  // Draws the lanes through the drawing given (what PaintContent does over its canvas); false
  // when there is no row to draw.
  bool PaintWith(MaskDrawing& drawing);

  const ElementBitmaps::List& GetInlineArrows() const { return inline_; }
  const ElementBitmaps::List& GetOutlineArrows() const { return outline_; }
  BitmapReference* GetPart(const char* name) const { return bitmaps_.Named(name); }

 private:
  ElementBitmaps bitmaps_;
  ElementBitmaps::List inline_;
  ElementBitmaps::List outline_;
};

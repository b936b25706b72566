// A scroll bar that draws a track and a thumb: the thumb's length and place follow the owner's
// scroll state, dragging the thumb scrolls the owner to the matching position, and a tap on the
// track scrolls it by the tap units towards the tap.
#pragma once

#include "foundation/Colour.h"
#include "skin/LogicalScrollBar.h"

class SimpleScrollBar : public LogicalScrollBar {
 public:
  static constexpr int kKind = 32;

  explicit SimpleScrollBar(SkinNode* node);

  int Create() override;
  void SetScrollInfo(int total, int first, int visible) override;
  void ButtonScroll(bool forward, int units) override;
  void SetUnits(int value, int which) override;
  void OnResized(const SkinRect& oldRect) override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnDragOver(int x, int y, SkinElement* elementUnderPointer) override;

  // The thumb as drawn, in the bar's own coordinates.
  SkinRect GetThumbRect() const;
  int GetThumbStart() const { return thumbStart_; }
  int GetThumbLength() const { return thumbLength_; }
  int GetTapUnits() const { return tapUnits_; }
  bool IsDragging() const { return dragging_; }

 private:
  int TrackLength() const;
  void ComputeThumb();
  // One step of a drag to the point; the last one (the release) always reaches the owner.
  void DragStep(int x, int y, bool last);
  // A units (tap) or page (button) step of the kind; nothing with 0 units or nothing to scroll.
  void Step(int kind, int units, bool backward);
  void Deliver(int kind, int position, int direction, bool toOwner);

  int thumbStart_ = 0;
  int thumbLength_ = 0;
  bool dragging_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  bool noThumbBorder_ = false;
  int tapUnits_ = 1;
  Colour thumbColour_;
};

// The lanes before the next manoeuvre as a row of lane arrows between separators, from skin
// masks: every arrow a lane allows is drawn as its outline in the arrow colour with its inline
// in the inline colour inside, so that it shows framed; the arrows of the direction the route
// takes get their outline once more on top and show solid. A row too wide for the element shows
// the lanes on the route's side and a more-lanes sign for the others.
//
// The status observable tells it of a change; it posts itself a repaint. Its paint reads the lane
// items under the observable's lock.
#pragma once

#include <cstdint>

#include "guidanceui/ElementBitmaps.h"
#include "mapview/GpsStatusObserver.h"
#include "skin/SkinElement.h"

class GpsStatusObservable;
class MaskDrawing;

class BitmapLaneInformation : public SkinElement, public GpsStatusObserver {
 public:
  static constexpr const char* kClassName = "BitmapLaneInformation";

  explicit BitmapLaneInformation(SkinNode* node);
  ~BitmapLaneInformation() override;

  // Set by the element factory before Create.
  void SetObservable(GpsStatusObservable* observable) { observable_ = observable; }

  int Create() override;
  void Destroy() override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnUserEvent(SEV_USER* event) override;
  // Posts one repaint; any thread.
  void Update() override;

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
  GpsStatusObservable* observable_ = nullptr;
};

// The manoeuvre icon composed from the skin designer's pictures: a road per leg of the junction
// or roundabout in the street colour, the arrow of the exit leg and the roundabout's ring over
// them, and single pictures for turning back, keeping left or right, the arrival and, without a
// route, the direction to the destination. Every picture is a grey mask blended in its tint.
//
// Like the vector icon it is told of changes by the status observable (StatusElement); its paint
// reads the observable under its lock (GpsStatusObserver::Paint), which
// picks the drawing. The ramp layouts draw nothing.
#pragma once

#include <vector>

#include "guidanceui/ElementBitmaps.h"
#include "guidanceui/StatusElement.h"
#include "skin/SkinPen.h"

class GpsStatusObservable;
class MaskDrawing;

class BitmapIconPanel : public StatusElement {
 public:
  static constexpr const char* kClassName = "BitmapIconPanel";

  // The lists, by leg or direction.
  enum ListId { kRoundaboutCounterClockwise, kRoundaboutClockwise, kRoundaboutRoads, kJunctionArrows,
                kJunctionRoads, kHomingArrows, kListCount };

  explicit BitmapIconPanel(SkinNode* node);

  void PaintContent(SkinCanvas* canvas) override;

  // Paints through the drawing given (what PaintContent does over its canvas); false when no
  // operation ran.
  bool PaintWith(MaskDrawing& drawing);

  const ElementBitmaps::List& GetList(ListId id) const { return lists_[id]; }
  // A single picture by its property name; null when the skin gives none.
  BitmapReference* GetPicture(const char* name) const { return bitmaps_.Named(name); }
  const std::vector<SkinPoint>& GetJunctionOffsets() const { return junctionOffsets_; }
  bool ShowsSideStreets() const { return showSideStreets_; }

  void PaintDestinationReached(GpsStatusObservable& status) override;
  void PaintHoming(GpsStatusObservable& status) override;
  void PaintJunction(GpsStatusObservable& status) override;
  void PaintPreAnnounce(GpsStatusObservable& status, int direction) override;
  void PaintRoundaboutRight(GpsStatusObservable& status) override;
  void PaintRoundaboutLeft(GpsStatusObservable& status) override;

 private:
  const Colour& ArrowColour() const { return colours[0]; }
  const Colour& StreetColour() const { return colours[1]; }
  void DrawPicture(const char* name);
  // The roads of the legs in the mask but entry and exit, at the offset.
  void DrawRoads(const GpsStatusObservable& status, const ElementBitmaps::List& roads, SkinPoint offset);
  void DrawLegsAndArrow(const GpsStatusObservable& status, const ElementBitmaps::List& arrows,
                        const ElementBitmaps::List& roads, const std::vector<SkinPoint>* offsets);
  void PaintRoundabout(GpsStatusObservable& status, ListId arrows, const char* fullTurn);

  bool showSideStreets_ = false;  // read and kept; no drawing uses it
  MaskDrawing* drawing_ = nullptr;  // only while painting
  ElementBitmaps bitmaps_;
  ElementBitmaps::List lists_[kListCount];
  std::vector<SkinPoint> junctionOffsets_;
};

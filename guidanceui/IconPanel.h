// The manoeuvre icon drawn from lines, polygons and circles: the roads of the junction or
// roundabout ahead in the street colour and the route through it as a solid arrow, on the icon's
// background. Every length derives from the height of the drawing rectangle, so one class serves
// every screen size.
//
// The status observable tells it of a change on the engine's thread; it only posts itself a
// repaint there. Painting runs on the user-interface thread and reads the observable under its
// lock (GpsStatusObserver::Paint), which picks the drawing operation.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "guidanceui/StatusElement.h"
#include "skin/SkinPen.h"

class GpsStatusObservable;
class IconDrawing;

// The lengths of the icon, all from the drawing rectangle's height.
struct IconGeometry {
  // The drawing rectangle of an element of that size with that border.
  static IconGeometry For(int width, int height, int border);

  int x1 = -1, x2 = -1, y1 = -1, y2 = -1;
  int b = 0;   // border width: the top of the drawing rectangle
  int H = 0;   // y2 - y1
  int Hp = 0;  // H + 1
  int W = 0;   // road half-width
  int A = 0;   // arrow half-width
  // With the margin rules: the junction and the roundabouts widen the roads, the ramps narrow the
  // arrow, so that two pixels of road show on each side of the arrow.
  int JunctionW() const { return W - A < 2 ? A + 2 : W; }
  int RampA() const { return W - A < 2 ? W - 2 : A; }
  int T() const { return 13 * Hp / 160; }           // the junction arrow's top margin
  int u() const { return 5 * (H + 17) / 160; }      // the junction arrowhead's overhang
  int R() const { return (19 * Hp + 80) / 160; }    // the roundabout arrowhead's half-width
};

class IconPanel : public StatusElement {
 public:
  static constexpr const char* kClassName = "IconPanel";

  explicit IconPanel(SkinNode* node);

  // Also fixes the drawing rectangle.
  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;

  // Paints through the drawing given (what PaintContent does over its canvas); false when no
  // operation drew.
  bool PaintWith(IconDrawing& drawing);
  const IconGeometry& GetGeometry() const { return geometry_; }

  void PaintDestinationReached(GpsStatusObservable& status) override;
  void PaintRampRight(GpsStatusObservable& status) override;
  void PaintRampLeft(GpsStatusObservable& status) override;
  void PaintHoming(GpsStatusObservable& status) override;
  void PaintJunction(GpsStatusObservable& status) override;
  void PaintPreAnnounce(GpsStatusObservable& status, int direction) override;
  void PaintRoundaboutRight(GpsStatusObservable& status) override;
  void PaintRoundaboutLeft(GpsStatusObservable& status) override;

 private:
  void FillBackground();
  void PaintUTurn(const GpsStatusObservable& status, int cx, int cy, int u);
  void PaintRoundabout(GpsStatusObservable& status, bool counterClockwise);
  void PaintRamps(GpsStatusObservable& status, bool right);
  void SideStreetStubs(const GpsStatusObservable& status, int xL, int xR, int y, int step, int length);
  SkinPen LimitPen(const GpsStatusObservable& status) const;

  bool showSideStreets_ = false;
  IconDrawing* drawing_ = nullptr;  // only while painting
  Colour streetColour_;
  Colour streetLimitColour_;
  Colour houseColour_;
  Colour gpsErrorHouseColour_;
  Colour iconBackground_;
  Colour arrowColour_;
  const char* destinationReached_ = nullptr;  // the node's text
  IconGeometry geometry_;
};

// A compass rose drawn from primitives: a ring, four main points with their labels, four
// intermediate points between them, and two pointers at the top marking the direction of travel.
// The rose turns so that the displayed heading of the heading observable is up, and takes the
// invalid colour while the position is not valid (the pointers keep their fill).
//
// Skin: "fontbigpointofcompass", "fontsmallpointofcompass", "sizebigpointofcompass",
// "sizesmallpointofcompass" (radii in pixels), "fgcolor", and "FgColorByInvalidGPS" (taken from the
// parent when the element has none). The labels are skin texts 7600 (north) to 7607 (north-west).
// The rose is laid out from the element's width: the points need an element wider than four
// times the larger radius; a narrower one shows only the pointers.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "mapview/RepaintingObserver.h"
#include "skin/SkinElement.h"

class AppElementFactory;

class CompassPrimitiveElement : public SkinElement {
 public:
  static constexpr const char* kClassName = "CompassPrimitiveElement";
  static constexpr int kFirstLabelText = 7600;

  explicit CompassPrimitiveElement(SkinNode* node);

  static SkinElement* Make(SkinNode* node, AppElementFactory& factory);

  // What the screen attaches to the heading observable.
  AttachableObserver& GetObserver() { return observer_; }

  // The layout for a width: the larger point radius, the ring's radius and centre height.
  struct Layout {
    int size = 0;
    int radius = 0;
    int centreX = 0;
    int centreY = 0;
  };
  Layout GetLayout() const;
  const Colour& GetInvalidColour() const { return invalidColour_; }

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;

 private:
  int NumberProperty(const char* name);
  // The four points a quarter turn apart, starting from north turned by the angle.
  void DrawPoints(SkinCanvas* canvas, const Layout& layout, int angle, bool main);

  RepaintingObserver observer_{*this};
  int bigFont_ = 0;
  int smallFont_ = 0;
  Colour foreground_;
  std::uint32_t bigSize_ = 0;
  std::uint32_t smallSize_ = 0;
  Colour current_;
  Colour invalidColour_;
};

// A compass rose from pre-turned bitmaps: state i shows the rose turned clockwise by i * 360 / n
// degrees, and each paint picks the one that puts the displayed heading up. The heading comes from
// the heading observable the screen attaches the element's observer to; each notification repaints.
//
// Skin: the states' bitmaps as for any multi-state icon, or one "bitmapreference" whose bitmap holds
// the states as frames of its size stacked top to bottom.
#pragma once

#include "mapview/RepaintingObserver.h"
#include "skin/NStateIcon.h"

class AppElementFactory;

class CompassBitmapElement : public NStateIcon {
 public:
  static constexpr const char* kClassName = "CompassBitmapElement";

  explicit CompassBitmapElement(SkinNode* node);

  // The element factory's maker.
  static SkinElement* Make(SkinNode* node, AppElementFactory& factory);
  // The state of n that shows a heading up (any heading in degrees, negative ones too).
  static int StateForHeading(int heading, int states);

  // What the screen attaches to the heading observable.
  AttachableObserver& GetObserver() { return observer_; }

  void Paint() override;

 private:
  void LoadStackedFrames();

  RepaintingObserver observer_{*this};
};

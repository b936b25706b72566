// The map's scale on the map screen: a short bar in black, white and black thirds inside a grey
// outline, centred in the element, with its distance ("200 m", "1,5 km") above or below it. The
// scale is the one of the picture on screen, read from the map view state at every paint; without
// a state the element shows nothing of its own.
//
// Skin properties: "yposscale" (the bar's top), "ypostext" (the label's band reaches from there to
// two pixels above the bar) and "minsizescale" (the bar length the distance is chosen for; the
// element's width without it).
#pragma once

#include <cstdint>

#include "skin/SkinElement.h"

class AppElementFactory;
class MapViewModel;
class UnitManager;

class ScaleElement : public SkinElement {
 public:
  static constexpr const char* kClassName = "ScaleElement";

  explicit ScaleElement(SkinNode* node);

  // The element factory's maker.
  static SkinElement* Make(SkinNode* node, AppElementFactory& factory);

  // The state whose rendered scale is shown (null: none); on the user-interface thread.
  void SetState(MapViewModel* state) { state_ = state; }
  // The units the label is given in; without this call the program's unit manager.
  void SetUnitManager(UnitManager* units) {
    units_ = units;
    unitsGiven_ = true;
  }

  void PaintContent(SkinCanvas* canvas) override;

 private:
  int NumberProperty(const char* name, int fallback);

  int minSize_ = 60;
  std::int16_t barY_ = 0;
  std::int16_t textY_ = 0;
  MapViewModel* state_ = nullptr;
  UnitManager* units_ = nullptr;
  bool unitsGiven_ = false;
};

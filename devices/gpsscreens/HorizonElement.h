// A decoration of the GPS screens ("HorizonElement"): an arc of "periphel" pixels' height in
// "fgcolor" (black when not given) over a field in the element's background colour.
#pragma once

#include "foundation/Colour.h"
#include "skin/SkinElement.h"

class HorizonElement : public SkinElement {
 public:
  static constexpr const char* kClassName = "HorizonElement";

  explicit HorizonElement(SkinNode* node) : SkinElement(node) {}

  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;

  int GetPeriphel() const { return periphel_; }
  const Colour& GetOutline() const { return outline_; }

 private:
  Colour outline_;
  int periphel_ = 0;
};

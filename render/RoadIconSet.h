// The road number shields, as the renderer reads them: per shield key (shield group x 100 + shield
// type) a definition with one variant per number of characters (index = characters - 1), each an
// icon id and an optional text box with the number's colour and font.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

struct RoadIconVariant {
  std::int32_t imageId = -1;
  bool hasTextBox = false;
  std::int16_t boxLeft = 0;  // the number's box within the image
  std::int16_t boxTop = 0;
  std::int16_t boxRight = 0;
  std::int16_t boxBottom = 0;
  Colour textColour;
  int font = 32;
};

class RoadIconDef {
 public:
  virtual ~RoadIconDef() = default;
  // The variant at an index (characters - 1), or null.
  virtual const RoadIconVariant* GetVariant(int index) const = 0;
};

class RoadIconSet {
 public:
  virtual ~RoadIconSet() = default;
  // The definition of a shield key, or null.
  virtual const RoadIconDef* FindDefinition(int key) = 0;
};

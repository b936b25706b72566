// The road number shields, as the renderer and the guidance screens read them: per shield key
// (country x 100 + road-number class) a definition with its variants in ascending number of
// characters, each an icon id and an optional text box, and the number's colours and font.
#pragma once

#include <cstdint>

#include "foundation/Colour.h"

struct RoadIconVariant {
  std::int32_t imageId = -1;  // -1: the bitmap was not found
  std::uint8_t characters = 0;  // the longest number the bitmap holds (0 unless given)
  bool hasTextBox = false;
  std::uint16_t boxLeft = 0;  // the number's box within the image
  std::uint16_t boxTop = 0;
  std::uint16_t boxRight = 0;
  std::uint16_t boxBottom = 0;
};

class RoadIconDef {
 public:
  virtual ~RoadIconDef() = default;
  // The variant at an index of the ascending order, or null. With one variant per length from
  // 1 on (as the program's own file has) the index is the number of characters - 1.
  virtual const RoadIconVariant* GetVariant(int index) const = 0;
  // The first variant, in ascending order, that holds at least that many characters, or null
  // when every variant is shorter.
  virtual const RoadIconVariant* FindVariant(int characters) const = 0;
  virtual Colour GetTextColour() const = 0;
  virtual Colour GetTextBackgroundColour() const = 0;
  // The skin font number of the number text.
  virtual int GetFont() const = 0;
};

class RoadIconSet {
 public:
  virtual ~RoadIconSet() = default;
  // The definition of a shield key, or null.
  virtual const RoadIconDef* FindDefinition(int key) = 0;
};

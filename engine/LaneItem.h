// One lane of a junction: the lane's number, the exit sector it serves and its arrow kind. The
// manoeuvre records of route segments and the guidance snapshot hold them in LaneItemArrays.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/OwnedItemArray.h"

class LaneItem {
 public:
  LaneItem() = default;
  LaneItem(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) : codes{c0, c1, c2} {}
  virtual ~LaneItem() = default;

  // codes[0] lane number, codes[1] exit sector served (0 to 15), codes[2] arrow kind.
  std::uint8_t codes[3] = {0, 0, 0};
};

using LaneItemArray = OwnedItemArray<LaneItem>;

std::ostream& operator<<(std::ostream& os, const LaneItem& item);

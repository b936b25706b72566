// A road or route segment drawn in the outline stage and kept for the fill stage: map coordinates
// of both ends, class and kind. New records are all zero.
#pragma once

#include <cstdint>

struct KeptSegment {
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t x1 = 0;
  std::int32_t y2 = 0;
  std::uint8_t roadClass = 0;
  std::uint8_t kind = 0;
};

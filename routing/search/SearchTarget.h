// One entry of a calculation's seed list: a directed link and the share of it that lies beyond
// the route point (percent). The calculator lists every route-point candidate twice, once per
// direction of its link, the reverse direction with 100 minus the percentage.
#pragma once

#include <cstdint>

struct SearchTarget {
  std::uint8_t percent = 100;
  std::int32_t kind = 0;
  std::uint32_t link = 0;
};

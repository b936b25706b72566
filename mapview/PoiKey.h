// A POI key of the POI category file: a 32-bit code, its agent (the data source) in bits 24 to 31
// and the source's own POI number below, and an extra word, 0 for every key the file gives.
#pragma once

#include <cstdint>

#include "routing/PoiTypeRangeList.h"

struct PoiKey {
  std::uint32_t code = 0;
  std::uint32_t extra = 0;

  static PoiKey Of(std::uint8_t agent, std::uint32_t number) {
    return PoiKey{(std::uint32_t{agent} << 24) | (number & 0xFFFFFFu), 0};
  }
  std::uint8_t Agent() const { return static_cast<std::uint8_t>(code >> 24); }
  // As a range bound: the code in the low word, the extra word above.
  std::uint64_t Bound() const { return (std::uint64_t{extra} << 32) | code; }
};

// The range lower..upper of two keys.
inline PoiTypeRange RangeOf(const PoiKey& lower, const PoiKey& upper) { return PoiTypeRange{upper.Bound(), lower.Bound()}; }

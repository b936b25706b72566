// Which map layers the render engine draws at a scale: six levels, each a threshold in metres per
// pixel and the set of layer numbers drawn up to it. Bits 0, 1 and 7 to 22 are drawn at every
// scale, bit 2 up to 66 m/px, bit 3 up to 26, bits 4 and 5 up to 10 and bit 6 up to 5.
#pragma once

#include <array>
#include <cstdint>

#include "render/BitSet.h"

class DetailLevelTable {
 public:
  static constexpr int kLevels = 6;

  DetailLevelTable();
  // The set of the first level whose threshold is at least the scale; the last level's when none.
  const BitSet& Lookup(std::uint16_t scale) const;
  std::uint16_t Threshold(int level) const { return entries_[static_cast<std::size_t>(level)].threshold; }

 private:
  struct Entry {
    std::uint16_t threshold = 0;
    BitSet layers;
  };
  std::array<Entry, kLevels> entries_;
};

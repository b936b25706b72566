/*
 * Builds the six layer sets once in the constructor; Lookup then scans them from the finest scale
 * to the coarsest.
 */
#include "render/DetailLevelTable.h"

DetailLevelTable::DetailLevelTable() {
  struct Level {
    std::uint16_t threshold;
    // The bits from 1 to 6 that the level draws besides 0, 12 and 7 to 22.
    bool bits[7];
  };
  // Thresholds must stay in ascending order because Lookup takes the first that fits. Index 0 of
  // each bits row is a filler that the loop below skips.
  static constexpr Level kTable[kLevels] = {
      {5, {false, true, true, true, true, true, true}},    {10, {false, true, true, true, true, true, false}},
      {26, {false, true, true, true, false, false, false}}, {66, {false, true, true, false, false, false, false}},
      {199, {false, true, false, false, false, false, false}}, {666, {false, true, false, false, false, false, false}},
  };
  for (int level = 0; level < kLevels; ++level) {
    Entry& e = entries_[static_cast<std::size_t>(level)];
    e.threshold = kTable[level].threshold;
    e.layers.Set(0, true);
    e.layers.Set(12, true);
    for (int bit = 1; bit <= 6; ++bit) {
      if (kTable[level].bits[bit]) e.layers.Set(bit, true);
    }
    for (const int bit : {7, 8, 11, 10, 9, 14, 13, 15, 16, 17, 18, 19, 20, 21, 22}) e.layers.Set(bit, true);
  }
}

const BitSet& DetailLevelTable::Lookup(std::uint16_t scale) const {
  for (const Entry& e : entries_) {
    // The threshold itself still belongs to its level: 66 picks the fourth entry, 67 the fifth,
    // and 700 falls through to the last.
    if (e.threshold >= scale) return e.layers;
  }
  return entries_.back().layers;
}

// House-number runs of a road element, as the run list of a block's name part carries them: one
// item per run, the items of one element side by side (see search/HouseNumberTask.h for the
// layout the reader decodes).
#pragma once

#include <cstdint>
#include <vector>

struct MapHouseNumberRun {
  std::uint32_t first = 0;  // the smallest number of the run
  std::uint32_t last = 0;   // the largest
  std::uint8_t side = 0;    // 0 or 1
  bool mixed = false;       // every number between, not one parity
  // Set when the numbers fall towards the element's first point: the reader puts a number at
  // 1 minus its share from the first point.
  bool direction = false;

  friend bool operator==(const MapHouseNumberRun&, const MapHouseNumberRun&) = default;
};

// The item's form (short: start and count below 256), its flag bits 1-3 of byte 0 and the body
// after byte 0; false when the numbers do not fit the long form (20-bit start and count).
bool EncodeHouseNumberRun(const MapHouseNumberRun& run, bool& shortItem, std::uint8_t& flags,
                          std::vector<std::uint8_t>& body);

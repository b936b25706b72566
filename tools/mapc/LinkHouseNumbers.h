// The house-number runs of the road links, kept for the links that have any: most links of a
// country carry no number, and an empty list in each of its millions of links would cost more
// than all the runs together. The "housenumbers" stage fills it; the road blocks are written with it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/mapwriter/HouseNumberRuns.h"

class LinkHouseNumbers {
 public:
  // Appends runs to the link's list (links come in any order; ascending is the quick one).
  void Add(std::uint32_t link, std::span<const MapHouseNumberRun> runs);
  // The link's runs in the order they were added; empty when it has none.
  std::span<const MapHouseNumberRun> Of(std::uint32_t link) const;
  bool Empty() const { return runs_.empty(); }

 private:
  std::vector<std::uint32_t> links_;  // the link of each run, ascending
  std::vector<MapHouseNumberRun> runs_;
};

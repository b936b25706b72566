/*
 * Keeps two parallel arrays ordered by link, so that a binary search in one locates the runs in
 * the other.
 */
#include "tools/mapc/LinkHouseNumbers.h"

#include <algorithm>

void LinkHouseNumbers::Add(std::uint32_t link, std::span<const MapHouseNumberRun> runs) {
  // Behind the runs of every link up to this one.
  const auto at = std::upper_bound(links_.begin(), links_.end(), link);
  // Taken before the insert invalidates at; links 5, 5, 9 and a new 5 give 2.
  const auto offset = at - links_.begin();
  links_.insert(at, runs.size(), link);
  runs_.insert(runs_.begin() + offset, runs.begin(), runs.end());
}

std::span<const MapHouseNumberRun> LinkHouseNumbers::Of(std::uint32_t link) const {
  const auto [first, last] = std::equal_range(links_.begin(), links_.end(), link);
  // A later Add may invalidate this view.
  return {runs_.data() + (first - links_.begin()), static_cast<std::size_t>(last - first)};
}

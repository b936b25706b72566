#include "routing/PoiTypeRangeList.h"

#include <algorithm>

bool PoiTypeRange::Touches(const PoiTypeRange& other) const {
  if (LowerCode() <= other.UpperCode() && UpperCode() >= other.LowerCode()) return true;
  return std::uint64_t{other.UpperCode()} + 1 == LowerCode() || std::uint64_t{UpperCode()} + 1 == other.LowerCode();
}

void PoiTypeRangeList::Merge() {
  std::size_t i = 0;
  while (i < ranges_.size()) {
    std::size_t j = 0;
    while (j < ranges_.size() && (j == i || !ranges_[i].Touches(ranges_[j]))) ++j;
    if (j == ranges_.size()) {
      ++i;
      continue;
    }
    const std::size_t u = std::min(i, j), v = std::max(i, j);
    PoiTypeRange& kept = ranges_[u];
    const PoiTypeRange& gone = ranges_[v];
    if (gone.LowerCode() < kept.LowerCode()) kept.lower = gone.lower;
    if (gone.UpperCode() > kept.UpperCode()) kept.upper = gone.upper;
    ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(v));
    i = u;
  }
}

#include "mapview/PoiRangeIndex.h"

#include <algorithm>
#include <iterator>

void PoiRangeIndex::Add(std::uint32_t lower, std::uint32_t upper, const PoiType* type) {
  if (lower > upper) return;
  // The first span that may hold lower, then every span that starts within the range: the gaps
  // between them are this range's pieces, and they merge with it into one span.
  auto span = claimed_.upper_bound(lower);
  if (span != claimed_.begin() && std::prev(span)->second >= lower) --span;
  std::uint64_t next = lower;  // the first code not yet claimed or given a piece (past 32 bits at the end)
  std::uint32_t first = lower, last = upper;
  while (span != claimed_.end() && span->first <= upper) {
    if (span->first > next) pieces_.emplace(static_cast<std::uint32_t>(next), Piece{span->first - 1, type});
    next = std::max<std::uint64_t>(next, std::uint64_t{span->second} + 1);
    first = std::min(first, span->first);
    last = std::max(last, span->second);
    span = claimed_.erase(span);
  }
  if (next <= upper) pieces_.emplace(static_cast<std::uint32_t>(next), Piece{upper, type});
  claimed_.emplace(first, last);
}

const PoiType* PoiRangeIndex::Find(std::uint32_t code) const {
  auto piece = pieces_.upper_bound(code);
  if (piece == pieces_.begin()) return nullptr;
  --piece;
  return code <= piece->second.last ? piece->second.type : nullptr;
}

void PoiRangeIndex::Clear() {
  pieces_.clear();
  claimed_.clear();
}

#include "routing/PoiTypeRangeList.h"

#include <algorithm>

bool PoiTypeRange::Touches(const PoiTypeRange& other) const {
  if (LowerCode() <= other.UpperCode() && UpperCode() >= other.LowerCode()) return true;
  return std::uint64_t{other.UpperCode()} + 1 == LowerCode() || std::uint64_t{UpperCode()} + 1 == other.LowerCode();
}

namespace {

// Codes the wrong way round: the range holds no code, joins nothing and stays where it stands.
bool WrongWayRound(const PoiTypeRange& range) { return range.LowerCode() > range.UpperCode(); }

// No range carries an extra word.
bool PlainRanges(const std::vector<PoiTypeRange>& ranges) {
  return std::all_of(ranges.begin(), ranges.end(),
                     [](const PoiTypeRange& r) { return r.lower == r.LowerCode() && r.upper == r.UpperCode(); });
}

// For ranges that hold their codes in order, joining touching ones until none touch leaves one range
// for each stretch of codes the ranges cover without a gap, whichever pairs are joined first; each
// stays where the first of its ranges stood. A sweep in the order of the lower codes finds the
// stretches in n log n steps (the pairwise scan takes the square of n).
// A range whose codes are the wrong way round holds no code and joins nothing: it stays as it is,
// in its place among the stretches, as in the pairwise scan. (Were it joined, it would vanish into
// a stretch or not depending on the order the stretch's pieces were joined in, and change no code
// either way.)
void MergeSorted(std::vector<PoiTypeRange>& ranges) {
  std::vector<std::size_t> order;
  order.reserve(ranges.size());
  struct Stretch {
    std::size_t first;
    PoiTypeRange range;
  };
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (!WrongWayRound(ranges[i])) {
      order.push_back(i);
    } else {
      stretches.push_back(Stretch{i, ranges[i]});
    }
  }
  std::sort(order.begin(), order.end(), [&ranges](std::size_t a, std::size_t b) {
    return ranges[a].lower != ranges[b].lower ? ranges[a].lower < ranges[b].lower : a < b;
  });
  const std::size_t empty = stretches.size();
  for (const std::size_t i : order) {
    const PoiTypeRange& r = ranges[i];
    if (stretches.size() > empty && r.lower <= stretches.back().range.upper + 1) {
      Stretch& s = stretches.back();
      s.range.upper = std::max(s.range.upper, r.upper);
      s.first = std::min(s.first, i);
    } else {
      stretches.push_back(Stretch{i, r});
    }
  }
  std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.first < b.first; });
  ranges.clear();
  for (const Stretch& s : stretches) ranges.push_back(s.range);
}

}  // namespace

void PoiTypeRangeList::Merge() {
  if (PlainRanges(ranges_)) {
    MergeSorted(ranges_);
  } else {
    MergePairByPair();
  }
}

void PoiTypeRangeList::MergePairByPair() {
  std::size_t i = 0;
  while (i < ranges_.size()) {
    std::size_t j = 0;
    if (WrongWayRound(ranges_[i])) {
      j = ranges_.size();
    } else {
      while (j < ranges_.size() && (j == i || WrongWayRound(ranges_[j]) || !ranges_[i].Touches(ranges_[j]))) ++j;
    }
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

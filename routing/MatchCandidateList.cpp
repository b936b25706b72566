/*
 * Keeps the nearest route segment candidates for a position, up to a fixed capacity, and picks the
 * one that best fits a heading. Offer finds the place by distance and InsertAt shifts five
 * parallel columns together, so one index always describes one candidate and the distances stay
 * ascending. SelectBest then weighs distance against heading over the filled slots. Segments are
 * held as plain pointers and must still exist when SelectBest reads their headings.
 */
#include "routing/MatchCandidateList.h"

#include <algorithm>
#include <ostream>

#include "routing/RouteSegment.h"

namespace {

// Difference of two headings folded to 0..180.
int HeadingDifference(int a, int b) {
  // The remainder can be negative in C++, hence the correction: 10 and 350 give -340, then 20. The
  // opposite order gives 340, which folds to 20 as well.
  int d = (a - b) % 360;
  if (d < 0) d += 360;
  return d > 180 ? 360 - d : d;
}

}  // namespace

// At least one slot must exist, because InsertAt reads the distance at capacity_ - 1.
MatchCandidateList::MatchCandidateList(std::int16_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {
  const auto n = static_cast<std::size_t>(capacity_);
  distances_.assign(n, kEmpty);
  segmentIndices_.assign(n, 0);
  edges_.assign(n, 0);
  segments_.assign(n, nullptr);
  sections_.assign(n, 0);
}

// Only distances and segments are reset; the other columns keep old values, which SelectBest does
// not reach while count_ is 0.
void MatchCandidateList::Clear() {
  std::fill(distances_.begin(), distances_.end(), kEmpty);
  std::fill(segments_.begin(), segments_.end(), nullptr);
  count_ = 0;
  worst_ = kEmpty;
}

bool MatchCandidateList::Offer(std::int32_t distance, RouteSegment* segment, std::int32_t segmentIndex,
                               std::uint8_t edge, std::int16_t sectionIndex) {
  if (distance > kMaxDistance) return false;
  const auto end = distances_.begin() + count_;
  // lower_bound puts a new candidate before those of equal distance. In a full list holding 5 and
  // 8, another 8 gets k = 1 and replaces the old 8.
  const int k = static_cast<int>(std::lower_bound(distances_.begin(), end, distance) - distances_.begin());
  // A full list whose entries are all nearer keeps them (callers do not offer such distances).
  if (k >= capacity_) return false;
  InsertAt(k, Entry{distance, segmentIndex, edge, segment, sectionIndex});
  return true;
}

void MatchCandidateList::InsertAt(int k, const Entry& e) {
  if (k < 0 || k > count_ || k >= capacity_) return;
  // From the last slot that stays in the list down to k, every column moves one place.
  const int last = count_ < capacity_ ? count_ : capacity_ - 1;
  // Moving from the back copies each entry before it is overwritten. In a full list the farthest
  // entry drops out.
  for (int i = last; i > k; --i) {
    const auto to = static_cast<std::size_t>(i);
    const auto from = to - 1;
    distances_[to] = distances_[from];
    segmentIndices_[to] = segmentIndices_[from];
    edges_[to] = edges_[from];
    segments_[to] = segments_[from];
    sections_[to] = sections_[from];
  }
  const auto at = static_cast<std::size_t>(k);
  distances_[at] = e.distance;
  segmentIndices_[at] = e.segmentIndex;
  edges_[at] = e.edge;
  segments_[at] = e.segment;
  sections_[at] = e.sectionIndex;
  if (count_ < capacity_) ++count_;
  // The last slot holds kEmpty until the list is full, so worst_ does too.
  worst_ = distances_[static_cast<std::size_t>(capacity_ - 1)];
}

bool MatchCandidateList::SelectBest(int heading, std::int32_t* segmentIndex, std::uint8_t* edge,
                                    std::int32_t* distance, std::int16_t* sectionIndex) const {
  int best = -1;
  std::int64_t bestScore = 0;
  for (int i = 0; i < count_; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const RouteSegment* segment = segments_[at];
    // A candidate without a segment is given the wanted heading and so gets no penalty.
    const int edgeHeading = segment != nullptr ? segment->GetHeadingAt(edges_[at]) : heading;
    // Each full 10 degrees of deviation costs one unit of distance, at most 18. Distance 20 at 90
    // degrees off scores 29 and loses to distance 25 at 10 degrees off, which scores 26.
    const std::int64_t score =
        static_cast<std::int64_t>(distances_[at]) + HeadingDifference(edgeHeading, heading) / 10;
    // On equal scores the earlier entry stays, which is never the farther one.
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  // With no candidates the outputs are left untouched; otherwise the distance returned is the
  // stored one, without the heading penalty.
  if (best < 0) return false;
  const auto at = static_cast<std::size_t>(best);
  if (segmentIndex != nullptr) *segmentIndex = segmentIndices_[at];
  if (edge != nullptr) *edge = edges_[at];
  if (distance != nullptr) *distance = distances_[at];
  if (sectionIndex != nullptr) *sectionIndex = sections_[at];
  return true;
}

MatchCandidateList::Entry MatchCandidateList::At(int i) const {
  // The bound is the capacity, not the count, so a slot not in use can be read as well; its
  // distance is kEmpty.
  if (i < 0 || i >= capacity_) return Entry{};
  const auto at = static_cast<std::size_t>(i);
  return Entry{distances_[at], segmentIndices_[at], edges_[at], segments_[at], sections_[at]};
}

std::ostream& operator<<(std::ostream& os, const MatchCandidateList::Entry& e) {
  return os << "Candidate(distance=" << e.distance << " segment=" << e.segmentIndex << " edge=" << int(e.edge)
            << " section=" << e.sectionIndex << ")";
}

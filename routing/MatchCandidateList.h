// The few nearest places on the route that a full match found, sorted by distance. When the
// vehicle could be on several roads of the route at once (parallel carriageways, a loop), the
// heading of the vehicle picks among them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

class RouteSegment;

class MatchCandidateList {
 public:
  static constexpr std::int32_t kEmpty = 0x7FFFFFFF;
  // Places farther from the route than this (metres) are no candidates.
  static constexpr std::int32_t kMaxDistance = 299;

  struct Entry {
    std::int32_t distance = kEmpty;  // metres
    std::int32_t segmentIndex = 0;
    std::uint8_t edge = 0;
    RouteSegment* segment = nullptr;
    std::int16_t sectionIndex = 0;
  };

  explicit MatchCandidateList(std::int16_t capacity);
  virtual ~MatchCandidateList() = default;
  MatchCandidateList(const MatchCandidateList&) = delete;
  MatchCandidateList& operator=(const MatchCandidateList&) = delete;

  void Clear();
  // False (nothing kept) for a distance above kMaxDistance. Otherwise the entry goes before the
  // first one whose distance is not smaller, so a later candidate ranks before an equal earlier
  // one; when the list is full the last entry drops out. Callers offer only distances not above
  // GetWorst.
  bool Offer(std::int32_t distance, RouteSegment* segment, std::int32_t segmentIndex, std::uint8_t edge,
             std::int16_t sectionIndex);
  // Stores the entry at k (k up to the count), moving the later entries one place down.
  void InsertAt(int k, const Entry& entry);
  // The entry with the smallest distance plus a tenth of the difference between its edge heading
  // and the given heading (the earlier entry on a tie); false when the list is empty.
  bool SelectBest(int heading, std::int32_t* segmentIndex, std::uint8_t* edge, std::int32_t* distance,
                  std::int16_t* sectionIndex) const;

  // The distance in the last slot: kEmpty until the list is full.
  std::int32_t GetWorst() const { return worst_; }
  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  Entry At(int i) const;

 private:
  std::int32_t worst_ = kEmpty;
  std::int16_t capacity_;
  std::int16_t count_ = 0;
  std::vector<std::int32_t> distances_;
  std::vector<std::int32_t> segmentIndices_;
  std::vector<std::uint8_t> edges_;
  std::vector<RouteSegment*> segments_;
  std::vector<std::int16_t> sections_;
};

std::ostream& operator<<(std::ostream& os, const MatchCandidateList::Entry& e);

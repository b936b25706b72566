// The POI category ranges of a POI destination.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

// Both bounds are set from 32-bit values (high words 0); a range of one category has both equal.
struct PoiTypeRange {
  std::uint64_t upper = 0;
  std::uint64_t lower = 0;

  static PoiTypeRange Of(std::uint32_t lower, std::uint32_t upper) { return PoiTypeRange{upper, lower}; }
  friend bool operator==(const PoiTypeRange&, const PoiTypeRange&) = default;
};

std::ostream& operator<<(std::ostream& os, const PoiTypeRange& range);

class PoiTypeRangeList {
 public:
  void Assign(const PoiTypeRangeList& other) { ranges_ = other.ranges_; }
  // Sets the number of ranges (0 empties; new ones are {0, 0}).
  void SetSize(int size) { ranges_.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }
  int Add(const PoiTypeRange& range) {
    ranges_.push_back(range);
    return static_cast<int>(ranges_.size()) - 1;
  }
  int GetSize() const { return static_cast<int>(ranges_.size()); }
  const PoiTypeRange& GetAt(int index) const { return ranges_[static_cast<std::size_t>(index)]; }
  bool operator==(const PoiTypeRangeList&) const = default;

 private:
  std::vector<PoiTypeRange> ranges_;
};

std::ostream& operator<<(std::ostream& os, const PoiTypeRangeList& list);

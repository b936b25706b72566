// The POI category ranges of a POI destination, and the ranges a POI search is given for a
// category. A bound holds a 32-bit code in its low word (its agent in bits 24 to 31, the agent's
// own number below) and an extra word above it that rides along but is never compared.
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

  std::uint32_t UpperCode() const { return static_cast<std::uint32_t>(upper); }
  std::uint32_t LowerCode() const { return static_cast<std::uint32_t>(lower); }
  // lower <= code <= upper: a range whose lower code lies above its upper one holds none.
  bool Holds(std::uint32_t code) const { return LowerCode() <= code && code <= UpperCode(); }
  bool SameCodes(const PoiTypeRange& other) const {
    return UpperCode() == other.UpperCode() && LowerCode() == other.LowerCode();
  }
  // They share a code or one begins right after the other ends. The code after 0xFFFFFFFF is
  // taken in 64 bits: in 32 it would be 0, and a range ending at agent 255's last number would
  // touch agent 0's first code and merge into one range with every code of every agent between.
  bool Touches(const PoiTypeRange& other) const;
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
  const std::vector<PoiTypeRange>& Ranges() const { return ranges_; }
  void Clear() { ranges_.clear(); }
  void Append(const PoiTypeRangeList& other) { ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end()); }
  // Joins touching ranges until none touch; a union takes the smaller lower and the larger upper
  // bound, each whole, and stays at the lower of the two positions. A range whose codes are the
  // wrong way round holds no code: it joins nothing and keeps its place among the others.
  void Merge();
  // The same rule followed join by join (the square of the number of ranges in steps), ranges the
  // wrong way round left alone as well: what Merge does for ranges that carry extra words, and what
  // it finds by a sweep for all others.
  void MergePairByPair();
  bool operator==(const PoiTypeRangeList&) const = default;

 private:
  std::vector<PoiTypeRange> ranges_;
};

std::ostream& operator<<(std::ostream& os, const PoiTypeRangeList& list);

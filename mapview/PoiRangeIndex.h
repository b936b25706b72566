// The type of a POI code among type ranges added one after another: the first range added that
// holds the code wins. Each range claims only the codes that no earlier range holds, so that a
// look-up is one search among disjoint pieces instead of a test of every range; the codes claimed
// so far are kept as spans that each new range merges into one, so adding a range passes each
// earlier span once at most before it is merged away. A file chooses its ranges, nested, crossed
// or repeated: n ranges cost n log n to add and log n to search.
#pragma once

#include <cstdint>
#include <map>

class PoiType;

class PoiRangeIndex {
 public:
  // Codes lower to upper (a range whose lower code lies above its upper one holds none).
  void Add(std::uint32_t lower, std::uint32_t upper, const PoiType* type);
  // The type of the first range added that holds the code, or null.
  const PoiType* Find(std::uint32_t code) const;
  void Clear();

 private:
  struct Piece {
    std::uint32_t last;
    const PoiType* type;
  };
  // Disjoint pieces by their first code.
  std::map<std::uint32_t, Piece> pieces_;
  // The codes claimed: disjoint spans, first code to last code.
  std::map<std::uint32_t, std::uint32_t> claimed_;
};

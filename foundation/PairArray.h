// The growable array of pairs of 32-bit words (for example an identifier and its data): the same
// container and growth rule as the pointer array (foundation/GrowableArray.h).
#pragma once

#include <cstdint>
#include <ostream>

#include "foundation/GrowableArray.h"

struct WordPair {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  friend bool operator==(const WordPair&, const WordPair&) = default;
};

using PairArray = GrowableArray<WordPair>;

inline std::ostream& operator<<(std::ostream& os, const WordPair& pair) {
  return os << '(' << pair.first << ", " << pair.second << ')';
}
inline std::ostream& operator<<(std::ostream& os, const PairArray& array) {
  os << '{';
  for (int i = 0; i < array.GetSize(); ++i) os << (i ? ", " : "") << array[i];
  return os << '}';
}

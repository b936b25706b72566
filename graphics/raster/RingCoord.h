// A coordinate of a ring-flagged point list: an int32 pixel value or a Fixed8 whose bit 30 carries
// a flag. In the y of a point the flag marks the last point of a ring, so one list can hold an
// outer boundary and its holes. The value itself is the word with bit 30 replaced by bit 31, which
// limits values to -2^30 .. 2^30 - 1.
#pragma once

#include <cstdint>

namespace RingCoord {

constexpr std::uint32_t kFlagBit = 1u << 30;

constexpr std::int32_t Decode(std::int32_t raw) {
  const std::uint32_t bits = static_cast<std::uint32_t>(raw);
  return static_cast<std::int32_t>(raw < 0 ? (bits | kFlagBit) : (bits & ~(kFlagBit | 0x80000000u)));
}

constexpr bool IsFlagged(std::int32_t raw) { return (static_cast<std::uint32_t>(raw) & kFlagBit) != 0; }

// The raw word for value v (within the range above) with the flag set or clear.
constexpr std::int32_t Encode(std::int32_t value, bool flag) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value) & ~kFlagBit;
  return static_cast<std::int32_t>(flag ? (bits | kFlagBit) : bits);
}

}  // namespace RingCoord

// One link of the route trace, the calculator's working record of a directed link while it turns
// the search labels into the route:
//   element (8 bits): low 8 bits of the link's directed index;
//   block position (8 bits): position of the link's block in its group;
//   time (16 bits): the trace's time value (0xFFFF and 0xFFFE are the trace's special values);
//   packed word: bits 0-24 cost (0x1FFFFFF none), bits 25-30 group (0-63), bit 31 direction
//   (directed index above 255);
//   next: the entry that follows it on the route, null at the destination. The trace sets it
//   while it walks the labels; the route leg follows it when it builds the route's segments.
#pragma once

#include <cstdint>
#include <iosfwd>

struct TraceLinkEntry {
  static constexpr std::uint32_t kNoCost = 0x1FFFFFF;
  static constexpr std::uint16_t kNoTime = 0xFFFF;

  std::uint8_t element = 0;
  std::uint8_t blockPosition = 0;
  std::uint16_t time = kNoTime;
  std::uint32_t packed = kNoCost;
  TraceLinkEntry* next = nullptr;

  std::uint32_t Cost() const { return packed & kNoCost; }
  std::uint32_t Group() const { return (packed >> 25) & 0x3F; }
  bool Reversed() const { return (packed & 0x80000000u) != 0; }
  std::uint32_t DirectedIndex() const { return element + (Reversed() ? 256u : 0u); }
  bool HasValue() const { return !(time == kNoTime && Cost() == kNoCost); }
  void SetCost(std::uint32_t cost) { packed = (packed & ~kNoCost) | (cost & kNoCost); }
  // Element, direction, group and position of a directed index in a block of a group.
  void Place(std::uint32_t directedIndex, std::uint32_t group, std::uint32_t position) {
    element = static_cast<std::uint8_t>(directedIndex & 0xFF);
    blockPosition = static_cast<std::uint8_t>(position);
    packed = (packed & kNoCost) | ((group & 0x3F) << 25) | (directedIndex > 255 ? 0x80000000u : 0u);
  }
};

std::ostream& operator<<(std::ostream& os, const TraceLinkEntry& e);

// Road link ids: bits 0 to 7 the index of the element in its map block, bits 8 to 31 the block
// value; bit 27 the direction of travel (set: against the drawing order), bits 27 and 28 flags
// masked off for the block id, and the top three bits the road level of the block.
#pragma once

#include <cstdint>

namespace link_id {
constexpr std::uint32_t kDirectionBit = 1u << 27;
constexpr std::uint32_t kElementMask = 0xE7FFFFFFu;

// The block id: (id >> 8) AND 0xE7FFFF.
constexpr std::uint32_t BlockId(std::uint32_t id) { return (id >> 8) & 0xE7FFFFu; }
// The undirected element id.
constexpr std::uint32_t ElementId(std::uint32_t id) { return id & kElementMask; }
constexpr std::uint32_t RoadLevel(std::uint32_t id) { return id >> 29; }
constexpr bool IsReversed(std::uint32_t id) { return (id & kDirectionBit) != 0; }
constexpr std::uint32_t IndexInBlock(std::uint32_t id) { return id & 0xFFu; }
// The directed index of a link within its block: bit 27 x 256 + the low byte (0 to 511).
constexpr std::uint32_t DirectedIndex(std::uint32_t id) { return (IsReversed(id) ? 256u : 0u) + (id & 0xFFu); }
}  // namespace link_id

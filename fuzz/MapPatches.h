// Damage for the harnesses whose readers lie deep below a file's header: a well-formed map made
// by our writer, with bytes overwritten where the input says, reaches the reader past every check
// in front of it. Input after its first byte: 5-byte records {u32 little-endian offset (taken
// modulo the map's size), u8 value}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline void ApplyMapPatches(std::vector<std::uint8_t>& map, const std::uint8_t* patches, std::size_t size) {
  if (map.empty()) return;
  for (std::size_t at = 0; at + 5 <= size; at += 5) {
    const std::uint32_t offset = patches[at] | (patches[at + 1] << 8) | (patches[at + 2] << 16) |
                                 (static_cast<std::uint32_t>(patches[at + 3]) << 24);
    map[offset % map.size()] = patches[at + 4];
  }
}

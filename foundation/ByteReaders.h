// Readers of packed little-endian map data: bit fields, single bits and unaligned unsigned values,
// assembled byte by byte. Pure functions; their behaviour at the edges (widths, shifts and bit
// numbers out of range) is part of what the map readers rely on.
#pragma once

#include <cstdint>

// (data[pos] >> shift) & mask with mask 2^bits - 1 for bits 1 to 7, 0xFF for 8 and more, 0 for 0.
// A shift of 8 or more gives 0.
inline unsigned int ReadBitsU8At(const void* data, unsigned char shift, unsigned char bits, int pos) {
  if (shift >= 8 || bits == 0) return 0;
  const unsigned int mask = bits >= 8 ? 0xFFu : (1u << bits) - 1u;
  return (static_cast<const std::uint8_t*>(data)[pos] >> shift) & mask;
}

// Bit number bit of data[pos]; false for bit numbers of 8 and more.
inline bool TestBitAt(const void* data, unsigned char bit, int pos) {
  if (bit >= 8) return false;
  return ((static_cast<const std::uint8_t*>(data)[pos] >> bit) & 1u) != 0;
}

// The unaligned little-endian 16-, 24- or 32-bit value at byte offset pos.
inline std::uint32_t ReadU16At(const void* data, int pos) {
  const auto* p = static_cast<const std::uint8_t*>(data) + pos;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}
inline std::uint32_t ReadU24At(const void* data, int pos) {
  const auto* p = static_cast<const std::uint8_t*>(data) + pos;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16);
}
inline std::uint32_t ReadU32At(const void* data, int pos) {
  const auto* p = static_cast<const std::uint8_t*>(data) + pos;
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The field (word >> shift) & (2^bits - 1) of the little-endian 16-bit word at byte offset pos; a
// shift of 16 or more gives 0, bits of 16 or more the whole shifted word.
inline std::uint32_t ReadBitsU16At(const void* data, unsigned int shift, unsigned int bits, int pos) {
  if (shift >= 16) return 0;
  const std::uint32_t word = ReadU16At(data, pos) >> shift;
  return bits >= 16 ? word : word & ((1u << bits) - 1u);
}

// The little-endian value of width bytes (1 to 4) at data + pos; 0 for any other width.
inline std::uint32_t ReadUIntAt(int width, const void* data, int pos) {
  switch (width) {
    case 1: return static_cast<const std::uint8_t*>(data)[pos];
    case 2: return ReadU16At(data, pos);
    case 3: return ReadU24At(data, pos);
    case 4: return ReadU32At(data, pos);
    default: return 0;
  }
}

// A packed offset table: a u16 count n at byte 0, a u32 base at byte 2, then n 3-byte deltas from
// the base (delta k at byte 6 + 3k). Entry 0 is the base, entry i (1 to n) the base plus delta
// i - 1: n + 1 boundaries, so that entry i + 1 minus entry i is the size of item i.
struct PackedOffsetTable {
  static std::uint32_t Get(const void* table, std::uint32_t i) {
    const std::uint32_t base = ReadU32At(table, 2);
    return i == 0 ? base : base + ReadU24At(table, static_cast<int>(6 + 3 * (i - 1)));
  }
  // The same within size bytes of table: false when entry i's bytes lie beyond them or its value
  // passes the 32-bit range.
  static bool Get(const void* table, std::uint32_t size, std::uint32_t i, std::uint32_t& value) {
    value = 0;
    if (table == nullptr || size < 6) return false;
    if (i > 0 && 6 + 3 * static_cast<std::uint64_t>(i) > size) return false;
    const std::uint64_t sum = static_cast<std::uint64_t>(ReadU32At(table, 2)) +
                              (i == 0 ? 0u : ReadU24At(table, static_cast<int>(6 + 3 * (i - 1))));
    if (sum > 0xFFFFFFFFu) return false;
    value = static_cast<std::uint32_t>(sum);
    return true;
  }
};

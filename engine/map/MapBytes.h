// Little-endian field access for the map region file codecs. Map data on disk is unaligned, so
// every multi-byte value is assembled byte by byte; the caller has checked the bounds.
#pragma once

#include <cstdint>

inline std::uint16_t ReadU16Le(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadU32Le(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t ReadI32Le(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32Le(p)); }

inline std::uint64_t ReadU64Le(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(ReadU32Le(p)) | (static_cast<std::uint64_t>(ReadU32Le(p + 4)) << 32);
}

inline void WriteU16Le(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void WriteU32Le(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void WriteI32Le(std::uint8_t* p, std::int32_t v) { WriteU32Le(p, static_cast<std::uint32_t>(v)); }

inline void WriteU64Le(std::uint8_t* p, std::uint64_t v) {
  WriteU32Le(p, static_cast<std::uint32_t>(v));
  WriteU32Le(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Values computed wider than they are kept. Coordinates and counts read from a map file are
// combined in 64 bits (or as doubles) and held to the 32-bit range instead of wrapping, so a
// damaged file gives far-off but ordered values rather than undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t ClampToInt32(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// Truncated towards zero like a cast; NaN gives 0.
inline std::int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(v));
}

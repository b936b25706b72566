// Helpers of the renderer's integer arithmetic: products and sums are formed in 64 bits and
// narrowed to the 32-bit fields only at the end, so that coordinates near the clip planes or far
// from the view centre cannot overflow on the way.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// A 64-bit value narrowed to 32 bits; values outside the range stop at its ends.
inline std::int32_t SaturateToInt32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// A float or double truncated towards zero to 32 bits; NaN gives 0 and values outside the range
// stop at its ends (a plain conversion of those would be undefined).
inline std::int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

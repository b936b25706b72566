/*
 * Numeric helpers for map work: the Mercator scale at a height y, headings and ranges in whole
 * degrees, and quick roots and cosines. ScaleByInverseCosLat and RoundDoubleToInt convert through
 * TruncToInt, which holds large values at the int limits and turns NaN into 0, because a plain
 * cast would be undefined there.
 */
#include "engine/GeoMath.h"

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/MapPoint.h"

double MercatorLatitudeCosine(double y) {
  return std::cos(2.0 * (std::atan(std::exp(y / geo::kEarthRadius)) - geo::kQuarterPiExact));
}

int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

std::uint32_t ScaleByInverseCosLat(double y, std::uint32_t length) {
  MapPoint point(0, TruncToInt(y));
  const double scaled = static_cast<double>(length) / point.GetCosLat();
  if (!(scaled >= 0.0)) return 0;
  if (scaled >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(scaled);
}

std::int16_t IntPointHeading(int x1, int y1, int x2, int y2) {
  const double dx = static_cast<double>(x2) - static_cast<double>(x1);
  const double dy = static_cast<double>(y2) - static_cast<double>(y1);
  if (dx == 0.0 && dy == 0.0) return 0;
  double ratio = dy / std::sqrt(dx * dx + dy * dy);
  if (ratio > 1.0) ratio = 1.0;
  if (ratio < -1.0) ratio = -1.0;
  const int a = static_cast<int>(std::acos(ratio) * geo::kRadToDeg + 0.5);
  // acos gives 0 to 180 degrees from the +y axis, so steps towards -x are mirrored: (10, 0) gives
  // 90, (-10, 0) gives 270. A slight -x step can round to 360.
  return static_cast<std::int16_t>(dx < 0.0 ? 360 - a : a);
}

float FastSqrt(float v) {
  if (v == 0.0f) return 0.0f;
  const float a = std::fabs(v);
  const std::uint32_t bits = (0xBE6F0000u - std::bit_cast<std::uint32_t>(a)) >> 1;
  float y = std::bit_cast<float>(bits);
  // y starts as a rough 1/sqrt(a) taken from the float's bits; two Newton steps refine it, and a *
  // y is then the root.
  y = y * (1.5f - (0.5f * a) * y * y);
  y = y * (1.5f - (0.5f * a) * y * y);
  return a * y;
}

std::int16_t NormalizeDegrees(std::int16_t a, std::int16_t b) {
  int c = static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
  if (c > 0) return static_cast<std::int16_t>(c % 360);
  while (c < 0) c += 360;
  return static_cast<std::int16_t>(c);
}

bool IsAngleBetween(std::int16_t from, std::int16_t to, std::int16_t angle) {
  int lower = from;
  int value = angle;
  if (to < from) {
    // A range across 0 is moved below it: for 350 to 10, angle 355 becomes -5 and lies within -10
    // to 10.
    if (value >= from) value -= 360;
    lower -= 360;
  }
  return value >= lower && value <= to;
}

int RoundDoubleToInt(double v) { return v > 0.0 ? TruncToInt(v + 0.5) : TruncToInt(v - 0.5); }

double CosDegreesTable(std::int16_t n) {
  static const std::array<double, 361> table = [] {
    std::array<double, 361> t{};
    for (int i = 0; i <= 360; ++i) {
      // Rounding to 8 decimals makes the cosine of 90 degrees exactly 0.
      t[i] = std::round(std::cos(i * geo::kPi / 180.0) * 1e8) / 1e8;
      if (t[i] == 0.0) t[i] = 0.0;  // no negative zero
    }
    return t;
  }();
  if (n >= 0 && n <= 360) return table[n];
  return table[std::abs(static_cast<int>(n)) % 360];
}

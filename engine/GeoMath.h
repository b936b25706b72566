// Constants and small numeric helpers of the engine's coordinate system. The constants belong to
// the map format: map data, stored positions and the trace file are written in these units.
#pragma once

#include <cstdint>

namespace geo {
constexpr double kEarthRadius = 6371000.0;           // metres, the Mercator sphere
constexpr double kDegToRad = 0.01745329252;          // degrees to radians as the map format uses it
constexpr double kRadToDeg = 57.295779513082;        // radians to degrees
constexpr double kHalfDegToRad = 0.00872664625997;   // half a degree factor, for the Mercator y
constexpr double kQuarterPi = 0.78539816339745;      // pi / 4 of the Mercator formulas
constexpr double kQuarterPiExact = 0.7853981633974483;  // pi / 4 of MercatorLatitudeCosine
constexpr double kPi = 3.141592653589793;
}  // namespace geo

// Compass degrees 0 to 359 (0 towards increasing map y); this value means no heading.
constexpr std::int16_t kNoHeading = 367;

// The cosine of the latitude of Mercator y: cos(2 * (atan(exp(y / R)) - pi / 4)).
double MercatorLatitudeCosine(double y);

// A length in metres on the ground at Mercator y turned into Mercator units:
// trunc(length / cos(latitude at y)).
std::uint32_t ScaleByInverseCosLat(double y, std::uint32_t length);

// Heading from (x1, y1) to (x2, y2) in compass degrees, 0 = +y, 90 = +x; 0 for equal points.
std::int16_t IntPointHeading(int x1, int y1, int x2, int y2);

// Approximate square root of |v| (two Newton steps from a bit-pattern guess); 0 for 0.
float FastSqrt(float v);

// (a + b) taken as a 16-bit value, brought into 0 to 359.
std::int16_t NormalizeDegrees(std::int16_t a, std::int16_t b);

// True when angle lies in the sector from `from` clockwise to `to`, both ends included; the sector
// wraps through 360 when to < from.
bool IsAngleBetween(std::int16_t from, std::int16_t to, std::int16_t angle);

// Rounds half away from zero.
int RoundDoubleToInt(double v);

// cos(n degrees) from a table of 361 values rounded to 8 decimals, n from 0 to 360. Other values
// of n are brought into that range (cos is even and periodic) rather than read out of bounds.
double CosDegreesTable(std::int16_t n);

// Truncates towards zero into int; NaN gives 0 and values beyond the int range are clamped, so a
// degenerate input never turns into undefined behaviour.
int TruncToInt(double v);

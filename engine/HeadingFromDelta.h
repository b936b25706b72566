// Compass direction of a map vector in whole degrees, found in a table of tangents by a coarse
// binary search. The route segments and the guidance layers both measure edge directions with it,
// and the search's approximation is part of what they see: keep a single copy (the guidance
// layers' DirectionFromVector is this function).
#pragma once

#include <cstdint>

// Heading of (dx, dy) in whole degrees, 0 towards increasing y (north), 90 towards increasing x
// (east), 0 to 359. dy = 0 gives 90 or 270 by the sign of dx; dx = 0 gives 0 or 180 by the sign
// of dy; a ratio |dx x 10000 / dy| of 572899 or more counts as dy = 0.
std::int16_t HeadingFromDelta(int dx, int dy);

// The tangent table: entry i holds trunc(tan((i + 1) degrees) x 10000), i = 0 to 88. The values
// are the exact truncations (tan 45 degrees gives 10000; a double computation would give 9999).
constexpr int kTangentTableSize = 89;
std::int32_t TangentTableAt(int index);

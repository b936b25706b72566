// Where a point lies along a link's shape, as a percentage of the shape's length: the anchor of a
// destination on the road network.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/MapPoint.h"

struct LinkPosition {
  // Kind of a map reference that names a point at percent along its link.
  static constexpr std::int32_t kAtPercent = 2;

  std::uint32_t percent = 0;  // 0 to 100
  std::int32_t kind = 0;      // kAtPercent, or 0 on a shape without length (no position)

  friend bool operator==(const LinkPosition&, const LinkPosition&) = default;
};

std::ostream& operator<<(std::ostream& os, const LinkPosition& position);

// The point is projected onto the nearest segment of the shape (a destination given by coordinates
// rarely lies exactly on the road); the percentage is the shape length up to the projection over
// the whole length, truncated. Lengths are 64-bit, so segments of any length are measured right.
LinkPosition ComputeLinkPosition(const MapPoint& point, const std::vector<MapPoint>& shape);

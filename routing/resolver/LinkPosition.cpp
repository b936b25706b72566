#include "routing/resolver/LinkPosition.h"

#include <ostream>

#include "engine/IntegerSquareRoot.h"

std::ostream& operator<<(std::ostream& os, const LinkPosition& position) {
  return os << "{" << position.percent << "%, kind " << position.kind << "}";
}

namespace {

// Map coordinates stay within the Mercator range (about 2^25 each way): the squares fit.
std::uint64_t SquaredLength(std::int64_t dx, std::int64_t dy) {
  const std::uint64_t ux = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const std::uint64_t uy = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
  return ux * ux + uy * uy;
}

}  // namespace

LinkPosition ComputeLinkPosition(const MapPoint& point, const std::vector<MapPoint>& shape) {
  LinkPosition result;
  if (shape.size() < 2) return result;

  std::uint64_t total = 0;
  for (std::size_t i = 1; i < shape.size(); ++i) {
    total += IntegerSquareRoot64(SquaredLength(std::int64_t{shape[i].x} - shape[i - 1].x,
                                               std::int64_t{shape[i].y} - shape[i - 1].y));
  }
  if (total == 0) return result;

  // The nearest segment; on a tie the earlier one. Projections are computed in doubles from exact
  // 64-bit differences (the dot products of long segments leave the exact range of 64 bits).
  double bestDistance = -1.0;
  std::uint64_t along = 0;
  std::uint64_t before = 0;
  for (std::size_t i = 1; i < shape.size(); ++i) {
    const std::int64_t sx = shape[i - 1].x;
    const std::int64_t sy = shape[i - 1].y;
    const std::int64_t dx = std::int64_t{shape[i].x} - sx;
    const std::int64_t dy = std::int64_t{shape[i].y} - sy;
    const std::int64_t px = std::int64_t{point.x} - sx;
    const std::int64_t py = std::int64_t{point.y} - sy;
    const std::uint64_t length = IntegerSquareRoot64(SquaredLength(dx, dy));
    const double lengthSquared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    double t = 0.0;
    if (lengthSquared > 0.0) {
      t = (static_cast<double>(px) * dx + static_cast<double>(py) * dy) / lengthSquared;
      if (t < 0.0) t = 0.0;
      if (t > 1.0) t = 1.0;
    }
    const double ox = static_cast<double>(px) - t * dx;
    const double oy = static_cast<double>(py) - t * dy;
    const double distance = ox * ox + oy * oy;
    if (bestDistance < 0.0 || distance < bestDistance) {
      bestDistance = distance;
      // Distance from the segment's start to the projection, in whole map units.
      const std::int64_t qx = static_cast<std::int64_t>(t * static_cast<double>(dx));
      const std::int64_t qy = static_cast<std::int64_t>(t * static_cast<double>(dy));
      std::uint64_t part = IntegerSquareRoot64(SquaredLength(qx, qy));
      if (part > length) part = length;
      along = before + part;
    }
    before += length;
  }
  std::uint64_t percent = along * 100 / total;
  if (percent > 100) percent = 100;
  result.percent = static_cast<std::uint32_t>(percent);
  // A point at the link's start still has a position: travelled against the shape, the whole link
  // lies before it. Without a position (kind 0) both directions would count as free to reach it.
  result.kind = LinkPosition::kAtPercent;
  return result;
}

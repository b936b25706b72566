#include "traffic/sources/MakeRectAroundPoint.h"

#include <algorithm>
#include <climits>

#include "engine/GeoMath.h"
#include "engine/MapPoint.h"

namespace {

// Edges beyond the coordinate range stay at its limits instead of wrapping around.
int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

IntRect MakeRectAroundPoint(const MapPoint& point, std::uint32_t radius) {
  const std::int64_t r = ScaleByInverseCosLat(static_cast<double>(point.y), radius);
  return IntRect(ClampToInt(point.x - r), ClampToInt(point.y + r), ClampToInt(point.x + r), ClampToInt(point.y - r));
}

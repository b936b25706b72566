#include "engine/GeoCoord.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/GeoMath.h"
#include "engine/MapPoint.h"

int GeoCoord::SetFromMapPoint(const MapPoint& point) {
  longitude = point.x * geo::kRadToDeg * (1.0 / geo::kEarthRadius);
  latitude = (std::atan(std::exp(point.y * (1.0 / geo::kEarthRadius))) - geo::kQuarterPi) * 114.5915590262;
  return 1;
}

int GeoCoord::GreatCircleDistanceCm(const GeoCoord& other) const {
  const double a1 = latitude * geo::kDegToRad;
  const double a2 = other.latitude * geo::kDegToRad;
  const double l = (longitude - other.longitude) * geo::kDegToRad;
  // Rounding can push the cosine of the central angle just beyond 1 for identical or very close
  // points; acos would answer NaN.
  const double c = std::clamp(std::cos(l) * std::cos(a2) * std::cos(a1) + std::sin(a2) * std::sin(a1), -1.0, 1.0);
  return TruncToInt(std::acos(c) * 637100000.0);
}

std::ostream& operator<<(std::ostream& os, const GeoCoord& c) {
  return os << "GeoCoord(" << c.latitude << ", " << c.longitude << ")";
}

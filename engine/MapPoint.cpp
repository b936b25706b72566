/*
 * Converts degrees to Mercator metres and measures between such points. The projection stretches
 * lengths by one over the cosine of the latitude, so distances are multiplied by the cosine and
 * offsets divided by it. Code that writes y directly must clear cosValid, or the old cosine stays
 * in use.
 */
#include "engine/MapPoint.h"

#include <climits>
#include <cmath>
#include <ostream>

#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"

int MapPoint::SetFromGeoCoord(const GeoCoord& coord) {
  x = TruncToInt(coord.longitude * geo::kDegToRad * geo::kEarthRadius);
  y = TruncToInt(std::log(std::tan(coord.latitude * geo::kHalfDegToRad + geo::kQuarterPi)) * geo::kEarthRadius);
  cosLat = std::cos(coord.latitude * geo::kDegToRad);
  cosValid = 1;
  return 1;
}

double MapPoint::GetCosLat() {
  if (cosValid == 0) {
    cosLat = MercatorLatitudeCosine(y);
    cosValid = 1;
  }
  return cosLat;
}

int MapPoint::DistanceCm(MapPoint& other) {
  // Subtracting as doubles keeps far-apart coordinates from overflowing an int.
  const double dx = static_cast<double>(x) - static_cast<double>(other.x);
  const double dy = static_cast<double>(y) - static_cast<double>(other.y);
  const double mean = (GetCosLat() + other.GetCosLat()) * 0.5;
  return TruncToInt(mean * std::sqrt(dx * dx + dy * dy) * 100.0);
}

int MapPoint::HeadingTo(const MapPoint& other) const {
  const double dx = static_cast<double>(x) - static_cast<double>(other.x);
  const double dy = static_cast<double>(y) - static_cast<double>(other.y);
  if (dy == 0.0) return x < other.x ? 270 : 90;
  double angle = static_cast<float>(std::atan2(dy, dx));
  if (angle < 0.0) angle += 2.0 * geo::kPi;
  const int result = static_cast<int>(angle / geo::kPi * 180.0);
  return result >= 360 ? result - 360 : result;
}

void MapPoint::OffsetBy(const MapPoint& src, int dx, int dy, MapPoint& dst, double slope) {
  // src is const, so its cosine is read as stored, not computed; it must be filled beforehand.
  // With cosine 0.5 and slope 0, a dx of 100 metres adds 200 to x.
  const double cosLat = src.cosLat - dy * slope;
  dst.cosLat = cosLat;
  dst.cosValid = 1;
  dst.x = TruncToInt(dx / cosLat + static_cast<double>(src.x));
  dst.y = TruncToInt(dy / cosLat + static_cast<double>(src.y));
}

std::ostream& operator<<(std::ostream& os, const MapPoint& p) { return os << "MapPoint(" << p.x << ", " << p.y << ")"; }

// A map coordinate in spherical Mercator metres (sphere of radius 6371000 m), with the cosine of
// its latitude cached on first use.
#pragma once

#include <cstdint>
#include <iosfwd>

class GeoCoord;

class MapPoint {
 public:
  MapPoint() = default;
  MapPoint(int px, int py) : x(px), y(py) {}

  // x and y from latitude and longitude (truncated towards zero); caches the cosine; returns 1.
  int SetFromGeoCoord(const GeoCoord& coord);
  // The cosine of the point's latitude (computed from y on first use).
  double GetCosLat();
  // The distance in centimetres: the Mercator distance scaled by the mean of both cosines.
  int DistanceCm(MapPoint& other);
  // Angle from other to this point counter-clockwise from east, 0 to 359. Points with equal y
  // answer 270 when this.x < other.x and 90 otherwise (the traffic sources rely on that).
  int HeadingTo(const MapPoint& other) const;
  // Moves src by dx, dy metres into dst; slope is the change of the cosine per metre northwards.
  static void OffsetBy(const MapPoint& src, int dx, int dy, MapPoint& dst, double slope);

  // Equal when x and y are (the cached cosine is ignored).
  bool operator==(const MapPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const MapPoint& o) const { return !(*this == o); }

  int x = 0;                 // Mercator metres east
  int y = 0;                 // Mercator metres north
  std::uint8_t cosValid = 0;
  double cosLat = 1.0;
};

std::ostream& operator<<(std::ostream& os, const MapPoint& p);

// A geographic coordinate in degrees.
#pragma once

#include <iosfwd>

class MapPoint;

class GeoCoord {
 public:
  GeoCoord() = default;
  GeoCoord(double lat, double lon) : latitude(lat), longitude(lon) {}

  // From the Mercator metres of a map point; returns 1.
  int SetFromMapPoint(const MapPoint& point);
  // Great-circle distance in centimetres on the sphere of radius 6371000 m.
  int GreatCircleDistanceCm(const GeoCoord& other) const;

  bool operator==(const GeoCoord&) const = default;

  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
};

std::ostream& operator<<(std::ostream& os, const GeoCoord& c);

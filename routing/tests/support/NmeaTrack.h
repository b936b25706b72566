// The positions of a recorded NMEA log (its RMC sentences with a valid fix), and a route drawn along
// a stretch of them, for drives on real roads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/PositionSample.h"
#include "FollowRoute.h"
#include "tools/SharedDataFile.h"

// A file of the shared real-world data: beside the checkout, or beside a folder above it (a
// worktree of the checkout). Empty when none is found.
inline std::string SharedDataFile(const std::string& relative) {
  return FindSharedDataFile(VELOMAR_SOURCE_DIR, relative);
}

struct TrackFix {
  GeoCoord position;
  double speedKmh = 0;
  int course = 0;
};

// ddmm.mmmm and its hemisphere into degrees.
inline double NmeaDegrees(const std::string& value, const std::string& hemisphere) {
  if (value.size() < 4) return 0;
  const double raw = std::atof(value.c_str());
  const int degrees = static_cast<int>(raw / 100);
  const double result = degrees + (raw - degrees * 100) / 60.0;
  return hemisphere == "S" || hemisphere == "W" ? -result : result;
}

inline std::vector<TrackFix> ReadRmcTrack(const std::string& path) {
  std::vector<TrackFix> fixes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("$GPRMC,", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, ',')) f.push_back(field);
    if (f.size() < 9 || f[2] != "A") continue;
    TrackFix fix;
    fix.position = GeoCoord(NmeaDegrees(f[3], f[4]), NmeaDegrees(f[5], f[6]));
    fix.speedKmh = std::atof(f[7].c_str()) * 1.852;
    fix.course = static_cast<int>(std::atof(f[8].c_str()));
    fixes.push_back(fix);
  }
  return fixes;
}

inline MapPoint ToMap(const GeoCoord& c) {
  MapPoint p;
  p.SetFromGeoCoord(c);
  return p;
}

// A sample of a fix, as the position dispatcher passes it on.
inline PositionSample TrackSample(const TrackFix& fix) {
  PositionSample s;
  s.position = fix.position;
  s.mapPosition = ToMap(fix.position);
  s.heading = static_cast<std::int16_t>(fix.course % 360);
  s.headingValid = 1;
  s.speed = static_cast<std::int16_t>(fix.speedKmh);
  s.fixValid = 1;
  return s;
}

// Segments along the fixes from..to (points at least 5 m apart, 8 to a segment), class 3, each its
// own link, with sections of 20 segments; the last one is the destination segment.
inline std::vector<Seg> SegmentsAlong(const std::vector<MapPoint>& points) {
  std::vector<MapPoint> thinned;
  for (const MapPoint& p : points) {
    if (!thinned.empty()) {
      MapPoint a = thinned.back();
      MapPoint b = p;
      if (a.DistanceCm(b) < 500) continue;
    }
    thinned.push_back(p);
  }
  std::vector<Seg> segs;
  for (std::size_t i = 0; i + 1 < thinned.size(); i += 7) {
    Seg s;
    const std::size_t end = std::min(i + 7, thinned.size() - 1);
    s.shape.assign(thinned.begin() + static_cast<std::ptrdiff_t>(i), thinned.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    s.roadClass = 3;
    s.country = static_cast<std::uint16_t>(49 + segs.size() / 20);  // sections of 20 segments
    segs.push_back(s);
  }
  if (!segs.empty()) segs.back().flags |= RouteSegmentFlags::kDestination;
  return segs;
}

inline std::vector<MapPoint> TrackPoints(const std::vector<TrackFix>& fixes, std::size_t from, std::size_t to) {
  std::vector<MapPoint> points;
  for (std::size_t i = from; i < to && i < fixes.size(); ++i) points.push_back(ToMap(fixes[i].position));
  return points;
}

/*
 * Prints road classes and attributes as text for people to read, grows the network's bounds point
 * by point, and finds a point's country by testing the boundary rings before falling back to
 * default numbers.
 */
#include "tools/mapc/RoadNetwork.h"

#include <iterator>
#include <ostream>

namespace {

const char* const kRoadClassNames[] = {"motorway",    "trunk",        "primary", "secondary",
                                       "tertiary",    "unclassified", "residential",
                                       "living_street", "service",    "track",   "pedestrian"};
// The names are looked up by enum value, so they must stand in the order of RoadClass; this checks
// only their count.
static_assert(std::size(kRoadClassNames) == static_cast<std::size_t>(RoadClass::kCount));

}  // namespace

std::ostream& operator<<(std::ostream& os, RoadClass c) {
  const auto i = static_cast<std::size_t>(c);
  return os << (i < std::size(kRoadClassNames) ? kRoadClassNames[i] : "?");
}

std::ostream& operator<<(std::ostream& os, const RoadAttributes& a) {
  os << "Road{" << a.roadClass << (a.ramp ? " ramp" : "") << " level " << int(a.level) << " " << int(a.speed)
     << " km/h";
  if (a.oneWay) os << " one-way";
  if (a.tunnel) os << " tunnel";
  if (a.junctionSection) os << " junction";
  if (a.roundabout) os << " roundabout";
  if (a.toll) os << " toll";
  if (a.nonMotor) os << " non-motor";
  if (a.destinationOnly) os << " destination-only";
  if (a.motorOnly) os << " motor-only";
  if (a.motorway) os << " class0";
  return os << "}";
}

void RoadNetwork::Include(const MapPoint& p) {
  const IntRect r(p.x, p.y, p.x, p.y);
  // Bounds equal to a default IntRect count as still empty and are replaced, not joined.
  if (bounds == IntRect()) {
    bounds = r;
  } else {
    bounds.Union(r);
  }
}

bool RingContains(const std::vector<NetworkPoint>& ring, const MapPoint& p) {
  bool inside = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    // Counts the edges crossing p's height to its right; an odd count means inside. The first test
    // skips horizontal edges, so the division never meets zero. In a square from 0 to 10, (5, 5)
    // crosses only the edge at x = 10.
    if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

std::uint8_t RoadNetwork::CountryAt(const MapPoint& p, std::uint8_t input) const {
  if (countries.empty()) return 0;
  for (const NetworkCountry& c : countries) {
    for (const auto& ring : c.rings) {
      if (ring.size() >= 3 && RingContains(ring, p)) return c.number;
    }
  }
  if (input < inputCountries.size() && inputCountries[input] != 0) return inputCountries[input];
  return countries.front().number;
}

/*
 * Works out the address of a POI (place, postcode, and street as text or link id) from the
 * compiled network, and derives one postcode POI per code in the part tables. The constructor
 * builds two indexes: postcode area rectangles and a sorted grid of named links. Find tries the
 * POI's own data and exact areas first and falls back to the nearest named link. The link ids come
 * from the road blocks, so these must be filled in before construction.
 */
#include "tools/mapc/PoiAddresses.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/GeoMath.h"

namespace {

// Packs a cell into one sortable key, x in the high half and y in the low half. The offset of 2^24
// keeps indexes down to -2^24 non-negative, so a negative y can't spoil the x half; cell (-1, 0)
// becomes 16777215 and 16777216.
std::uint64_t CellKey(std::int64_t cx, std::int64_t cy) {
  return static_cast<std::uint64_t>(cx + (1 << 24)) << 32 | static_cast<std::uint32_t>(cy + (1 << 24));
}

// Squared distance from p to the segment, which spares a square root. Clamping t keeps the foot on
// the segment: for a (0,0), b (10,0) and p (14,3), t drops from 1.4 to 1 and the result is 16 + 9
// = 25. A zero-length segment counts as its point a.
double SegmentDistance2(const MapPoint& p, const MapPoint& a, const MapPoint& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2;
  t = std::clamp(t, 0.0, 1.0);
  const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
  return x * x + y * y;
}

}  // namespace

PoiAddressFinder::PoiAddressFinder(const MapCompilation& c) : c_(c), linkIds_(FullLinkIds(c.roadBlocks, c.links.size())) {
  // A point can only lie in a postcode area whose rectangle holds it; the first such area counts.
  for (std::uint32_t i = 0; i < c.network.boundaries.size(); ++i) {
    const NetworkBoundary& b = c.network.boundaries[i];
    if (b.adminLevel != 0 || b.rings.empty()) continue;
    const IntRect r = RingsRect(b.rings);
    postcodeAreas_.Add(i, r.left, r.bottom, r.right, r.top);
  }
  // The cells of one link, once each: the segments of a link mostly share their cells, and a
  // country's links listed per segment would hold several times the cells they touch.
  std::vector<std::uint64_t> cells;
  for (std::uint32_t l = 0; l < c.links.size(); ++l) {
    if (c.network.roads[c.links[l].road].name.empty()) continue;
    // Every cell a segment's box touches lists the link.
    const std::span<const NetworkPoint> points = c.links[l].points;
    cells.clear();
    for (std::size_t i = 1; i < points.size(); ++i) {
      const std::int64_t x0 = std::min(points[i - 1].x, points[i].x) / cell_, x1 = std::max(points[i - 1].x, points[i].x) / cell_;
      const std::int64_t y0 = std::min(points[i - 1].y, points[i].y) / cell_, y1 = std::max(points[i - 1].y, points[i].y) / cell_;
      // A segment spanning cells 3 to 5 in x and 7 to 8 in y lists 6 cells, including some it may
      // not cross; the exact distance is tested at lookup.
      for (std::int64_t cx = x0; cx <= x1; ++cx) {
        for (std::int64_t cy = y0; cy <= y1; ++cy) cells.push_back(CellKey(cx, cy));
      }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    for (const std::uint64_t key : cells) grid_.emplace_back(key, l);
  }
  // NearestNamedLink finds a cell by binary search, so the grid must stay sorted by key, then
  // link.
  std::sort(grid_.begin(), grid_.end());
}

PoiAddressFinder::Hit PoiAddressFinder::NearestNamedLink(const MapPoint& p, std::uint8_t country) const {
  // Mercator stretches lengths by 1 / cosine of the latitude, so at cosine 0.5 the reach doubles
  // in map units. The floor of 0.1 bounds the search near the poles.
  const double reach = kRoadReach / std::max(0.1, MercatorLatitudeCosine(p.y));  // map units
  // The extra cell covers the division's remainder: with cells of 1000 and a reach of 1500, the
  // span is 2.
  const std::int64_t span = static_cast<std::int64_t>(reach) / cell_ + 1;
  Hit best;
  for (std::int64_t cx = p.x / cell_ - span; cx <= p.x / cell_ + span; ++cx) {
    for (std::int64_t cy = p.y / cell_ - span; cy <= p.y / cell_ + span; ++cy) {
      const std::uint64_t key = CellKey(cx, cy);
      for (auto it = std::lower_bound(grid_.begin(), grid_.end(), std::make_pair(key, 0u));
           it != grid_.end() && it->first == key; ++it) {
        const RoadLink& link = c_.links[it->second];
        if (link.country != country) continue;
        for (std::size_t i = 1; i < link.points.size(); ++i) {
          const double d = SegmentDistance2(p, link.points[i - 1], link.points[i]);
          // A negative distance means nothing found yet. Equal distances go to the lower link
          // index, so the result doesn't depend on the order in which cells are visited.
          if (d <= reach * reach && (best.distance2 < 0 || d < best.distance2 ||
                                     (d == best.distance2 && it->second < best.link))) {
            best = {it->second, d};
          }
        }
      }
    }
  }
  return best;
}

std::string PoiAddressFinder::PostcodeAreaAt(const MapPoint& p, std::uint8_t country) const {
  const std::vector<std::uint32_t>* candidates = postcodeAreas_.At(p.x, p.y);
  if (candidates == nullptr) return {};
  for (const std::uint32_t i : *candidates) {
    const NetworkBoundary& b = c_.network.boundaries[i];
    // The index only compares rectangles, so the rings decide here. An area whose code comes out
    // empty is passed over for the next candidate.
    if (!RingsContain(b.rings, p)) continue;
    std::string code = MapPostcode(b.postcode, country);
    if (!code.empty()) return code;
  }
  return {};
}

PoiAddress PoiAddressFinder::Find(const NetworkPoi& poi) const {
  PoiAddress a;
  const SearchPlace* place = c_.places.PlaceAt(poi.point, poi.country);
  // The city name is only consulted when no place covers the point.
  if (place == nullptr && !poi.city.empty()) place = c_.places.PlaceNamed(poi.city, poi.country);
  if (place != nullptr) {
    a.inPlace = true;
    a.cityRecord = place->record;
    a.cityPart = place->area != nullptr ? place->PartAt(poi.point) : 0;
  } else {
    a.city = poi.city;
  }
  const Hit road = NearestNamedLink(poi.point, poi.country);
  std::string zip = MapPostcode(poi.postcode, poi.country);
  if (zip.empty()) zip = PostcodeAreaAt(poi.point, poi.country);
  // Last resort, after the POI's own postcode and the area around it.
  if (zip.empty() && road.distance2 >= 0) {
    // The part table entry the POI lies in: that of the nearest street of its place.
    const RoadLink& link = c_.links[road.link];
    for (const SearchPlace& p : c_.places.places) {
      if (link.cityRecord != 0 && p.record == link.cityRecord && link.partTableIndex < p.partTable.size()) {
        zip = p.partTable[link.partTableIndex].postcode;
      }
    }
  }
  a.zip = PooledText(zip);
  if (!poi.street.empty()) {
    a.street = poi.street;
  } else if (road.distance2 >= 0 && linkIds_[road.link] != 0) {
    // The street is then given by link id instead of text. An id of 0 means the link has none, and
    // the address stays without a street.
    a.texts = false;
    a.link = linkIds_[road.link];
  }
  return a;
}

std::vector<NetworkPoi> PoiAddressFinder::PostcodePoints() const {
  struct Sum {
    double x = 0, y = 0;
    int n = 0;
  };
  // Keyed by country as well, since two countries can use the same code. An entry is only created
  // when a point is added, so n is at least 1 in the division below.
  std::map<std::pair<std::uint8_t, std::string>, Sum> codes;
  for (const SearchPlace& place : c_.places.places) {
    for (const SearchPartTableEntry& e : place.partTable) {
      if (e.postcode.empty()) continue;
      Sum& s = codes[{place.country, e.postcode}];
      s.x += e.point.x;
      s.y += e.point.y;
      ++s.n;
    }
  }
  std::vector<NetworkPoi> points;
  for (const auto& [key, sum] : codes) {
    NetworkPoi poi;
    poi.category = 36;
    poi.country = key.first;
    poi.name = PooledText(key.second);
    poi.postcode = poi.name;
    poi.point = MapPoint(static_cast<int>(sum.x / sum.n), static_cast<int>(sum.y / sum.n));
    // The postcode area's own middle when the extract has the area.
    for (const NetworkBoundary& b : c_.network.boundaries) {
      if (b.adminLevel == 0 && MapPostcode(b.postcode, key.first) == key.second && !b.rings.empty()) {
        double x = 0, y = 0, n = 0;
        for (const auto& ring : b.rings) {
          for (const NetworkPoint& p : ring) {
            x += p.x;
            y += p.y;
            ++n;
          }
        }
        // Mean of the ring vertices: corners (0,0), (10,0), (10,10), (0,10) give (5,5). In a
        // concave area it can fall outside, and the mean of the part table points then stays.
        const MapPoint middle(static_cast<int>(x / n), static_cast<int>(y / n));
        if (RingsContain(b.rings, middle)) poi.point = middle;
        break;
      }
    }
    points.push_back(std::move(poi));
  }
  return points;
}

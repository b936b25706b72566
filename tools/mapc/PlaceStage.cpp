#include "tools/mapc/PlaceStage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "engine/GeoMath.h"
#include "tools/mapc/CellIndex.h"
#include "tools/mapc/WorkerThreads.h"

namespace {

bool BoundaryContains(const NetworkBoundary& b, const IntRect& rect, const MapPoint& p) {
  return rect.ContainsPoint(p.x, p.y) && RingsContain(b.rings, p);
}

// The centroid of the largest ring (its vertex mean when the ring has no area).
MapPoint RingsCentre(const std::vector<std::vector<NetworkPoint>>& rings) {
  const std::vector<NetworkPoint>* largest = nullptr;
  double largestArea = -1, cx = 0, cy = 0;
  for (const auto& ring : rings) {
    double a = 0, x = 0, y = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const double cross = double(ring[j].x) * ring[i].y - double(ring[i].x) * ring[j].y;
      a += cross;
      x += (double(ring[j].x) + ring[i].x) * cross;
      y += (double(ring[j].y) + ring[i].y) * cross;
    }
    if (std::fabs(a) > largestArea) {
      largestArea = std::fabs(a);
      largest = &ring;
      if (a != 0) {
        cx = x / (3 * a);
        cy = y / (3 * a);
      }
    }
  }
  if (largest == nullptr) return {};
  if (largestArea == 0) {
    for (const NetworkPoint& p : *largest) {
      cx += p.x;
      cy += p.y;
    }
    cx /= double(largest->size());
    cy /= double(largest->size());
  }
  return MapPoint(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
}

double Distance2(const MapPoint& a, const MapPoint& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

// A point not both 0 (records read (0, y) and (x, 0) as missing).
MapPoint NonZero(MapPoint p) {
  if (p.x == 0) p.x = 1;
  if (p.y == 0) p.y = 1;
  return p;
}

bool IsSettlement(const std::string& kind) {
  return kind == "city" || kind == "town" || kind == "village" || kind == "hamlet";
}

// Whether the inner area (by its rings, else its point) lies in the outer one: its point, and nine
// of ten points halfway between it and the inner outline, inside (points on the outline itself
// would lie on the common border of both).
bool AreaWithin(const NetworkBoundary& inner, const MapPoint& innerPoint, const NetworkBoundary& outer,
                const IntRect& outerRect) {
  if (outer.rings.empty() || !BoundaryContains(outer, outerRect, innerPoint)) return false;
  std::size_t total = 0, inside = 0;
  for (const auto& ring : inner.rings) {
    const std::size_t step = std::max<std::size_t>(1, ring.size() / 50);
    for (std::size_t i = 0; i < ring.size(); i += step) {
      ++total;
      const MapPoint half((innerPoint.x + ring[i].x) / 2, (innerPoint.y + ring[i].y) / 2);
      if (BoundaryContains(outer, outerRect, half)) ++inside;
    }
  }
  return inside * 10 >= total * 9;
}

// Whether the key of an area above is a proper prefix of the key below.
bool KeyAbove(const std::string& above, const std::string& below) {
  return !above.empty() && above.size() < below.size() && below.compare(0, above.size(), above) == 0;
}

struct AreaInfo {
  const NetworkBoundary* boundary;
  IntRect rect;
  MapPoint point;
};

// The area directly above: among the areas of a lower admin level, the deepest one whose key is a
// prefix of the object's key; without such a key the deepest one that holds the object.
const AreaInfo* AreaAbove(const std::vector<AreaInfo>& areas, std::uint8_t level, const NetworkBoundary* object,
                          const MapPoint& point) {
  const AreaInfo* best = nullptr;
  for (const AreaInfo& a : areas) {
    const NetworkBoundary& b = *a.boundary;
    if (b.adminLevel >= level || (best != nullptr && b.adminLevel <= best->boundary->adminLevel)) continue;
    if (object != nullptr &&
        (KeyAbove(b.municipalityKey, object->municipalityKey) || KeyAbove(b.regionKey, object->regionKey))) {
      best = &a;
    }
  }
  if (best != nullptr) return best;
  for (const AreaInfo& a : areas) {
    const NetworkBoundary& b = *a.boundary;
    if (b.adminLevel >= level || (best != nullptr && b.adminLevel <= best->boundary->adminLevel)) continue;
    const bool within = object != nullptr && !object->rings.empty() ? AreaWithin(*object, point, b, a.rect)
                                                                     : !b.rings.empty() && BoundaryContains(b, a.rect, point);
    if (within) best = &a;
  }
  return best;
}

// Parts of a place: the city-name index keeps a part number in 12 bits.
constexpr std::size_t kMaxParts = 4096;

// How far the address of a street outside every place's area may lie from its link (metres).
constexpr double kAddressReach = 500;

}  // namespace

IntRect RingsRect(const std::vector<std::vector<NetworkPoint>>& rings) {
  IntRect r(INT_MAX, INT_MIN, INT_MIN, INT_MAX);
  for (const auto& ring : rings) {
    for (const NetworkPoint& p : ring) {
      r.left = std::min(r.left, p.x);
      r.right = std::max(r.right, p.x);
      r.bottom = std::min(r.bottom, p.y);
      r.top = std::max(r.top, p.y);
    }
  }
  return r;
}

bool RingsContain(const std::vector<std::vector<NetworkPoint>>& rings, const MapPoint& p) {
  for (const auto& ring : rings) {
    if (ring.size() >= 3 && RingContains(ring, p)) return true;
  }
  return false;
}

std::string MapPostcode(std::string text, std::uint8_t country) {
  std::erase(text, ' ');
  const std::size_t dash = text.find('-');
  if (dash != std::string::npos && dash <= 2 &&
      std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(dash), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    text.erase(0, dash + 1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  const std::size_t length = country == 49 ? 5 : country == 75 || country == 43 || country == 41 ? 4 : 0;
  if (length != 0 ? text.size() != length : text.size() < 3 || text.size() > 10) return {};
  return text;
}

bool SearchPlace::Contains(const MapPoint& p) const {
  return area != nullptr && rect.ContainsPoint(p.x, p.y) && RingsContain(area->rings, p);
}

std::uint16_t SearchPlace::PartAt(const MapPoint& p) const {
  std::uint16_t best = 0;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // The deepest district first: districts come before the place nodes, inner ones after outer.
    if (parts[i].area != nullptr && RingsContain(parts[i].area->rings, p)) best = static_cast<std::uint16_t>(i);
  }
  if (best != 0) return best;
  double nearest = -1;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].kind != 3) continue;
    const double d = Distance2(parts[i].point, p);
    if (nearest < 0 || d < nearest) {
      nearest = d;
      best = static_cast<std::uint16_t>(i);
    }
  }
  return best;
}

const SearchPlace* SearchPlaces::PlaceAt(const MapPoint& p, std::uint8_t country) const {
  if (indexed_ == places.size() && indexed_ != 0) {
    if (const std::vector<std::uint32_t>* candidates = areaCells_.At(p.x, p.y)) {
      for (const std::uint32_t i : *candidates) {
        if (places[i].country == country && places[i].Contains(p)) return &places[i];
      }
    }
    return nullptr;
  }
  for (const SearchPlace& place : places) {
    if (place.country == country && place.Contains(p)) return &place;
  }
  return nullptr;
}

const SearchPlace* SearchPlaces::PlaceNamed(const std::string& name, std::uint8_t country) const {
  if (indexed_ == places.size() && indexed_ != 0) {
    const auto it = named_.find({country, name});
    return it == named_.end() ? nullptr : &places[it->second];
  }
  for (const SearchPlace& place : places) {
    if (place.country == country && place.parts[0].name == name) return &place;
  }
  return nullptr;
}

void SearchPlaces::Index() {
  areaCells_ = CellIndex(1 << 14);
  named_.clear();
  for (std::uint32_t i = 0; i < places.size(); ++i) {
    const SearchPlace& place = places[i];
    if (place.area != nullptr) areaCells_.Add(i, place.rect.left, place.rect.bottom, place.rect.right, place.rect.top);
    named_.emplace(std::make_pair(place.country, place.parts[0].name), i);
  }
  indexed_ = places.size();
}

bool PlaceStage::Run(MapCompilation& c, std::string& error) {
  c.Report("finding places");
  RoadNetwork& net = c.network;
  SearchPlaces& out = c.places;
  out = SearchPlaces();
  const bool countryRings = std::any_of(net.countries.begin(), net.countries.end(),
                                        [](const NetworkCountry& k) { return !k.rings.empty(); });
  // A place counts when it lies in a country the file holds completely; without any complete
  // country boundary every place counts (an extract of a part of one country).
  auto countryOf = [&](const MapPoint& p, std::uint8_t input) -> int {
    if (!countryRings) return net.CountryAt(p, input);
    for (const NetworkCountry& k : net.countries) {
      if (RingsContain(k.rings, p)) return k.number;
    }
    return -1;
  };

  // Municipalities with an area.
  std::vector<AreaInfo> above, districts;
  std::vector<IntRect> placeRects;
  std::map<std::string, std::vector<const NetworkPlaceNode*>> settlements;  // by name, in node order
  for (const NetworkPlaceNode& n : net.placeNodes) {
    if (IsSettlement(n.kind)) settlements[n.name].push_back(&n);
  }
  for (const NetworkBoundary& b : net.boundaries) {
    if (b.adminLevel == 0 || b.rings.empty()) {
      if (b.adminLevel >= 4 && b.adminLevel <= 7) above.push_back({&b, IntRect(), {}});
      continue;
    }
    const IntRect rect = RingsRect(b.rings);
    MapPoint point = RingsCentre(b.rings);
    if (const auto named = settlements.find(b.name); named != settlements.end()) {
      for (const NetworkPlaceNode* n : named->second) {
        if (BoundaryContains(b, rect, n->point)) {
          point = n->point;
          break;
        }
      }
    }
    if (b.adminLevel <= 7) {
      above.push_back({&b, rect, point});
    } else if (b.adminLevel >= 9) {
      districts.push_back({&b, rect, point});
    } else {
      const int country = countryOf(point, b.input);
      if (country < 0) continue;
      SearchPlace place;
      place.country = static_cast<std::uint8_t>(country);
      place.area = &b;
      place.rect = rect;
      place.parts.push_back({2, 0, b.name, NonZero(point), &b});
      out.places.push_back(std::move(place));
    }
  }
  // Districts and place nodes inside the places become their parts; settlements outside every
  // place become places of their own (without streets).
  // The municipalities whose rectangles may hold a point (every place so far has an area).
  CellIndex areaPlaces(1 << 14);
  for (std::uint32_t i = 0; i < out.places.size(); ++i) {
    const IntRect& r = out.places[i].rect;
    areaPlaces.Add(i, r.left, r.bottom, r.right, r.top);
  }
  auto areaPlacesAt = [&](const MapPoint& p) {
    const std::vector<std::uint32_t>* candidates = areaPlaces.At(p.x, p.y);
    return candidates != nullptr ? *candidates : std::vector<std::uint32_t>();
  };
  std::vector<std::vector<const AreaInfo*>> districtsIn(out.places.size());
  for (const AreaInfo& d : districts) {
    for (const std::uint32_t i : areaPlacesAt(d.point)) {
      if (out.places[i].Contains(d.point)) districtsIn[i].push_back(&d);
    }
  }
  for (std::size_t i = 0; i < out.places.size(); ++i) {
    SearchPlace& place = out.places[i];
    std::vector<const AreaInfo*>& inside = districtsIn[i];
    std::stable_sort(inside.begin(), inside.end(),
                     [](const AreaInfo* a, const AreaInfo* b) { return a->boundary->adminLevel < b->boundary->adminLevel; });
    for (const AreaInfo* d : inside) {
      if (place.parts.size() >= kMaxParts) break;
      SearchPart part{1, 0, d->boundary->name, NonZero(d->point), d->boundary};
      part.parent = place.PartAt(d->point);
      place.parts.push_back(std::move(part));
    }
  }
  std::set<std::string> nodePlaces;
  for (const NetworkPlaceNode& n : net.placeNodes) {
    SearchPlace* holder = nullptr;
    for (const std::uint32_t i : areaPlacesAt(n.point)) {
      if (out.places[i].Contains(n.point)) holder = &out.places[i];
    }
    if (holder != nullptr) {
      if (n.name == holder->parts[0].name || holder->parts.size() >= kMaxParts) continue;
      if (std::any_of(holder->parts.begin(), holder->parts.end(), [&](const SearchPart& p) { return p.name == n.name; })) continue;
      SearchPart part{3, 0, n.name, NonZero(n.point), nullptr};
      part.parent = 0;
      for (std::size_t i = 1; i < holder->parts.size(); ++i) {
        if (holder->parts[i].area != nullptr && RingsContain(holder->parts[i].area->rings, n.point)) {
          part.parent = static_cast<std::uint16_t>(i);
        }
      }
      holder->parts.push_back(std::move(part));
      continue;
    }
    if (!IsSettlement(n.kind)) continue;
    const int country = countryOf(n.point, n.input);
    if (country < 0 || !nodePlaces.insert(std::to_string(country) + "/" + n.name).second) continue;
    SearchPlace place;
    place.country = static_cast<std::uint8_t>(country);
    place.rect = IntRect(n.point.x, n.point.y, n.point.x, n.point.y);
    place.parts.push_back({2, 0, n.name, NonZero(n.point), nullptr});
    out.places.push_back(std::move(place));
  }
  // Addresses outside every place's area: their addr:city names a place of its own when no place
  // of the country has that name (a settlement whose boundary the extract cut and whose node it
  // lacks), at the mean of its addresses.
  std::vector<const NetworkAddress*> outsideAddresses;
  {
    std::map<std::pair<std::uint8_t, std::string>, std::pair<std::int64_t, std::int64_t>> sums;
    std::map<std::pair<std::uint8_t, std::string>, int> counts;
    std::vector<char> outside(net.addresses.size(), 0);
    ForEachInParallel(net.addresses.size(), [&](std::size_t k) {
      const NetworkAddress& a = net.addresses[k];
      const std::vector<std::uint32_t> candidates = areaPlacesAt(a.point);
      outside[k] = !a.city.empty() && std::none_of(candidates.begin(), candidates.end(),
                                                   [&](std::uint32_t i) { return out.places[i].Contains(a.point); });
    });
    for (std::size_t k = 0; k < net.addresses.size(); ++k) {
      if (!outside[k]) continue;
      const NetworkAddress& a = net.addresses[k];
      outsideAddresses.push_back(&a);
      const int country = countryOf(a.point, a.input);
      if (country < 0) continue;
      const auto key = std::make_pair(static_cast<std::uint8_t>(country), a.city);
      sums[key].first += a.point.x;
      sums[key].second += a.point.y;
      ++counts[key];
    }
    std::set<std::pair<std::uint8_t, std::string>> named;
    for (const SearchPlace& place : out.places) named.emplace(place.country, place.parts[0].name);
    for (const auto& [key, sum] : sums) {
      if (named.contains(key)) continue;
      const MapPoint point(static_cast<int>(sum.first / counts[key]), static_cast<int>(sum.second / counts[key]));
      if (countryOf(point, 0) != key.first && countryRings) continue;
      SearchPlace place;
      place.country = key.first;
      place.rect = IntRect(point.x, point.y, point.x, point.y);
      place.parts.push_back({2, 0, key.second, NonZero(point), nullptr});
      out.places.push_back(std::move(place));
    }
  }
  std::stable_sort(out.places.begin(), out.places.end(), [](const SearchPlace& a, const SearchPlace& b) {
    return std::tie(a.country, a.parts[0].name) < std::tie(b.country, b.parts[0].name);
  });
  out.Index();

  // Areas above, one record per country; only those above a place (and the areas above them).
  std::map<std::uint8_t, std::map<const AreaInfo*, std::uint16_t>> areaParts;  // country -> area -> part
  std::map<std::uint8_t, std::vector<const AreaInfo*>> areaOrder;
  std::function<std::uint16_t(std::uint8_t, const AreaInfo*)> partOf = [&](std::uint8_t country, const AreaInfo* a) {
    auto& parts = areaParts[country];
    if (const auto it = parts.find(a); it != parts.end()) return it->second;
    const std::uint16_t number = static_cast<std::uint16_t>(parts.size() + 1);
    parts[a] = number;
    areaOrder[country].push_back(a);
    return number;
  };
  std::vector<std::pair<std::size_t, const AreaInfo*>> placeAreas;
  for (std::size_t i = 0; i < out.places.size(); ++i) {
    const SearchPlace& place = out.places[i];
    if (const AreaInfo* a = AreaAbove(above, 8, place.area, place.parts[0].point); a != nullptr) {
      placeAreas.emplace_back(i, a);
      partOf(place.country, a);
    }
  }
  std::uint16_t nextRecord = 1;
  for (auto& [country, order] : areaOrder) {
    SearchAreaRecord record;
    record.country = country;
    record.record = nextRecord++;
    IntRect all;
    for (std::size_t k = 0; k < order.size(); ++k) {  // grows while areas above areas are added
      const AreaInfo* a = order[k];
      SearchPart part{1, 0, a->boundary->name, {}, a->boundary};
      if (const AreaInfo* up = AreaAbove(above, a->boundary->adminLevel, a->boundary, a->point); up != nullptr) {
        part.parent = partOf(country, up);
      }
      if (!a->boundary->rings.empty()) {
        part.point = NonZero(a->point);
        all.Union(a->rect);
      }
      record.areas.push_back(std::move(part));
    }
    record.areas.insert(record.areas.begin(), SearchPart{2, 0, {}, {}, nullptr});
    // Areas without a ring (and the stand-in part 0) lie at the middle of the areas with one.
    const IntRect& middle = all.IsEmpty() ? net.bounds : all;
    for (SearchPart& p : record.areas) {
      if (p.point == MapPoint()) p.point = NonZero(MapPoint(static_cast<int>(middle.CenterX()), static_cast<int>(middle.CenterY())));
    }
    out.areaRecords.push_back(std::move(record));
  }
  for (SearchPlace& place : out.places) place.record = nextRecord++;
  for (const auto& [i, a] : placeAreas) {
    SearchPlace& place = out.places[i];
    place.parentPart = areaParts[place.country][a];
    for (const SearchAreaRecord& r : out.areaRecords) {
      if (r.country == place.country) place.parentRecord = r.record;
    }
  }
  if (nextRecord == 0 || out.places.size() + out.areaRecords.size() > 65535) {
    error = "more than 65535 places";
    return false;
  }

  // The addresses outside every place by street, in cells a reach wide.
  const std::int64_t addressCell = 1 << 13;
  CellIndex outsideCells(addressCell);
  std::map<std::string, std::uint32_t> streetGroups;
  for (std::uint32_t i = 0; i < outsideAddresses.size(); ++i) {
    const NetworkAddress& a = *outsideAddresses[i];
    const auto [it, added] = streetGroups.emplace(a.street, static_cast<std::uint32_t>(streetGroups.size()));
    outsideCells.Add(i, a.point.x, a.point.y, a.point.x, a.point.y, it->second);
  }
  // Streets: the named links whose middle lies in a place of their country.
  // The links of each place: a country has millions, each kept in one word here; their postcodes
  // are found one place at a time below.
  std::vector<std::vector<std::uint32_t>> placeLinks(out.places.size());
  std::vector<const SearchPlace*> placeOfLink(c.links.size(), nullptr);
  ForEachInParallel(c.links.size(), [&](std::size_t l) {
    const RoadLink& link = c.links[l];
    if (net.roads[link.road].name.empty()) return;
    const MapPoint& middle = link.points[link.points.size() / 2];
    const SearchPlace* place = out.PlaceAt(middle, link.country);
    if (place == nullptr) {
      // Outside every area: the place that the city of the street's nearest address names, when
      // that address lies within reach.
      const double reach = kAddressReach / std::max(0.1, MercatorLatitudeCosine(middle.y));
      // The first of the nearest in the list of addresses, from the cells within reach.
      const NetworkAddress* nearest = nullptr;
      std::uint32_t nearestIndex = 0;
      const auto group = streetGroups.find(net.roads[link.road].name);
      const std::int64_t cells = static_cast<std::int64_t>(std::ceil(reach)) / addressCell + 1;
      for (std::int64_t dx = -cells; group != streetGroups.end() && dx <= cells; ++dx) {
        for (std::int64_t dy = -cells; dy <= cells; ++dy) {
          const std::vector<std::uint32_t>* near =
              outsideCells.At(middle.x + dx * addressCell, middle.y + dy * addressCell, group->second);
          if (near == nullptr) continue;
          for (const std::uint32_t i : *near) {
            const NetworkAddress* a = outsideAddresses[i];
            if (Distance2(a->point, middle) > reach * reach) continue;
            if (nearest == nullptr || Distance2(a->point, middle) < Distance2(nearest->point, middle) ||
                (Distance2(a->point, middle) == Distance2(nearest->point, middle) && i < nearestIndex)) {
              nearest = a;
              nearestIndex = i;
            }
          }
        }
      }
      if (nearest != nullptr) place = out.PlaceNamed(nearest->city, link.country);
    }
    placeOfLink[l] = place;
  });
  for (std::uint32_t l = 0; l < c.links.size(); ++l) {
    if (const SearchPlace* place = placeOfLink[l]) placeLinks[static_cast<std::size_t>(place - out.places.data())].push_back(l);
  }
  std::vector<const SearchPlace*>().swap(placeOfLink);
  // Postcode areas with their rectangles.
  std::vector<AreaInfo> postcodeAreas;
  CellIndex postcodeCells(1 << 14);
  for (const NetworkBoundary& b : net.boundaries) {
    if (b.adminLevel == 0 && !b.rings.empty()) {
      postcodeAreas.push_back({&b, RingsRect(b.rings), {}});
      const IntRect& r = postcodeAreas.back().rect;
      postcodeCells.Add(static_cast<std::uint32_t>(postcodeAreas.size() - 1), r.left, r.bottom, r.right, r.top);
    }
  }
  // Addresses by place and street.
  std::vector<std::map<std::string, std::vector<const NetworkAddress*>>> placeAddresses(out.places.size());
  // The places whose rectangles may hold a point; of those that hold it, the last one counts.
  CellIndex placeCells(1 << 14);
  for (std::uint32_t i = 0; i < out.places.size(); ++i) {
    const IntRect& r = out.places[i].rect;
    if (out.places[i].area != nullptr) placeCells.Add(i, r.left, r.bottom, r.right, r.top);
  }
  std::vector<const SearchPlace*> placeOfAddress(net.addresses.size(), nullptr);
  ForEachInParallel(net.addresses.size(), [&](std::size_t k) {
    const NetworkAddress& a = net.addresses[k];
    const SearchPlace* place = nullptr;
    if (const std::vector<std::uint32_t>* candidates = placeCells.At(a.point.x, a.point.y)) {
      for (const std::uint32_t i : *candidates) {
        if (out.places[i].Contains(a.point)) place = &out.places[i];
      }
    }
    if (place == nullptr && !a.city.empty()) place = out.PlaceNamed(a.city, static_cast<std::uint8_t>(std::max(0, countryOf(a.point, a.input))));
    placeOfAddress[k] = place;
  });
  for (std::size_t k = 0; k < net.addresses.size(); ++k) {
    const NetworkAddress& a = net.addresses[k];
    const SearchPlace* place = placeOfAddress[k];
    if (place != nullptr && !MapPostcode(a.postcode, place->country).empty()) {
      placeAddresses[static_cast<std::size_t>(place - out.places.data())][a.street].push_back(&a);
    }
  }
  std::vector<const SearchPlace*>().swap(placeOfAddress);
  auto middleOf = [&](std::uint32_t l) { return c.links[l].points[c.links[l].points.size() / 2]; };
  for (std::size_t i = 0; i < out.places.size(); ++i) {
    SearchPlace& place = out.places[i];
    // The place's links and addresses are not read after its turn.
    const std::vector<std::uint32_t> links = std::move(placeLinks[i]);
    const std::map<std::string, std::vector<const NetworkAddress*>> addresses = std::move(placeAddresses[i]);
    if (links.empty()) continue;
    // A link's postcode: that of the nearest address of its street, else of the postcode area
    // holding its middle, else none.
    std::vector<std::string> postcodes(links.size());
    for (std::size_t k = 0; k < links.size(); ++k) {
      const MapPoint middle = middleOf(links[k]);
      std::string& postcode = postcodes[k];
      const std::string& name = net.roads[c.links[links[k]].road].name;
      if (const auto it = addresses.find(name); it != addresses.end()) {
        const NetworkAddress* nearest = nullptr;
        for (const NetworkAddress* a : it->second) {
          if (nearest == nullptr || Distance2(a->point, middle) < Distance2(nearest->point, middle)) nearest = a;
        }
        postcode = MapPostcode(nearest->postcode, place.country);
      }
      if (const std::vector<std::uint32_t>* areas = postcodeCells.At(middle.x, middle.y)) {
        for (const std::uint32_t k : *areas) {
          if (!postcode.empty()) break;
          const AreaInfo& a = postcodeAreas[k];
          if (BoundaryContains(*a.boundary, a.rect, middle)) postcode = MapPostcode(a.boundary->postcode, place.country);
        }
      }
    }
    // Entries by postcode; one of more than 255 streets is split by part, and what still is too
    // large in runs of 255 streets by name.
    std::map<std::string, std::map<std::string, std::vector<std::uint32_t>>> byPostcode;
    for (std::size_t k = 0; k < links.size(); ++k) {
      byPostcode[postcodes[k]][net.roads[c.links[links[k]].road].name].push_back(links[k]);
    }
    std::set<std::string> names;
    for (const std::uint32_t l : links) names.insert(net.roads[c.links[l].road].name);
    std::map<std::string, std::uint32_t> keys;
    for (const std::string& n : names) keys.emplace(n, static_cast<std::uint32_t>(keys.size() + 1));
    auto addEntry = [&](const std::string& postcode, std::uint16_t part,
                        const std::map<std::string, std::vector<std::uint32_t>>& streets) {
      auto it = streets.begin();
      while (it != streets.end()) {
        SearchPartTableEntry e;
        e.part = part;
        e.postcode = postcode;
        double sx = 0, sy = 0;
        for (; it != streets.end() && e.streets.size() < 255; ++it) {
          SearchStreet s{it->first, keys[it->first], it->second};
          // The central link: the one whose middle lies nearest to the middle of all.
          double mx = 0, my = 0;
          for (std::uint32_t l : s.links) {
            mx += middleOf(l).x;
            my += middleOf(l).y;
          }
          const MapPoint mean(static_cast<int>(mx / double(s.links.size())), static_cast<int>(my / double(s.links.size())));
          std::stable_sort(s.links.begin(), s.links.end(), [&](std::uint32_t a, std::uint32_t b) {
            return Distance2(middleOf(a), mean) < Distance2(middleOf(b), mean);
          });
          sx += middleOf(s.links[0]).x;
          sy += middleOf(s.links[0]).y;
          e.streets.push_back(std::move(s));
        }
        e.point = NonZero(MapPoint(static_cast<int>(sx / double(e.streets.size())), static_cast<int>(sy / double(e.streets.size()))));
        place.partTable.push_back(std::move(e));
      }
    };
    for (const auto& [postcode, streets] : byPostcode) {
      if (streets.size() <= 255) {
        addEntry(postcode, 0, streets);
        continue;
      }
      std::map<std::uint16_t, std::map<std::string, std::vector<std::uint32_t>>> byPart;
      for (const auto& [name, ls] : streets) {
        for (std::uint32_t l : ls) byPart[place.PartAt(middleOf(l))][name].push_back(l);
      }
      for (const auto& [part, partStreets] : byPart) addEntry(postcode, part, partStreets);
    }
    if (place.partTable.size() > 0xFFFF) {
      error = "place " + place.parts[0].name + " has more than 65535 part table entries";
      return false;
    }
    for (std::size_t e = 0; e < place.partTable.size(); ++e) {
      for (const SearchStreet& s : place.partTable[e].streets) {
        for (std::uint32_t l : s.links) {
          c.links[l].cityRecord = place.record;
          c.links[l].partTableIndex = static_cast<std::uint16_t>(e);
        }
      }
    }
  }
  return true;
}

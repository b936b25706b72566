#include "tools/mapc/TmcStage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <queue>
#include <set>
#include <unordered_map>

#include "engine/GeoMath.h"
#include "tools/mapc/CellIndex.h"
#include "tools/mapc/KeyedLists.h"
#include "tools/mapc/WorkerThreads.h"
#include "tools/mapwriter/TmcTableWriter.h"

namespace {

// Junction nodes of one road nearer than this make one location (dual carriageways, roundabouts).
constexpr std::uint32_t kMergeMetres = 60;
// Where a road's end lies on each carriageway: its nodes this near the end, the nearer radius
// first (a divided road's carriageways may end apart, or one of them end at a one-way loop).
constexpr std::uint32_t kEndMetres[] = {80, 250, 600};
// A location without a crossing road's name takes the nearest place this near.
constexpr std::uint32_t kPlaceMetres = 2000;
constexpr std::uint32_t kLinkDirectionBit = 1u << 27;
constexpr std::size_t kMaxListLinks = 255;

bool IsTmcRoad(const RoadAttributes& a) {
  return a.roadClass == RoadClass::kMotorway || a.roadClass == RoadClass::kTrunk ||
         a.roadClass == RoadClass::kPrimary || a.roadClass == RoadClass::kSecondary;
}

// "L35" = "L 35": refs compare without blanks and case.
std::string NormalRef(const std::string& ref) {
  std::string out;
  for (const char c : ref) {
    if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// GroundLength of the segment a-b, without building a point list.
std::uint32_t Metres(const MapPoint& a, const MapPoint& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return static_cast<std::uint32_t>(std::lround(std::hypot(dx, dy) * MercatorLatitudeCosine((double(b.y) + a.y) / 2)));
}

// Map units that hold at least this many metres anywhere between the latitudes: a point farther
// away in map units than this is farther in metres too.
std::int64_t UnitsFor(double metres, double smallestCosine) {
  return static_cast<std::int64_t>(std::ceil((metres + 0.5) / smallestCosine)) + 2;
}

// The first of a list of points nearest in metres to a point, found among the points of the
// cells around it rather than among all of them.
class NearestPoint {
 public:
  NearestPoint(const std::vector<MapPoint>& points, double smallestCosine) : points_(points), cosine_(smallestCosine) {
    for (std::uint32_t i = 0; i < points.size(); ++i) cells_[Key(Cell(points[i].x), Cell(points[i].y))].push_back(i);
  }

  std::size_t Index(const MapPoint& p) const {
    const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
    // Any point gives a bound; the cells within the bound hold every point as near.
    std::optional<std::uint32_t> bound;
    for (std::int64_t ring = 0; ring <= kRings && !bound; ++ring) {
      for (std::int64_t x = cx - ring; x <= cx + ring; ++x) {
        for (std::int64_t y = cy - ring; y <= cy + ring; ++y) {
          if (std::max(std::llabs(x - cx), std::llabs(y - cy)) != ring) continue;
          const auto it = cells_.find(Key(x, y));
          if (it != cells_.end()) bound = Metres(points_[it->second.front()], p);
        }
      }
    }
    const std::int64_t reach = bound ? (UnitsFor(*bound, cosine_) + kCell - 1) / kCell : 0;
    if (!bound || reach > 4 * kRings) return Scan(p);
    std::pair<std::uint32_t, std::uint32_t> best{std::numeric_limits<std::uint32_t>::max(), 0};
    for (std::int64_t x = cx - reach; x <= cx + reach; ++x) {
      for (std::int64_t y = cy - reach; y <= cy + reach; ++y) {
        const auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (const std::uint32_t i : it->second) best = std::min(best, {Metres(points_[i], p), i});
      }
    }
    return best.second;
  }

 private:
  static constexpr std::int64_t kCell = 512;  // map units
  static constexpr std::int64_t kRings = 8;
  static std::int64_t Cell(std::int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x & 0xFFFFFFFF) << 32 | static_cast<std::uint64_t>(y & 0xFFFFFFFF);
  }
  std::size_t Scan(const MapPoint& p) const {
    std::size_t best = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
      if (Metres(points_[i], p) < Metres(points_[best], p)) best = i;
    }
    return best;
  }

  const std::vector<MapPoint>& points_;
  double cosine_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

struct LinkPlace {
  std::uint32_t blockId = 0;
  std::uint8_t element = 0;
};

// A link travelled one way: from its first node (along) or from its last.
struct Step {
  std::uint32_t link;
  bool along;
};

class Deriver {
 public:
  Deriver(const MapCompilation& c)
      : c_(c),
        net_(c.network),
        atNode_(net_.nodes.size(),
                [&c](const auto& add) {
                  for (std::uint32_t l = 0; l < c.links.size(); ++l) {
                    add(c.links[l].firstNode, l);
                    if (c.links[l].lastNode != c.links[l].firstNode) add(c.links[l].lastNode, l);
                  }
                }),
        linksOfRoad_(net_.roads.size(), [&c](const auto& add) {
          for (std::uint32_t l = 0; l < c.links.size(); ++l) add(c.links[l].road, l);
        }) {
    places_.resize(c.links.size());
    for (const RoadBlockPlan& plan : c.roadBlocks) {
      for (std::size_t e = 0; e < plan.links.size(); ++e) places_[plan.links[e]] = {plan.id, static_cast<std::uint8_t>(e)};
    }
    std::int64_t low = net_.bounds.bottom, high = net_.bounds.top;
    for (const NetworkPlaceNode& place : net_.placeNodes) {
      low = std::min<std::int64_t>(low, place.point.y);
      high = std::max<std::int64_t>(high, place.point.y);
    }
    smallestCosine_ = std::min(MercatorLatitudeCosine(double(low)), MercatorLatitudeCosine(double(high)));
    // Each named place is listed in the cells of the square that holds every point it can name.
    const std::int64_t reach = UnitsFor(kPlaceMetres, smallestCosine_);
    for (std::uint32_t i = 0; i < net_.placeNodes.size(); ++i) {
      const MapPoint& p = net_.placeNodes[i].point;
      if (!net_.placeNodes[i].name.empty()) placeCells_.Add(i, p.x - reach, p.y - reach, p.x + reach, p.y + reach);
    }
  }

  // The roads of the country grouped into TMC roads, in a stable order (by key).
  std::map<std::string, std::vector<std::uint32_t>> Groups(std::uint8_t country) const {
    std::map<std::string, std::vector<std::uint32_t>> groups;
    std::vector<std::uint8_t> roadCountry(net_.roads.size(), 0);
    std::vector<bool> seen(net_.roads.size(), false);
    for (const RoadLink& link : c_.links) {
      if (!seen[link.road]) roadCountry[link.road] = link.country;
      seen[link.road] = true;
    }
    for (std::uint32_t r = 0; r < net_.roads.size(); ++r) {
      const NetworkRoad& road = net_.roads[r];
      if (!seen[r] || roadCountry[r] != country || !IsTmcRoad(road.attributes) || road.attributes.ramp) continue;
      std::string key;
      if (!road.refs.empty() && !NormalRef(road.refs[0]).empty()) {
        key = "1 " + NormalRef(road.refs[0]);
      } else if (!road.name.empty()) {
        key = "2 " + road.name.str();
      } else {
        key = "3 " + std::to_string(road.osmId);  // neither: a road of its own
      }
      groups[key].push_back(r);
    }
    return groups;
  }

  bool Drivable(std::uint32_t link, bool along) const {
    const RoadAttributes& a = net_.roads[c_.links[link].road].attributes;
    if (a.nonMotor || a.speed == 0) return false;
    return along || !a.oneWay;
  }

  std::uint32_t LinkId(const Step& s) const {
    const LinkPlace& p = places_[s.link];
    const std::uint32_t id = p.blockId << 8 | p.element;
    return s.along ? id : id | kLinkDirectionBit;
  }
  std::uint32_t From(const Step& s) const { return s.along ? c_.links[s.link].firstNode : c_.links[s.link].lastNode; }
  std::uint32_t To(const Step& s) const { return s.along ? c_.links[s.link].lastNode : c_.links[s.link].firstNode; }

  // Shortest paths over the road's links from the sources; directed: only drivable ways.
  struct Paths {
    std::map<std::uint32_t, std::uint64_t> distance;
    std::map<std::uint32_t, Step> via;  // the step that reached the node
  };
  Paths Search(const std::set<std::uint32_t>& links, const std::vector<std::uint32_t>& sources, bool directed) const {
    Paths p;
    using Item = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (const std::uint32_t s : sources) {
      p.distance[s] = 0;
      open.push({0, s});
    }
    while (!open.empty()) {
      const auto [d, node] = open.top();
      open.pop();
      if (d != p.distance[node]) continue;
      for (const std::uint32_t l : atNode_[node]) {
        if (links.count(l) == 0) continue;
        for (const bool along : {true, false}) {
          const Step step{l, along};
          if (From(step) != node || (directed && !Drivable(l, along))) continue;
          const std::uint32_t to = To(step);
          const std::uint64_t nd = d + std::max<std::uint32_t>(1, c_.links[l].length);
          const auto it = p.distance.find(to);
          if (it == p.distance.end() || nd < it->second) {
            p.distance[to] = nd;
            p.via[to] = step;
            open.push({nd, to});
          }
        }
      }
    }
    return p;
  }

  static std::uint32_t Farthest(const Paths& p) {
    std::uint32_t best = p.distance.begin()->first;
    for (const auto& [node, d] : p.distance) {
      if (d > p.distance.at(best)) best = node;
    }
    return best;
  }

  std::vector<std::uint32_t> Near(const std::set<std::uint32_t>& nodes, std::uint32_t end, std::uint32_t metres) const {
    std::vector<std::uint32_t> out;
    for (const std::uint32_t n : nodes) {
      if (Metres(net_.nodes[n], net_.nodes[end]) <= metres) out.push_back(n);
    }
    return out;
  }

  // The drivable path from near one end to near the other, as steps; empty when there is none.
  std::vector<Step> Path(const std::set<std::uint32_t>& links, const std::set<std::uint32_t>& nodes,
                         std::uint32_t from, std::uint32_t to) const {
    std::vector<Step> steps;
    std::uint32_t target = 0;
    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    Paths p;
    for (const std::uint32_t metres : kEndMetres) {
      p = Search(links, Near(nodes, from, metres), true);
      for (const std::uint32_t n : Near(nodes, to, metres)) {
        const auto it = p.distance.find(n);
        if (it != p.distance.end() && it->second < best) {
          best = it->second;
          target = n;
        }
      }
      if (best != std::numeric_limits<std::uint64_t>::max()) break;
    }
    if (best == std::numeric_limits<std::uint64_t>::max()) return steps;
    for (std::uint32_t n = target; p.via.count(n) != 0 && p.distance.at(n) != 0; n = From(p.via.at(n))) {
      steps.push_back(p.via.at(n));
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
  }

  // A node where another TMC road or a slip road meets the road.
  bool IsJunction(std::uint32_t node, const std::set<std::uint32_t>& roadLinks) const {
    for (const std::uint32_t l : atNode_[node]) {
      if (roadLinks.count(l) != 0) continue;
      if (IsTmcRoad(net_.roads[c_.links[l].road].attributes)) return true;
    }
    return false;
  }

  // A link of another road by which traffic arrives at the node (the road's start), or none.
  std::optional<Step> Entering(std::uint32_t node, const std::set<std::uint32_t>& roadLinks) const {
    for (const std::uint32_t l : atNode_[node]) {
      if (roadLinks.count(l) != 0) continue;
      for (const bool along : {true, false}) {
        const Step s{l, along};
        if (To(s) == node && From(s) != node && Drivable(l, along)) return s;
      }
    }
    return std::nullopt;
  }

  std::string NameAt(const std::vector<std::uint32_t>& nodes, const std::set<std::uint32_t>& roadLinks) const {
    std::string ref;
    for (const std::uint32_t n : nodes) {
      for (const std::uint32_t l : atNode_[n]) {
        if (roadLinks.count(l) != 0) continue;
        const NetworkRoad& road = net_.roads[c_.links[l].road];
        if (!road.name.empty()) return road.name;
        if (ref.empty() && !road.refs.empty()) ref = road.refs[0];
      }
    }
    if (!ref.empty()) return ref;
    const NetworkPlaceNode* nearest = nullptr;
    std::uint32_t best = kPlaceMetres + 1;
    const MapPoint& at = net_.nodes[nodes.front()];
    if (const std::vector<std::uint32_t>* places = placeCells_.At(at.x, at.y)) {
      for (const std::uint32_t i : *places) {
        const std::uint32_t m = Metres(net_.placeNodes[i].point, at);
        if (m < best) {
          best = m;
          nearest = &net_.placeNodes[i];
        }
      }
    }
    return nearest != nullptr ? nearest->name : std::string();
  }

  // The locations of one road (codes not yet given).
  std::vector<TmcDerivedLocation> Road(const std::vector<std::uint32_t>& roads, std::uint32_t& withoutPath) const;

 private:
  const MapCompilation& c_;
  const RoadNetwork& net_;
  KeyedLists atNode_;
  KeyedLists linksOfRoad_;
  std::vector<LinkPlace> places_;
  double smallestCosine_ = 1;  // of the latitudes of the map
  CellIndex placeCells_{1 << 12};
};

std::vector<TmcDerivedLocation> Deriver::Road(const std::vector<std::uint32_t>& roads, std::uint32_t& withoutPath) const {
  std::set<std::uint32_t> links;
  std::set<std::uint32_t> nodes;
  for (const std::uint32_t r : roads) {
    for (const std::uint32_t l : linksOfRoad_[r]) {
      links.insert(l);
      nodes.insert(c_.links[l].firstNode);
      nodes.insert(c_.links[l].lastNode);
    }
  }
  if (links.empty()) return {};
  // The road's two ends: the farthest node from anywhere, then the farthest from that.
  const std::uint32_t any = c_.links[*links.begin()].firstNode;
  const std::uint32_t first = Farthest(Search(links, {any}, false));
  const std::uint32_t last = Farthest(Search(links, {first}, false));
  if (first == last) {
    ++withoutPath;
    return {};
  }
  // Direction 1 runs from the first end to the last, direction 0 back; each on its carriageway.
  std::vector<Step> path[2];
  path[1] = Path(links, nodes, first, last);
  path[0] = Path(links, nodes, last, first);
  // One way only (a one-way stretch whose other direction runs on another street): the road
  // ends where traffic of the other direction still gets back along it.
  for (const int good : {1, 0}) {
    const int other = 1 - good;
    if (path[good].empty() || !path[other].empty()) continue;
    std::vector<Step> kept = path[good];
    while (!kept.empty()) {
      const std::uint32_t end = To(kept.back());
      const std::uint32_t start = From(kept.front());
      path[other] = Path(links, nodes, end, start);
      if (!path[other].empty()) break;
      kept.pop_back();
    }
    path[good] = kept;
  }
  if (path[1].empty() || path[0].empty()) {
    ++withoutPath;
    return {};
  }
  // The nodes of each path in travel order, with the cumulative distance along direction 1.
  std::vector<std::uint32_t> pathNodes[2];
  for (const int d : {0, 1}) {
    pathNodes[d].push_back(From(path[d].front()));
    for (const Step& s : path[d]) pathNodes[d].push_back(To(s));
  }
  std::vector<std::uint64_t> along(pathNodes[1].size(), 0);
  for (std::size_t i = 1; i < pathNodes[1].size(); ++i) along[i] = along[i - 1] + c_.links[path[1][i - 1].link].length;
  std::vector<MapPoint> pathPoints;
  for (const std::uint32_t n : pathNodes[1]) pathPoints.push_back(net_.nodes[n]);
  const NearestPoint nearestOnPath(pathPoints, smallestCosine_);
  auto position = [&](std::uint32_t node) { return along[nearestOnPath.Index(net_.nodes[node])]; };
  // Junction nodes inside both paths, by their place along the road, merged when near each other.
  struct Candidate {
    std::uint64_t at;
    std::uint32_t node;
  };
  std::vector<Candidate> candidates;
  std::set<std::uint32_t> taken;
  for (const int d : {1, 0}) {
    for (std::size_t i = 1; i + 1 < pathNodes[d].size(); ++i) {
      const std::uint32_t n = pathNodes[d][i];
      if (IsJunction(n, links) && taken.insert(n).second) candidates.push_back({position(n), n});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
  std::vector<std::vector<std::uint32_t>> clusters;
  clusters.push_back({pathNodes[1].front(), pathNodes[0].back()});
  for (const Candidate& candidate : candidates) {
    std::vector<std::uint32_t>& current = clusters.back();
    const bool near = std::any_of(current.begin(), current.end(), [&](std::uint32_t n) {
      return Metres(net_.nodes[n], net_.nodes[candidate.node]) <= kMergeMetres;
    });
    if (near) {
      current.push_back(candidate.node);
    } else {
      clusters.push_back({candidate.node});
    }
  }
  const std::vector<std::uint32_t> lastEnd{pathNodes[1].back(), pathNodes[0].front()};
  // Junctions near the last end belong to it.
  while (clusters.size() > 1 && std::any_of(clusters.back().begin(), clusters.back().end(), [&](std::uint32_t n) {
           return std::any_of(lastEnd.begin(), lastEnd.end(), [&](std::uint32_t e) { return Metres(net_.nodes[n], net_.nodes[e]) <= kMergeMetres; });
         })) {
    clusters.pop_back();
  }
  clusters.push_back(lastEnd);

  // Where each cluster lies on each path: the first and the last of its nodes there. A cluster
  // that one direction does not pass, or passes out of order, is no location.
  struct Span {
    std::size_t first;
    std::size_t last;
  };
  std::vector<Span> spans[2];
  std::vector<std::size_t> kept;
  // Each cluster's places on each path, in path order.
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> clustersOf;
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    for (const std::uint32_t n : clusters[k]) {
      std::vector<std::size_t>& of = clustersOf[n];
      if (std::find(of.begin(), of.end(), k) == of.end()) of.push_back(k);
    }
  }
  std::vector<std::vector<std::size_t>> clusterAt[2];
  for (const int d : {0, 1}) {
    clusterAt[d].resize(clusters.size());
    for (std::size_t i = 0; i < pathNodes[d].size(); ++i) {
      const auto it = clustersOf.find(pathNodes[d][i]);
      if (it == clustersOf.end()) continue;
      for (const std::size_t k : it->second) clusterAt[d][k].push_back(i);
    }
  }
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    Span span[2];
    bool ok = true;
    for (const int d : {0, 1}) {
      std::vector<std::size_t> at = clusterAt[d][k];
      if (k == 0) at = {d == 1 ? 0 : pathNodes[0].size() - 1};
      if (k + 1 == clusters.size()) at = {d == 1 ? pathNodes[1].size() - 1 : 0};
      if (at.empty()) {
        ok = false;
        break;
      }
      span[d] = {*std::min_element(at.begin(), at.end()), *std::max_element(at.begin(), at.end())};
    }
    // Direction 1 meets the clusters in order, direction 0 in reverse order.
    if (ok && !kept.empty() && k + 1 != clusters.size()) {
      ok = span[1].first > spans[1].back().last && span[0].last < spans[0].back().first;
    }
    if (k + 1 == clusters.size()) {
      // The last end stays; interior locations it would overtake go.
      while (!kept.empty() && kept.size() > 1 &&
             !(span[1].first > spans[1].back().last && span[0].last < spans[0].back().first)) {
        kept.pop_back();
        spans[0].pop_back();
        spans[1].pop_back();
      }
    }
    if (!ok) continue;
    kept.push_back(k);
    spans[0].push_back(span[0]);
    spans[1].push_back(span[1]);
  }
  if (kept.size() < 2) {
    ++withoutPath;
    return {};
  }

  const NetworkRoad& road = net_.roads[roads.front()];
  std::vector<TmcDerivedLocation> out(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    TmcDerivedLocation& loc = out[i];
    loc.road = !road.refs.empty() ? road.refs[0] : road.name;
    for (const int d : {0, 1}) {
      for (std::size_t k = spans[d][i].first; k <= spans[d][i].last; ++k) loc.nodes[d].push_back(pathNodes[d][k]);
    }
    loc.point = net_.nodes[loc.nodes[1].front()];
    loc.name = NameAt(clusters[kept[i]], links);
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    TmcDerivedLocation& loc = out[i];
    // d-lists: direction 1 arrives from location i - 1, direction 0 from location i + 1.
    for (const int d : {0, 1}) {
      const bool atStart = d == 1 ? i == 0 : i + 1 == out.size();
      const Span& own = spans[d][i];
      std::vector<Step> arriving;
      if (atStart) {
        const std::optional<Step> entering = Entering(pathNodes[d][own.first], links);
        if (entering) arriving.push_back(*entering);
      } else {
        const Span& from = spans[d][d == 1 ? i - 1 : i + 1];
        for (std::size_t k = from.last; k < own.first; ++k) arriving.push_back(path[d][k]);
      }
      if (arriving.size() > kMaxListLinks / 2) arriving.erase(arriving.begin(), arriving.end() - kMaxListLinks / 2);
      for (const Step& s : arriving) {
        loc.links[d].push_back(LinkId(s));
        loc.pointLinks[d].push_back(false);
      }
      // Links inside the merged junction; a road start without an entering link takes the road's
      // first link.
      std::size_t inside = own.first;
      for (; inside < own.last && loc.links[d].size() < kMaxListLinks; ++inside) {
        loc.links[d].push_back(LinkId(path[d][inside]));
        loc.pointLinks[d].push_back(true);
      }
      if (loc.links[d].empty()) {
        loc.links[d].push_back(LinkId(path[d][std::min(own.first, path[d].size() - 1)]));
        loc.pointLinks[d].push_back(true);
      }
    }
  }
  return out;
}

}  // namespace

std::uint8_t TmcStage::TmcCountryCode(std::uint8_t country) {
  // Map country number -> TMC country code (the hexadecimal country letter of RDS).
  static constexpr std::pair<std::uint8_t, std::uint8_t> kCodes[] = {{49, 13}};
  for (const auto& [number, code] : kCodes) {
    if (number == country) return code;
  }
  return 0;
}

void WriteTmcListing(std::ostream& os, const std::vector<TmcDerivedTable>& tables) {
  for (const TmcDerivedTable& t : tables) {
    os << "# country " << int{t.country} << ", TMC country code " << int{t.tmcCountry} << ", table "
       << int{t.tableNumber} << ": " << t.locations.size() << " locations (" << t.roadsWithoutPath
       << " roads without a drivable path both ways)\n"
       << "# code\troad\tname\tnodes direction 1 (x y)\tnodes direction 0\tneighbour 1\tneighbour 0\tfrom\ttowards\n";
    for (const TmcDerivedLocation& l : t.locations) {
      os << l.code << '\t' << l.road << '\t' << l.name;
      for (const int d : {1, 0}) {
        os << '\t';
        for (std::size_t i = 0; i < l.nodes[d].size(); ++i) os << (i ? "," : "") << l.nodes[d][i];
      }
      os << " (" << l.point.x << ' ' << l.point.y << ")\t" << l.neighbour[1] << '\t' << l.neighbour[0] << '\t'
         << l.firstText << '\t' << l.secondText << '\n';
    }
  }
}

bool TmcStage::Run(MapCompilation& c, std::string& error) {
  c.tmcTables.clear();
  std::vector<std::uint8_t> countries;
  for (const NetworkCountry& country : c.network.countries) countries.push_back(country.number);
  const Deriver deriver(c);
  for (const std::uint8_t country : countries) {
    const std::uint8_t tmcCountry = TmcCountryCode(country);
    if (tmcCountry == 0) continue;
    TmcDerivedTable table;
    table.country = country;
    table.tmcCountry = tmcCountry;
    table.tableNumber = c.options.tmcTable;
    std::uint32_t code = 1;
    // The roads' locations on every core; their codes in the order of the roads' keys.
    std::vector<std::vector<std::uint32_t>> groups;
    for (auto& [key, roads] : deriver.Groups(country)) groups.push_back(std::move(roads));
    std::vector<std::vector<TmcDerivedLocation>> derived(groups.size());
    std::vector<std::uint32_t> withoutPath(groups.size(), 0);
    ForEachInParallel(groups.size(), [&](std::size_t i) { derived[i] = deriver.Road(groups[i], withoutPath[i]); });
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::vector<TmcDerivedLocation>& locations = derived[g];
      table.roadsWithoutPath += withoutPath[g];
      if (code + locations.size() > 0xFFFF) break;  // the codes are 16-bit
      for (std::size_t i = 0; i < locations.size(); ++i) {
        TmcDerivedLocation& loc = locations[i];
        loc.code = static_cast<std::uint16_t>(code++);
        if (i > 0) loc.neighbour[1] = static_cast<std::uint16_t>(loc.code - 1);
        if (i + 1 < locations.size()) loc.neighbour[0] = static_cast<std::uint16_t>(loc.code + 1);
        // Without a crossing road or a place near: the road's number (or name) and the code.
        if (loc.name.empty()) loc.name = (loc.road.empty() ? std::string("ROAD") : loc.road) + " " + std::to_string(loc.code);
      }
      // The first direction text names the end direction-1 traffic comes from, the second the end
      // it heads for.
      for (TmcDerivedLocation& loc : locations) {
        loc.firstText = locations.front().name;
        loc.secondText = locations.back().name;
      }
      for (TmcDerivedLocation& loc : locations) table.locations.push_back(std::move(loc));
    }
    if (table.locations.empty()) continue;
    TmcTableSpec spec;
    spec.tableNumber = table.tableNumber;
    for (const TmcDerivedLocation& loc : table.locations) {
      TmcLocationSpec s;
      s.code = loc.code;
      for (const int d : {0, 1}) {
        for (std::size_t k = 0; k < loc.links[d].size(); ++k) {
          const std::uint32_t id = loc.links[d][k];
          s.links[d].push_back({(id >> 8) & 0xE7FFFFu, static_cast<std::uint8_t>(id & 0xFF),
                                (id & kLinkDirectionBit) == 0, static_cast<bool>(loc.pointLinks[d][k])});
        }
        s.primary[d] = static_cast<std::uint8_t>(s.links[d].size());
        s.neighbour[d] = loc.neighbour[d];
      }
      s.name = loc.name;
      s.firstText = loc.firstText;
      s.secondText = loc.secondText;
      spec.locations.push_back(std::move(s));
    }
    if (!c.writer.AddTmcTable(country, tmcCountry, spec)) {
      error = c.writer.Error();
      return false;
    }
    c.Report("TMC table of country " + std::to_string(country) + ": " + std::to_string(table.locations.size()) +
             " locations");
    c.tmcTables.push_back(std::move(table));
  }
  if (!c.options.tmcListing.empty() && !c.tmcTables.empty()) {
    std::ofstream listing(c.options.tmcListing);
    WriteTmcListing(listing, c.tmcTables);
    if (!listing.flush()) {
      error = "cannot write " + c.options.tmcListing;
      return false;
    }
  }
  return true;
}

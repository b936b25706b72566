// Car routes on both compiled extracts, checked against an independent search written here over
// the same OpenStreetMap ways (read with libosmium; the compiler's speeds, access and one-way
// rules, and the turn restrictions): a route drives no way closed to cars, obeys every
// restriction, turns back only at a dead end, never loops at its ends, and takes at most 1.1
// times the independent optimum. The same pairs are then asked of routino and the three answers
// printed side by side for a person to read. Pedestrian routes must still use footways and steps.
#include <gtest/gtest.h>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"
#include "engine/MapPoint.h"
#include "tools/routeturns/RouteTurns.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// ---- The ways as the compiler's rules read them (written again here, from its README).

enum class Car { kOpen, kDestination, kClosed };

struct WayRules {
  bool road = false;
  bool foot = false;   // pedestrians may walk it
  bool steps = false;
  Car car = Car::kOpen;
  int level = 0;       // road level: 0 the coarsest network ... 5 paths
  int speed = 0;       // km/h
  int oneway = 0;      // 1 along the drawing, -1 against it
};

int HighwaySpeed(const std::string& h) {
  static const std::map<std::string, int> kSpeeds = {
      {"motorway", 120}, {"motorway_link", 60}, {"trunk", 100}, {"trunk_link", 60}, {"primary", 80},
      {"primary_link", 40}, {"secondary", 70}, {"secondary_link", 40}, {"tertiary", 60}, {"tertiary_link", 40},
      {"unclassified", 50}, {"road", 50}, {"residential", 30}, {"living_street", 10}, {"service", 20},
      {"track", 15}, {"pedestrian", 5}, {"footway", 5}, {"path", 5}, {"cycleway", 5}, {"steps", 5}, {"bridleway", 5}};
  const auto it = kSpeeds.find(h);
  return it == kSpeeds.end() ? 0 : it->second;
}

int MaxSpeed(std::string v) {
  if (v.empty()) return 0;
  if (v == "none" || v == "signals") return 152;
  if (v == "walk") return 7;
  const auto ends = [&](const char* s) { return v.size() >= std::strlen(s) && v.compare(v.size() - std::strlen(s), std::string::npos, s) == 0; };
  if (ends(":urban")) return 50;
  if (ends(":rural")) return 100;
  if (ends(":zone30") || ends(":zone")) return 30;
  if (ends(":motorway")) return 152;
  if (ends(":living_street")) return 7;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (n <= 0 || end == v.c_str()) return 0;
  const bool mph = std::string(end).find("mph") != std::string::npos;
  return static_cast<int>(std::min<long>(mph ? (n * 1609 + 500) / 1000 : n, 152));
}

Car CarAccess(const osmium::TagList& tags) {
  for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
    const char* v = tags[key];
    if (v == nullptr || *v == 0) continue;
    Car widest = Car::kClosed;
    std::string list = v;
    std::size_t at = 0;
    while (at <= list.size()) {
      std::size_t next = list.find(';', at);
      if (next == std::string::npos) next = list.size();
      std::string one = list.substr(at, next - at);
      one.erase(0, one.find_first_not_of(' '));
      one.erase(one.find_last_not_of(' ') + 1);
      if (one == "private" || one == "destination" || one == "delivery" || one == "customers" || one == "permit") {
        if (widest == Car::kClosed) widest = Car::kDestination;
      } else if (one != "no" && one != "agricultural" && one != "forestry" && one != "discouraged") {
        widest = Car::kOpen;
      }
      at = next + 1;
    }
    return widest;
  }
  return Car::kOpen;
}

WayRules RulesOf(const osmium::TagList& tags) {
  WayRules r;
  const char* h = tags["highway"];
  if (h == nullptr) return r;
  const std::string highway = h;
  r.speed = HighwaySpeed(highway);
  if (r.speed == 0) return r;
  r.road = true;
  const bool footClass = r.speed == 5;
  static const std::map<std::string, int> kLevels = {
      {"motorway", 0}, {"motorway_link", 0}, {"trunk", 0}, {"trunk_link", 0}, {"primary", 0}, {"primary_link", 0},
      {"secondary", 1}, {"secondary_link", 1}, {"tertiary", 2}, {"tertiary_link", 2}, {"service", 4}, {"track", 4}};
  const auto level = kLevels.find(highway);
  r.level = footClass ? 5 : level != kLevels.end() ? level->second : 3;
  r.steps = highway == "steps";
  if (const int m = MaxSpeed(tags["maxspeed"] ? tags["maxspeed"] : ""); m != 0) r.speed = m;
  r.car = footClass ? Car::kClosed : CarAccess(tags);
  const bool motorway = highway == "motorway" || highway == "motorway_link";
  r.foot = !motorway && !(tags["motorroad"] && std::string(tags["motorroad"]) == "yes");
  const std::string oneway = tags["oneway"] ? tags["oneway"] : "";
  const std::string junction = tags["junction"] ? tags["junction"] : "";
  if (oneway == "yes" || oneway == "true" || oneway == "1") {
    r.oneway = 1;
  } else if (oneway == "-1" || oneway == "reverse") {
    r.oneway = -1;
  } else if (oneway.empty() && (highway == "motorway" || junction == "roundabout")) {
    r.oneway = 1;
  }
  return r;
}

// ---- The network: OpenStreetMap nodes of roads, segments between them, restrictions.

struct Segment {
  std::uint32_t a = 0, b = 0;  // node indexes in drawing order
  std::uint32_t way = 0;       // index into ways
  double metres = 0;
};

struct Way {
  std::int64_t id = 0;
  WayRules rules;
};

struct Restriction {
  std::uint32_t from = 0, via = 0, to = 0;  // way, node, way indexes
  bool only = false;
};

double Metres(const osmium::Location& p, const osmium::Location& q) {
  const double r = 6371008.8, rad = M_PI / 180;
  const double dlat = (q.lat() - p.lat()) * rad, dlon = (q.lon() - p.lon()) * rad;
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(p.lat() * rad) * std::cos(q.lat() * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * r * std::asin(std::sqrt(h));
}

struct Network {
  std::vector<osmium::Location> nodes;
  std::unordered_map<std::int64_t, std::uint32_t> nodeOf;  // OSM id -> index
  std::map<std::pair<std::int32_t, std::int32_t>, std::uint32_t> nodeAt;  // map point -> index
  std::vector<Way> ways;
  std::unordered_map<std::int64_t, std::uint32_t> wayOf;
  std::vector<Segment> segments;
  // (node, node) in either order; where ways share two nodes (a pedestrian area around a square
  // drawn over the road) the one open to cars comes first.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> segmentOf;
  std::vector<std::vector<std::uint32_t>> segmentsAt;  // per node
  std::vector<std::uint8_t> uses;  // per node: road ends count twice, inner points once
  std::vector<MapPoint> points;    // per node, as the compiler places it
  std::vector<Restriction> restrictions;
  int restrictionRelations = 0;

  std::uint32_t Node(const osmium::NodeRef& r) {
    const auto [it, added] = nodeOf.try_emplace(r.ref(), static_cast<std::uint32_t>(nodes.size()));
    if (added) {
      nodes.push_back(r.location());
      segmentsAt.emplace_back();
      uses.push_back(0);
      MapPoint p;
      p.SetFromGeoCoord(GeoCoord(r.location().lat(), r.location().lon()));
      nodeAt.emplace(std::pair{p.x, p.y}, it->second);
      points.push_back(p);
    }
    return it->second;
  }

  bool CarMay(const Segment& s, bool forward) const {
    const WayRules& r = ways[s.way].rules;
    return r.car != Car::kClosed && (r.oneway == 0 || (r.oneway == 1) == forward);
  }
  // A node a car cannot leave but the way it came: at most one car segment meets there.
  bool DeadEnd(std::uint32_t node) const {
    int n = 0;
    for (std::uint32_t s : segmentsAt[node]) n += ways[segments[s].way].rules.car != Car::kClosed ? 1 : 0;
    return n <= 1;
  }
  bool Allowed(std::uint32_t fromWay, std::uint32_t via, std::uint32_t toWay) const {
    for (const Restriction& r : restrictions) {
      if (r.via != via || r.from != fromWay) continue;
      if (r.only ? r.to != toWay : r.to == toWay) return false;
    }
    return true;
  }
};

class Reader : public osmium::handler::Handler {
 public:
  explicit Reader(Network& n) : net_(n) {}
  void way(const osmium::Way& w) {
    const WayRules rules = RulesOf(w.tags());
    if (!rules.road || net_.wayOf.count(w.id()) != 0) return;
    const std::uint32_t index = static_cast<std::uint32_t>(net_.ways.size());
    net_.ways.push_back({w.id(), rules});
    net_.wayOf.emplace(w.id(), index);
    const osmium::NodeRef* previous = nullptr;
    std::vector<std::uint32_t> used;
    for (const osmium::NodeRef& r : w.nodes()) {
      if (r.location().valid()) used.push_back(net_.Node(r));
      if (!r.location().valid()) {
        previous = nullptr;
        continue;
      }
      if (previous != nullptr && previous->ref() != r.ref()) {
        Segment s{net_.Node(*previous), net_.Node(r), index, Metres(previous->location(), r.location())};
        const std::uint32_t si = static_cast<std::uint32_t>(net_.segments.size());
        net_.segments.push_back(s);
        const auto [it, added] = net_.segmentOf.emplace(std::pair{std::min(s.a, s.b), std::max(s.a, s.b)}, si);
        if (!added && net_.ways[net_.segments[it->second].way].rules.car == Car::kClosed && rules.car != Car::kClosed)
          it->second = si;
        net_.segmentsAt[s.a].push_back(si);
        net_.segmentsAt[s.b].push_back(si);
      }
      previous = &r;
    }
    // Links end where another road (or the road itself again) uses a node, and at road ends.
    for (std::size_t i = 0; i < used.size(); ++i) {
      const int add = i == 0 || i + 1 == used.size() ? 2 : 1;
      net_.uses[used[i]] = static_cast<std::uint8_t>(std::min(net_.uses[used[i]] + add, 9));
    }
  }
  void relation(const osmium::Relation& r) {
    const char* type = r.tags()["type"];
    if (type == nullptr || std::string(type) != "restriction") return;
    const char* except = r.tags()["except"];
    if (except != nullptr && (std::strstr(except, "motorcar") || std::strstr(except, "motor_vehicle"))) return;
    const char* value = r.tags()["restriction:motorcar"] ? r.tags()["restriction:motorcar"] : r.tags()["restriction"];
    if (value == nullptr) return;
    ++net_.restrictionRelations;
    std::int64_t from = 0, to = 0, via = 0;
    for (const osmium::RelationMember& m : r.members()) {
      const std::string role = m.role();
      if (role == "from" && m.type() == osmium::item_type::way) from = m.ref();
      if (role == "to" && m.type() == osmium::item_type::way) to = m.ref();
      if (role == "via" && m.type() == osmium::item_type::node) via = m.ref();
    }
    pending_.push_back({from, via, to, std::strncmp(value, "only_", 5) == 0});
  }
  void Finish() {
    for (const auto& p : pending_) {
      const auto f = net_.wayOf.find(p.from), t = net_.wayOf.find(p.to);
      const auto v = net_.nodeOf.find(p.via);
      if (f == net_.wayOf.end() || t == net_.wayOf.end() || v == net_.nodeOf.end()) continue;
      net_.restrictions.push_back({f->second, v->second, t->second, p.only});
    }
  }

 private:
  struct Pending {
    std::int64_t from, via, to;
    bool only;
  };
  Network& net_;
  std::vector<Pending> pending_;
};

Network ReadNetwork(const std::string& path) {
  Network net;
  using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
  Index index;
  osmium::handler::NodeLocationsForWays<Index> locations(index);
  locations.ignore_errors();
  Reader reader(net);
  osmium::io::Reader in(path);
  osmium::apply(in, locations, reader);
  in.close();
  reader.Finish();
  return net;
}

// ---- The independent search: fastest car path between points on two segments, over directed
// segments, restrictions applied at their via node, turning back only at a dead end.

struct Place {
  std::uint32_t segment = 0;
  double fraction = 0.5;  // from its first node
  GeoCoord At(const Network& net) const {
    const Segment& s = net.segments[segment];
    const osmium::Location &a = net.nodes[s.a], &b = net.nodes[s.b];
    return GeoCoord(a.lat() + (b.lat() - a.lat()) * fraction, a.lon() + (b.lon() - a.lon()) * fraction);
  }
};

// A way's speed as the car routes take it: in thirds of a metre per second (1.2 km/h), as links
// hold it, and at most the car's 99.
double CarSpeed(const Network& net, const Segment& s) {
  return std::min(std::round(net.ways[s.way].rules.speed / 1.2), 99.0);
}

double Seconds(const Network& net, const Segment& s, double part) {
  return s.metres * part * 3 / CarSpeed(net, s);
}

// What the fastest route minimises: metres plus 256 x seconds / 3, time blended with length as the
// calculator's fastest mode weighs a link.
double Cost(const Network& net, const Segment& s, double part) {
  return s.metres * part * (1 + 256.0 / CarSpeed(net, s));
}

// The turn penalties of the calculator's car profile at a node where links meet (time in seconds
// by turn class and the road level of the arriving way; turning back onto the same
// link also costs 500 m), from the arriving segment into the leaving one.
struct Penalty {
  double seconds = 0;
  double cost = 0;
};

int Sector(const MapPoint& a, const MapPoint& b) { return ((IntPointHeading(a.x, a.y, b.x, b.y) + 22) / 45) % 8; }

Penalty DrivableTurnPenalty(const Network& net, std::uint32_t node, std::uint32_t in, std::uint32_t out) {
  static constexpr int kTime[9][5] = {{60, 60, 60, 60, 60}, {6, 6, 6, 6, 0},     {0, 2, 4, 6, 0},
                                      {0, 0, 2, 2, 0},      {0, 0, 0, 2, 0},     {0, 0, 4, 4, 0},
                                      {0, 6, 10, 10, 0},    {10, 10, 12, 12, 0}, {15, 15, 15, 15, 0}};
  if (net.uses[node] < 2) return {};  // inside a link
  const Segment& a = net.segments[in];
  const Segment& b = net.segments[out];
  const std::uint32_t back = a.a == node ? a.b : a.a, ahead = b.a == node ? b.b : b.a;
  int d = ((Sector(net.points[node], net.points[back]) - Sector(net.points[node], net.points[ahead])) % 8 + 8) % 8;
  const bool same = in == out;
  if (d == 0) d = same ? 0 : 8;
  const int level = net.ways[a.way].rules.level;
  const int t = d == 0 ? 60 : level < 4 ? kTime[d][level] : 0;
  Penalty p;
  p.seconds = t;
  p.cost = (d == 0 ? 500 : 0) + 256.0 * t / 3;
  return p;
}

// The cheapest route's cost; path gets its segments, start and destination segment included.
double Fastest(const Network& net, const Place& from, const Place& to, std::vector<std::uint32_t>* path = nullptr) {
  // State: a directed segment (segment * 2 + 1 when travelled against its drawing), reached at its end.
  const std::size_t n = net.segments.size() * 2;
  std::vector<double> best(n, std::numeric_limits<double>::infinity());
  std::vector<std::uint32_t> parent(n, 0xFFFFFFFFu);
  std::uint32_t bestLast = 0xFFFFFFFFu;
  using Item = std::tuple<double, std::uint32_t, std::uint32_t>;  // cost, state, parent state
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  const Segment& s0 = net.segments[from.segment];
  if (net.CarMay(s0, true)) open.push({Cost(net, s0, 1 - from.fraction), from.segment * 2, 0xFFFFFFFFu});
  if (net.CarMay(s0, false)) open.push({Cost(net, s0, from.fraction), from.segment * 2 + 1, 0xFFFFFFFFu});
  const Segment& t = net.segments[to.segment];
  double result = std::numeric_limits<double>::infinity();
  while (!open.empty()) {
    const auto [cost, state, from] = open.top();
    open.pop();
    if (cost >= result) break;
    if (cost >= best[state]) continue;
    best[state] = cost;
    parent[state] = from;
    const Segment& s = net.segments[state / 2];
    const bool forward = state % 2 == 0;
    const std::uint32_t node = forward ? s.b : s.a, back = forward ? s.a : s.b;
    for (std::uint32_t next : net.segmentsAt[node]) {
      const Segment& x = net.segments[next];
      const bool along = x.a == node;
      const std::uint32_t other = along ? x.b : x.a;
      // Pairs lie on open roads: a stretch cars may only start or end on is never theirs.
      if (!net.CarMay(x, along) || net.ways[x.way].rules.car == Car::kDestination) continue;
      if (next == state / 2 && other == back && !net.DeadEnd(node)) continue;
      if (!net.Allowed(s.way, node, x.way)) continue;
      const double turn = DrivableTurnPenalty(net, node, state / 2, next).cost;
      if (next == to.segment) {
        const double total = cost + turn + Cost(net, t, along ? to.fraction : 1 - to.fraction);
        if (total < result) {
          result = total;
          bestLast = state;
        }
      }
      open.push({cost + turn + Cost(net, x, 1), next * 2 + (along ? 0u : 1u), state});
    }
  }
  if (path != nullptr) {
    path->clear();
    for (std::uint32_t st = bestLast; st != 0xFFFFFFFFu; st = parent[st]) path->insert(path->begin(), st / 2);
    if (bestLast != 0xFFFFFFFFu) path->push_back(to.segment);
  }
  return result;
}

// ---- The project's route in OpenStreetMap terms: the nodes it passes and the way of each step.

struct Step {
  std::uint32_t node;     // reached at the end of the step
  std::uint32_t segment;
};

std::vector<Step> StepsOf(const Network& net, const RouteTurns& turns) {
  std::vector<Step> steps;
  std::int64_t last = -1;
  for (std::uint32_t link : turns.Links()) {
    for (const MapPoint& p : turns.PointsOf(link)) {
      const auto it = net.nodeAt.find({p.x, p.y});
      if (it == net.nodeAt.end()) continue;  // a point the compiler put on a long segment
      const std::uint32_t node = it->second;
      if (last >= 0 && node != static_cast<std::uint32_t>(last)) {
        const auto s = net.segmentOf.find({std::min<std::uint32_t>(last, node), std::max<std::uint32_t>(last, node)});
        if (s != net.segmentOf.end()) steps.push_back({node, s->second});
      }
      last = node;
    }
  }
  return steps;
}

struct Findings {
  int closed = 0;
  int destinationOnly = 0;  // passed through a stretch cars may only start or end on
  int broken = 0;
  int uTurns = 0;   // not at a dead end
  int loops = 0;    // a node passed twice without a dead end in between
  std::string what;
};

Findings Check(const Network& net, const std::vector<Step>& steps) {
  Findings f;
  std::vector<std::size_t> deadEndTurns;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Segment& s = net.segments[steps[i].segment];
    if (net.ways[s.way].rules.car == Car::kClosed) {
      ++f.closed;
      f.what += " closed way " + std::to_string(net.ways[s.way].id);
    }
    if (net.ways[s.way].rules.car == Car::kDestination) {
      ++f.destinationOnly;
      f.what += " start-or-end-only way " + std::to_string(net.ways[s.way].id);
    }
    if (i + 1 == steps.size()) break;
    const Segment& x = net.segments[steps[i + 1].segment];
    const std::uint32_t node = steps[i].node;
    if (steps[i + 1].segment == steps[i].segment) {
      if (net.DeadEnd(node)) {
        deadEndTurns.push_back(i);
      } else {
        ++f.uTurns;
        f.what += " U-turn on way " + std::to_string(net.ways[s.way].id);
      }
    }
    if (!net.Allowed(s.way, node, x.way)) {
      ++f.broken;
      f.what += " restricted turn " + std::to_string(net.ways[s.way].id) + "->" + std::to_string(net.ways[x.way].id);
    }
  }
  std::map<std::uint32_t, std::size_t> seen;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // No structured binding: clang 14 cannot capture one in the lambda below.
    const auto inserted = seen.try_emplace(steps[i].node, i);
    const auto it = inserted.first;
    if (inserted.second) continue;
    const bool turned = std::any_of(deadEndTurns.begin(), deadEndTurns.end(),
                                    [&](std::size_t k) { return k >= it->second && k < i; });
    if (!turned) {
      ++f.loops;
      f.what += " loop through node " + std::to_string(steps[i].node);
    }
    it->second = i;
  }
  return f;
}

// ---- Pairs, routino.

struct Pair {
  Place from, to;
};

std::vector<Pair> RandomPairs(const Network& net, std::mt19937& random, int count) {
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t i = 0; i < net.segments.size(); ++i) {
    const WayRules& r = net.ways[net.segments[i].way].rules;
    // Ordinary public roads with a segment long enough to be matched without doubt.
    if (r.car == Car::kOpen && r.speed >= 20 && net.segments[i].metres >= 30) candidates.push_back(i);
  }
  std::vector<Pair> pairs;
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  for (int guard = 0; static_cast<int>(pairs.size()) < count && guard < 10000; ++guard) {
    Pair p{{candidates[pick(random)], 0.5}, {candidates[pick(random)], 0.5}};
    const GeoCoord a = p.from.At(net), b = p.to.At(net);
    const double km = Metres(osmium::Location(a.longitude, a.latitude), osmium::Location(b.longitude, b.latitude)) / 1000;
    if (km < 2) continue;
    if (!std::isfinite(Fastest(net, p.from, p.to))) continue;
    pairs.push_back(p);
  }
  return pairs;
}

// Time and cost of driving a list of segments from the point in the middle of the start segment
// to the one in the middle of the destination segment (what lies outside is left out).
struct Driven {
  double seconds = 0;
  double cost = 0;
};

Driven DrivenAlong(const Network& net, const std::vector<std::uint32_t>& segments, const Pair& pair) {
  // The node between segments i - 1 and i.
  const auto between = [&](std::size_t i) {
    const Segment &p = net.segments[segments[i - 1]], &q = net.segments[segments[i]];
    if (segments[i - 1] == segments[i]) {
      // Turned back: at the end the segment before it did not come from.
      if (i >= 2) {
        const Segment& r = net.segments[segments[i - 2]];
        return p.a == r.a || p.a == r.b ? p.b : p.a;
      }
      return p.b;
    }
    return p.a == q.a || p.a == q.b ? p.a : p.b;
  };
  std::size_t first = 0, last = segments.size();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == pair.from.segment) {
      first = i;
      break;
    }
  }
  for (std::size_t i = segments.size(); i > first; --i) {
    if (segments[i - 1] == pair.to.segment) {
      last = i;
      break;
    }
  }
  Driven d;
  for (std::size_t i = first; i < last; ++i) {
    const Segment& s = net.segments[segments[i]];
    const bool half = (i == first && segments[i] == pair.from.segment) || (i + 1 == last && segments[i] == pair.to.segment);
    d.seconds += Seconds(net, s, half ? 0.5 : 1);
    d.cost += Cost(net, s, half ? 0.5 : 1);
    if (i > first) {
      const Penalty turn = DrivableTurnPenalty(net, between(i), segments[i - 1], segments[i]);
      d.seconds += turn.seconds;
      d.cost += turn.cost;
    }
  }
  return d;
}

struct RoutinoAnswer {
  long metres = -1, seconds = -1;
};

std::string RoutinoDatabase(const std::string& extract, const std::string& name) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("velomar_routino_" + std::to_string(::getpid()) + "_" + name)).string();
  const std::string cmd = std::string(VELOMAR_SOURCE_DIR) + "/bench/routino.sh prepare " + dir + " " + extract;
  return std::system(cmd.c_str()) == 0 ? dir : std::string();
}

RoutinoAnswer Routino(const std::string& dir, const GeoCoord& a, const GeoCoord& b) {
  RoutinoAnswer answer;
  if (dir.empty()) return answer;
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "%s/bench/routino.sh route %s quickest %.7f %.7f %.7f %.7f", VELOMAR_SOURCE_DIR,
                dir.c_str(), a.latitude, a.longitude, b.latitude, b.longitude);
  if (FILE* p = ::popen(cmd, "r")) {
    if (std::fscanf(p, "%ld %ld", &answer.metres, &answer.seconds) != 2) answer = {};
    ::pclose(p);
  }
  return answer;
}

struct Town {
  const char* extract;
  const char* name;
  int pairs;
};

const Town kTowns[] = {{"neubrandenburg-2016.osm.bz2", "Neubrandenburg", 20},
                       {"liechtenstein-2013-08-03.osm.pbf", "Liechtenstein", 20}};

class DrivableRouteTest : public ::testing::TestWithParam<Town> {
 protected:
  void Open(const Town& town) {
    const std::string path = ExtractPath(town.extract);
    if (path.empty()) {
      GTEST_SKIP() << town.extract << " not found";
    }
    net_ = ReadNetwork(path);
    const CompiledExtract map = CompileExtract(town.extract);
    ASSERT_FALSE(map.bytes.empty()) << map.error;
    ASSERT_TRUE(turns_.OpenBytes(map.bytes)) << turns_.Error();
  }

  Network net_;
  RouteTurns turns_;
};

TEST_P(DrivableRouteTest, CarRoutesAreOnesADriverCanDrive) {
  const Town& town = GetParam();
  Open(town);
  if (IsSkipped()) return;
  std::mt19937 random(43);
  const std::vector<Pair> pairs = RandomPairs(net_, random, town.pairs);
  ASSERT_EQ(static_cast<int>(pairs.size()), town.pairs);
  const std::string routino = RoutinoDatabase(ExtractPath(town.extract), town.name);
  std::printf("\n%s: car routes (fastest), this project beside the independent search and routino\n", town.name);
  std::printf("%4s %22s %22s %8s %8s %8s %8s %9s %9s\n", "pair", "from", "to", "m", "s", "driven s", "indep s",
              "routino m", "routino s");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const GeoCoord a = pairs[i].from.At(net_), b = pairs[i].to.At(net_);
    SCOPED_TRACE(testing::Message() << town.name << " pair " << i + 1 << " " << a.latitude << "," << a.longitude << " "
                                    << b.latitude << "," << b.longitude);
    ASSERT_TRUE(turns_.Calculate(a, b)) << turns_.Error();
    const RouteSummary summary = turns_.Summary();
    std::vector<std::uint32_t> best;
    const double optimum = Fastest(net_, pairs[i].from, pairs[i].to, &best);
    const Driven independent = DrivenAlong(net_, best, pairs[i]);
    const RoutinoAnswer other = Routino(routino, a, b);
    const std::vector<Step> steps = StepsOf(net_, turns_);
    std::vector<std::uint32_t> stepSegments;
    for (const Step& st : steps) stepSegments.push_back(st.segment);
    const Driven driven = DrivenAlong(net_, stepSegments, pairs[i]);
    std::printf("%4zu %10.6f,%11.6f %10.6f,%11.6f %8lld %8lld %8.0f %8.0f %9ld %9ld\n", i + 1, a.latitude, a.longitude,
                b.latitude, b.longitude, static_cast<long long>(summary.metres), static_cast<long long>(summary.seconds),
                driven.seconds, independent.seconds, other.metres, other.seconds);
    const Findings f = Check(net_, steps);
    EXPECT_EQ(f.closed + f.destinationOnly + f.broken + f.uTurns + f.loops, 0) << f.what;
    if (std::getenv("ROUTE_STEPS") != nullptr) {
      for (std::uint32_t sg : best) {
        const osmium::Location& at = net_.nodes[net_.segments[sg].b];
        std::printf("  independent way %lld %.0f m %d km/h oneway %d to %.6f,%.6f\n",
                    static_cast<long long>(net_.ways[net_.segments[sg].way].id), net_.segments[sg].metres,
                    net_.ways[net_.segments[sg].way].rules.speed, net_.ways[net_.segments[sg].way].rules.oneway, at.lat(),
                    at.lon());
      }
      for (const Step& st : steps) {
        const Segment& sg = net_.segments[st.segment];
        std::printf("  node %u way %lld %.0f m %d km/h\n", st.node, static_cast<long long>(net_.ways[sg.way].id), sg.metres,
                    net_.ways[sg.way].rules.speed);
      }
    }
    EXPECT_EQ(summary.closedLinks, 0);
    EXPECT_EQ(summary.brokenRestrictions, 0);
    EXPECT_EQ(summary.uTurns, summary.deadEndUTurns);
    // The route's own estimate adds turn penalties; its driving time and cost, counted as the
    // independent search counts them, must come near the independent route's, and its cost below
    // the optimum only by rounding (a way the independent search may not take would make it
    // cheaper).
    EXPECT_LE(driven.seconds, independent.seconds * 1.1) << "independent " << independent.seconds << " s";
    EXPECT_GE(driven.cost, optimum * 0.98) << "independent cost " << optimum;
    EXPECT_LE(driven.cost, optimum * 1.1) << "independent cost " << optimum;
    EXPECT_LE(summary.seconds, independent.seconds * 1.2) << "independent " << independent.seconds << " s";
  }
  if (!routino.empty()) std::filesystem::remove_all(routino);
}

// A route from each restricted junction's "from" way into its forbidden way (for an only_*
// restriction: into another way at the node) has to go round.
TEST_P(DrivableRouteTest, RoutesThroughRestrictedJunctionsGoRound) {
  const Town& town = GetParam();
  Open(town);
  if (IsSkipped()) return;
  int tried = 0, uTurns = 0, redundant = 0;
  for (const Restriction& r : net_.restrictions) {
    // A segment of the way at the via node on which a car arrives there (or leaves from there).
    const auto adjacent = [&](std::uint32_t way, bool arriving) -> std::int64_t {
      for (std::uint32_t s : net_.segmentsAt[r.via]) {
        const Segment& x = net_.segments[s];
        if (x.way == way && net_.CarMay(x, (x.b == r.via) == arriving)) return s;
      }
      return -1;
    };
    if (r.from == r.to) {
      // A U-turn restriction: the car routes above check that no route turns back but at a
      // dead end.
      ++uTurns;
      continue;
    }
    std::uint32_t toWay = r.to;
    if (r.only) {
      // Into another way a car could leave the node on.
      toWay = r.from;
      for (std::uint32_t s : net_.segmentsAt[r.via]) {
        const std::uint32_t w = net_.segments[s].way;
        if (w != r.to && w != r.from && adjacent(w, false) >= 0) toWay = w;
      }
    }
    const std::int64_t fromSegment = adjacent(r.from, true), toSegment = toWay == r.from ? -1 : adjacent(toWay, false);
    if (fromSegment < 0 || toSegment < 0) {
      // The forbidden turn cannot be driven anyway (a one-way way leads the other way).
      ++redundant;
      continue;
    }
    const Place from{static_cast<std::uint32_t>(fromSegment), 0.5}, to{static_cast<std::uint32_t>(toSegment), 0.5};
    ASSERT_TRUE(std::isfinite(Fastest(net_, from, to)));
    SCOPED_TRACE(testing::Message() << town.name << " restriction at node " << r.via << " way "
                                    << net_.ways[r.from].id << " -> " << net_.ways[toWay].id);
    ASSERT_TRUE(turns_.Calculate(from.At(net_), to.At(net_))) << turns_.Error();
    const Findings f = Check(net_, StepsOf(net_, turns_));
    EXPECT_EQ(f.broken, 0) << f.what;
    EXPECT_EQ(turns_.Summary().brokenRestrictions, 0);
    ++tried;
  }
  std::printf("%s: %d restriction relations, %zu with a via node on the roads: %d routes through them, %d U-turn "
              "restrictions, %d that a one-way road already makes\n",
              town.name, net_.restrictionRelations, net_.restrictions.size(), tried, uTurns, redundant);
  EXPECT_EQ(static_cast<std::size_t>(tried + uTurns + redundant), net_.restrictions.size());
  if (std::string(town.name) == "Neubrandenburg") {
    EXPECT_GE(tried, 9);
  }
}

TEST_P(DrivableRouteTest, PedestrianRoutesStillWalkFootwaysAndSteps) {
  const Town& town = GetParam();
  Open(town);
  if (IsSkipped()) return;
  std::vector<std::uint32_t> footways, steps;
  for (std::uint32_t i = 0; i < net_.segments.size(); ++i) {
    const WayRules& r = net_.ways[net_.segments[i].way].rules;
    if (r.car != Car::kClosed || !r.foot || net_.segments[i].metres < 15) continue;
    (r.steps ? steps : footways).push_back(i);
  }
  ASSERT_FALSE(footways.empty());
  std::mt19937 random(44);
  turns_.SetMode(TravelMode::kFoot);
  int closedWalked = 0, routes = 0;
  for (int k = 0; k < 6; ++k) {
    std::vector<std::uint32_t>& from = k == 0 && !steps.empty() ? steps : footways;
    const Place a{from[random() % from.size()], 0.5}, b{footways[random() % footways.size()], 0.5};
    SCOPED_TRACE(testing::Message() << town.name << " walk " << k);
    if (!turns_.Calculate(a.At(net_), b.At(net_))) continue;
    ++routes;
    closedWalked += turns_.Summary().closedLinks;
    if (k == 0 && !steps.empty()) {
      const std::vector<Step> walked = StepsOf(net_, turns_);
      ASSERT_FALSE(walked.empty());
      const bool onSteps = std::any_of(walked.begin(), walked.end(), [&](const Step& s) {
        return net_.ways[net_.segments[s.segment].way].rules.steps;
      });
      EXPECT_TRUE(onSteps) << "a walk from a flight of steps does not use it";
    }
  }
  EXPECT_GE(routes, 4);
  EXPECT_GT(closedWalked, 0);
  // A car asked to start and end on footways is matched to the roads beside them.
  turns_.SetMode(TravelMode::kCar);
  for (int k = 0; k < 3; ++k) {
    const Place a{footways[random() % footways.size()], 0.5}, b{footways[random() % footways.size()], 0.5};
    SCOPED_TRACE(testing::Message() << town.name << " drive " << k);
    if (!turns_.Calculate(a.At(net_), b.At(net_))) continue;
    EXPECT_EQ(turns_.Summary().closedLinks, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Extracts, DrivableRouteTest, ::testing::ValuesIn(kTowns),
                         [](const testing::TestParamInfo<Town>& info) { return std::string(info.param.name); });

}  // namespace

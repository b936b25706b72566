#include "tools/mapc/JunctionStage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <ostream>
#include <span>
#include <utility>

#include "engine/GeoMath.h"
#include "tools/mapc/WorkerThreads.h"

std::ostream& operator<<(std::ostream& os, const LinkGuidance& g) {
  os << "LinkGuidance{";
  if (g.passOver) os << " pass-over";
  if (g.slipRoad) os << " slip road";
  if (g.roundabout) os << " roundabout";
  if (g.partnerLink != 0) os << " partner 0x" << std::hex << g.partnerLink << std::dec;
  return os << " }";
}

namespace {

constexpr std::size_t kMaxLanes = 10;         // lane bits 0-9 of both directions together
constexpr double kHeadingReach = 20;          // map units along a link for its heading at a node
constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::uint8_t ArrowKindOf(std::string_view v) {
  static const std::pair<std::string_view, std::uint8_t> kKinds[] = {
      {"through", kArrowThrough},         {"slight_left", kArrowSlightLeft},   {"left", kArrowLeft},
      {"sharp_left", kArrowSharpLeft},    {"slight_right", kArrowSlightRight}, {"right", kArrowRight},
      {"sharp_right", kArrowSharpRight},  {"reverse", kArrowReverse},          {"merge_to_left", kArrowMergeToLeft},
      {"merge_to_right", kArrowMergeToRight},
  };
  for (const auto& [name, kind] : kKinds) {
    if (v == name) return kind;
  }
  return kArrowNone;
}

// The heading a turn arrow points to, in degrees clockwise from the approach arm (180 straight on),
// and the side it must lie on: -1 left (0-180), 1 right (180-360), 0 either.
struct Aim {
  int ideal;
  int side;
};

Aim AimOf(std::uint8_t kind) {
  switch (kind) {
    case kArrowSlightLeft: return {135, -1};
    case kArrowLeft: return {90, -1};
    case kArrowSharpLeft: return {45, -1};
    case kArrowSlightRight: return {225, 1};
    case kArrowRight: return {270, 1};
    case kArrowSharpRight: return {315, 1};
    default: return {180, 0};
  }
}

// Straight on is looked for this far either side of 180 degrees.
constexpr int kStraightWindow = 60;

struct LinkEnd {
  std::uint32_t link;
  bool atFirst;  // the link's first node is the node
};

// The link ends at each network node, packed into one array of one word per end (in link order, a
// link's first end before its last): a vector per node took over a hundred megabytes on a country
// map.
class NodeEnds {
 public:
  NodeEnds(std::size_t nodes, const std::vector<RoadLink>& links) : first_(nodes + 1, 0) {
    // Counted to where each node's ends stop, then placed from the back of each node's range, so
    // that first_ ends up at where they start without a second list of where the next end goes.
    for (const RoadLink& l : links) {
      ++first_[l.firstNode];
      ++first_[l.lastNode];
    }
    for (std::size_t n = 1; n < first_.size(); ++n) first_[n] += first_[n - 1];
    ends_.resize(first_.back());
    for (std::uint32_t l = static_cast<std::uint32_t>(links.size()); l-- > 0;) {
      ends_[--first_[links[l].lastNode]] = l << 1;
      ends_[--first_[links[l].firstNode]] = l << 1 | 1;
    }
  }

  // The node's link ends, in link order (a link's first end before its last).
  class Ends {
   public:
    Ends(const std::uint32_t* begin, const std::uint32_t* end) : begin_(begin), end_(end) {}
    class Iterator {
     public:
      explicit Iterator(const std::uint32_t* at) : at_(at) {}
      LinkEnd operator*() const { return {*at_ >> 1, (*at_ & 1) != 0}; }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      bool operator!=(const Iterator& o) const { return at_ != o.at_; }

     private:
      const std::uint32_t* at_;
    };
    Iterator begin() const { return Iterator(begin_); }
    Iterator end() const { return Iterator(end_); }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

   private:
    const std::uint32_t* begin_;
    const std::uint32_t* end_;
  };

  Ends operator[](std::size_t node) const { return {ends_.data() + first_[node], ends_.data() + first_[node + 1]}; }
  std::size_t size() const { return first_.size() - 1; }

 private:
  std::vector<std::uint32_t> first_;  // per node, its first end; one more at the end
  std::vector<std::uint32_t> ends_;   // link << 1 | 1 when the node is the link's first
};

class JunctionAnalysis {
 public:
  JunctionAnalysis(const RoadNetwork& network, const std::vector<RoadLink>& links, const std::vector<std::uint32_t>& ids)
      : network_(network), links_(links), ids_(ids), ends_(network.nodes.size(), links) {}

  JunctionData Run() {
    out_.nodeKinds.assign(network_.nodes.size(), kNodeNoJunction);
    out_.links.assign(links_.size(), LinkGuidance());
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      out_.links[l].slipRoad = Attr(l).ramp;
      out_.links[l].roundabout = Attr(l).roundabout;
    }
    NodeKinds();
    PassOver();
    Partners();
    Lanes();
    return std::move(out_);
  }

 private:
  const RoadAttributes& Attr(std::uint32_t link) const { return network_.roads[links_[link].road].attributes; }
  const NetworkRoad& Road(std::uint32_t link) const { return network_.roads[links_[link].road]; }
  std::uint32_t NodeAt(std::uint32_t link, bool first) const { return first ? links_[link].firstNode : links_[link].lastNode; }

  // One-way links are open from their first node to their last.
  bool CanLeave(const LinkEnd& e) const { return !Attr(e.link).nonMotor && (!Attr(e.link).oneWay || e.atFirst); }
  bool CanArrive(const LinkEnd& e) const { return !Attr(e.link).nonMotor && (!Attr(e.link).oneWay || !e.atFirst); }

  // Compass heading from the node along the link.
  int HeadingAway(const LinkEnd& e) const {
    const std::span<const NetworkPoint> p = links_[e.link].points;
    const MapPoint from = e.atFirst ? p.front() : p.back();
    MapPoint to = e.atFirst ? p.back() : p.front();
    for (std::size_t k = 1; k < p.size(); ++k) {
      const MapPoint& q = e.atFirst ? p[k] : p[p.size() - 1 - k];
      if (std::hypot(double(q.x) - from.x, double(q.y) - from.y) >= kHeadingReach) {
        to = q;
        break;
      }
    }
    return IntPointHeading(from.x, from.y, to.x, to.y);
  }

  static bool SameRoad(const NetworkRoad& a, const NetworkRoad& b) {
    if (!a.name.empty() && a.name == b.name) return true;
    for (const std::string& r : a.refs) {
      if (std::find(b.refs.begin(), b.refs.end(), r) != b.refs.end()) return true;
    }
    return a.name.empty() && b.name.empty() && a.refs.empty() && b.refs.empty() &&
           a.attributes.roadClass == b.attributes.roadClass;
  }

  // A roundabout's ring turns left all the way round when it is driven counter-clockwise.
  std::uint8_t RingKind(const NetworkRoad& road) const {
    std::vector<MapPoint> p;
    for (std::uint32_t n : road.nodes) p.push_back(network_.nodes[n]);
    const bool closed = p.size() > 3 && p.front() == p.back();
    if (closed) p.pop_back();
    double turning = 0;
    const std::size_t count = p.size();
    // Around a closed ring every point is a corner; an open arc turns at its inner points.
    for (std::size_t k = closed ? 0 : 1; k + (closed ? 0 : 1) < count; ++k) {
      const MapPoint& a = p[(k + count - 1) % count];
      const MapPoint& b = p[k];
      const MapPoint& c = p[(k + 1) % count];
      const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, vx = double(c.x) - b.x, vy = double(c.y) - b.y;
      turning += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    }
    return turning < 0 ? kNodeRoundaboutCw : kNodeRoundabout;
  }

  void NodeKinds() {
    ForEachInParallel(ends_.size(), [&](std::size_t n) {
      for (const LinkEnd& e : ends_[n]) {
        if (Attr(e.link).roundabout) {
          out_.nodeKinds[n] = RingKind(Road(e.link));
          break;
        }
      }
      if (out_.nodeKinds[n] == kNodeNoJunction && ends_[n].size() >= 3) out_.nodeKinds[n] = kNodeJunction;
    });
  }

  // A short link that joins the two carriageways of a divided road at a crossing: both its nodes
  // are junctions where one-way carriageways of one road arrive and leave.
  bool JoinsCarriageways(std::uint32_t l) const {
    if (links_[l].length > kMaxInsideLinkMetres || Attr(l).roundabout || Attr(l).ramp || Attr(l).nonMotor) return false;
    std::vector<std::uint32_t> sides[2];
    for (int side = 0; side < 2; ++side) {
      const std::uint32_t node = NodeAt(l, side == 0);
      bool arrives = false, leaves = false;
      for (const LinkEnd& e : ends_[node]) {
        if (e.link == l || !Attr(e.link).oneWay || Attr(e.link).roundabout) continue;
        arrives = arrives || CanArrive(e);
        leaves = leaves || CanLeave(e);
        sides[side].push_back(e.link);
      }
      if (!arrives || !leaves || ends_[node].size() < 3) return false;
    }
    for (std::uint32_t a : sides[0]) {
      for (std::uint32_t b : sides[1]) {
        const bool named = !Road(a).name.empty() || !Road(a).refs.empty();
        if (named && SameRoad(Road(a), Road(b))) return true;
      }
    }
    return false;
  }

  std::uint32_t Group(std::uint32_t n) {
    for (auto it = group_.find(n); it != group_.end(); it = group_.find(n)) n = it->second;
    return n;
  }

  void PassOver() {
    // Whether a link passes over is its own affair (on every core); the junctions join in link order.
    ForEachInParallel(links_.size(), [&](std::size_t l) {
      const auto link = static_cast<std::uint32_t>(l);
      out_.links[l].passOver = (Attr(link).junctionSection && !Attr(link).roundabout) || JoinsCarriageways(link);
    });
    JoinGroups();
    CarriagewaysBetweenCrossings();
  }

  void JoinGroups() {
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      if (!out_.links[l].passOver) continue;
      const std::uint32_t from = Group(links_[l].firstNode), to = Group(links_[l].lastNode);
      if (from != to) group_[from] = to;
    }
  }

  // A divided road crossed by one-way links a few metres apart (a street whose two directions cross
  // the median at two places, a side street between them): the other carriageway's piece between
  // the crossings joins them into one junction, and the pieces of this carriageway from one crossing
  // to the other lie inside it too. Otherwise they are roads of their own that leave the junction
  // and come back into it: driving straight on becomes a turn there, onto the road the car is on.
  void CarriagewaysBetweenCrossings() {
    std::vector<bool> crossing(ends_.size(), false);
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      if (!out_.links[l].passOver) continue;
      crossing[links_[l].firstNode] = true;
      crossing[links_[l].lastNode] = true;
    }
    auto piece = [&](std::uint32_t l) {
      const RoadAttributes& a = Attr(l);
      return !out_.links[l].passOver && a.oneWay && !a.roundabout && !a.ramp && !a.nonMotor &&
             links_[l].length <= kMaxInsideLinkMetres;
    };
    // Runs of pieces of one road from a crossing to a crossing of the same junction.
    std::vector<std::uint32_t> inside;
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      if (!piece(l) || !crossing[links_[l].firstNode]) continue;
      std::vector<std::uint32_t> run{l};
      std::uint32_t metres = links_[l].length;
      std::uint32_t at = links_[l].lastNode;
      while (!crossing[at] && metres <= kMaxInsideLinkMetres) {
        std::uint32_t next = kNoLink;
        for (const LinkEnd& e : ends_[at]) {
          if (e.atFirst && e.link != run.back() && piece(e.link) && SameRoad(Road(e.link), Road(l))) next = e.link;
        }
        if (next == kNoLink) break;
        run.push_back(next);
        metres += links_[next].length;
        at = links_[next].lastNode;
      }
      if (crossing[at] && metres <= kMaxInsideLinkMetres && Group(at) == Group(links_[l].firstNode)) {
        inside.insert(inside.end(), run.begin(), run.end());
      }
    }
    for (std::uint32_t l : inside) out_.links[l].passOver = true;
    if (!inside.empty()) JoinGroups();
  }

  bool IsCarriageway(std::uint32_t l) const {
    return Attr(l).oneWay && !Attr(l).nonMotor && !Attr(l).roundabout && !out_.links[l].passOver;
  }

  // The two carriageways of a divided road between the same two junctions, driven in opposite
  // directions, name each other.
  void Partners() {
    // The carriageways by the junctions they join, in link order between the same two: one sorted
    // list rather than a map of lists, which took a hundred megabytes on a country map.
    struct Carriageway {
      std::uint32_t from;
      std::uint32_t to;
      std::uint32_t link;
      auto operator<=>(const Carriageway&) const = default;
    };
    std::vector<Carriageway> between;
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      if (IsCarriageway(l)) between.push_back({Group(links_[l].firstNode), Group(links_[l].lastNode), l});
    }
    std::sort(between.begin(), between.end());
    for (const Carriageway& c : between) {
      if (c.from == c.to) continue;
      const auto first = std::lower_bound(between.begin(), between.end(), Carriageway{c.to, c.from, 0});
      std::uint32_t found = 0, count = 0;
      for (auto it = first; it != between.end() && it->from == c.to && it->to == c.from; ++it) {
        if (SameRoad(Road(c.link), Road(it->link))) {
          found = it->link;
          ++count;
        }
      }
      if (count == 1) out_.links[c.link].partnerLink = ids_[found];
    }
  }

  // The arms of the junction at a node reached on the approach link, with their direction
  // clockwise from the approach arm; links inside the junction are followed to its other nodes.
  std::vector<std::pair<std::uint32_t, int>> ArmsFrom(const LinkEnd& approach) {
    const std::uint32_t node = NodeAt(approach.link, approach.atFirst);
    const std::uint32_t group = Group(node);
    const int back = HeadingAway(approach);
    std::vector<std::pair<std::uint32_t, int>> arms;
    std::vector<std::uint32_t> nodes{node};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      for (const LinkEnd& e : ends_[nodes[k]]) {
        if (out_.links[e.link].passOver) {
          const std::uint32_t other = NodeAt(e.link, !e.atFirst);
          if (Group(other) == group && std::find(nodes.begin(), nodes.end(), other) == nodes.end()) nodes.push_back(other);
          continue;
        }
        if (e.link == approach.link || !CanLeave(e)) continue;
        arms.emplace_back(e.link, ((HeadingAway(e) - back) % 360 + 360) % 360);
      }
    }
    return arms;
  }

  // The arm each arrow leads to; false when an arrow has none.
  bool Aims(const LinkEnd& approach, const std::vector<std::vector<std::uint8_t>>& lanes,
            std::vector<std::vector<std::uint32_t>>& targets) {
    const std::vector<std::pair<std::uint32_t, int>> arms = ArmsFrom(approach);
    targets.assign(lanes.size(), {});
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      for (std::uint8_t kind : lanes[lane]) {
        if (kind == kArrowReverse) {
          if (!CanLeave(approach)) return false;
          targets[lane].push_back(ids_[approach.link]);
          continue;
        }
        const Aim aim = AimOf(kind);
        int best = -1, bestOff = 361;
        for (const auto& [link, angle] : arms) {
          const bool onSide = aim.side == 0 ? std::abs(angle - 180) <= kStraightWindow
                                            : (aim.side < 0 ? angle > 0 && angle < 180 : angle > 180 && angle < 360);
          const int off = std::abs(angle - aim.ideal);
          if (onSide && off < bestOff) {
            best = static_cast<int>(link);
            bestOff = off;
          }
        }
        if (best < 0) return false;
        targets[lane].push_back(ids_[static_cast<std::uint32_t>(best)]);
      }
    }
    return true;
  }

  void Lanes() {
    // The first and last link of each road with lanes: the few roads that have them, not a list of
    // links for each of a country's millions of roads.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> ends;
    for (std::uint32_t l = 0; l < links_.size(); ++l) {
      if (!network_.roadLanes.contains(links_[l].road)) continue;
      const auto [it, added] = ends.try_emplace(links_[l].road, l, l);
      if (!added) it->second.second = l;
    }
    for (const auto& [r, firstAndLast] : ends) {
      const RoadLanes& lanes = network_.roadLanes.at(r);
      // Lanes describe the end of the way in each direction of travel.
      const auto [first, last] = firstAndLast;
      std::vector<std::vector<std::uint8_t>> forward = ParseTurnLanes(lanes.forward.str());
      std::vector<std::vector<std::uint8_t>> backward = ParseTurnLanes(lanes.backward.str());
      std::vector<std::vector<std::uint32_t>> forwardTargets, backwardTargets;
      if (!forward.empty() && !Aims({last, false}, forward, forwardTargets)) forward.clear();
      if (!backward.empty() && (Attr(first).oneWay || !Aims({first, true}, backward, backwardTargets))) backward.clear();
      if (last == first && forward.size() + backward.size() > kMaxLanes) continue;
      if (forward.size() > kMaxLanes) forward.clear();
      if (backward.size() > kMaxLanes) backward.clear();
      // Lane bits count from the right-hand lane of travel first to last; the lanes of travel
      // last to first follow from the middle of the road outwards.
      const std::size_t n = forward.size();
      if (!forward.empty()) {
        MapLaneGroup g;
        for (std::size_t k = 0; k < n; ++k) {
          const auto bit = static_cast<std::uint8_t>(n - 1 - k);
          g.firstToLast = static_cast<std::uint16_t>(g.firstToLast | (1u << bit));
          for (std::size_t a = 0; a < forward[k].size(); ++a) g.arrows.push_back({bit, false, forward[k][a], forwardTargets[k][a]});
        }
        out_.lanes[last].push_back(std::move(g));
      }
      if (!backward.empty()) {
        const std::size_t offset = first == last ? n : 0;
        MapLaneGroup fresh;
        const auto sameLink = first == last ? out_.lanes.find(first) : out_.lanes.end();
        MapLaneGroup& g = sameLink != out_.lanes.end() && !sameLink->second.empty() ? sameLink->second.back() : fresh;
        for (std::size_t k = 0; k < backward.size(); ++k) {
          const auto bit = static_cast<std::uint8_t>(offset + k);
          g.lastToFirst = static_cast<std::uint16_t>(g.lastToFirst | (1u << bit));
          for (std::size_t a = 0; a < backward[k].size(); ++a) g.arrows.push_back({bit, true, backward[k][a], backwardTargets[k][a]});
        }
        if (&g == &fresh) out_.lanes[first].push_back(std::move(fresh));
      }
    }
  }

  const RoadNetwork& network_;
  const std::vector<RoadLink>& links_;
  const std::vector<std::uint32_t>& ids_;
  NodeEnds ends_;
  // Union of the nodes joined by links inside junctions: the next node towards its group's root,
  // for the few nodes that are no root (a list over every node cost a country 55 MB).
  std::unordered_map<std::uint32_t, std::uint32_t> group_;
  JunctionData out_;
};

}  // namespace

std::vector<std::vector<std::uint8_t>> ParseTurnLanes(std::string_view value) {
  std::vector<std::vector<std::uint8_t>> lanes;
  if (Trim(value).empty()) return lanes;
  for (;;) {
    const std::size_t bar = value.find('|');
    std::string_view lane = value.substr(0, bar);
    std::vector<std::uint8_t> kinds;
    for (;;) {
      const std::size_t semicolon = lane.find(';');
      kinds.push_back(ArrowKindOf(Trim(lane.substr(0, semicolon))));
      if (semicolon == std::string_view::npos) break;
      lane.remove_prefix(semicolon + 1);
    }
    // One unmarked arrow per lane is enough.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    if (kinds.size() > 1 && kinds.front() == kArrowNone) kinds.erase(kinds.begin());
    lanes.push_back(std::move(kinds));
    if (bar == std::string_view::npos) break;
    value.remove_prefix(bar + 1);
  }
  return lanes;
}

JunctionData BuildJunctionData(const RoadNetwork& network, const std::vector<RoadLink>& links,
                               const std::vector<std::uint32_t>& linkIds) {
  return JunctionAnalysis(network, links, linkIds).Run();
}

bool JunctionStage::Run(MapCompilation& c, std::string& error) {
  c.Report("junctions of " + std::to_string(c.links.size()) + " links");
  std::vector<std::uint32_t> ids(c.links.size(), 0);
  for (const RoadBlockPlan& plan : c.roadBlocks) {
    for (std::uint32_t e = 0; e < plan.links.size(); ++e) ids[plan.links[e]] = (plan.id << 8) | e;
  }
  if (std::find(ids.begin(), ids.end(), 0u) != ids.end()) {
    error = "a link without a block";
    return false;
  }
  c.junctions = BuildJunctionData(c.network, c.links, ids);
  for (NetworkRoad& road : c.network.roads) c.FreeSpent(road.nodes);
  c.FreeSpent(c.network.roadNodes);
  c.FreeSpent(c.network.roadLanes);
  return true;
}

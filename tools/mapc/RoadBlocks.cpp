#include "tools/mapc/RoadBlocks.h"

#include <algorithm>
#include <climits>
#include <map>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "engine/GeoMath.h"
#include "engine/map/MapIndexPage.h"
#include "tools/mapc/JunctionData.h"
#include "tools/mapc/LinkHouseNumbers.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/mapc/WorkerThreads.h"

std::ostream& operator<<(std::ostream& os, const RoadBlockPlan& p) {
  return os << "RoadBlockPlan{id " << std::hex << p.id << std::dec << ", level " << int(p.level) << ", country "
            << int(p.country) << ", " << p.links.size() << " links, " << p.nodes.size() << " nodes}";
}

namespace {

// Heading sector (0-7, 45 degrees each, 0 = north) of travel from a to b.
std::uint8_t Sector(const MapPoint& a, const MapPoint& b) {
  const int heading = IntPointHeading(a.x, a.y, b.x, b.y);
  return static_cast<std::uint8_t>(((heading + 22) / 45) % 8);
}

}  // namespace

std::uint8_t LinkSpeedOf(std::uint8_t kmh) {
  if (kmh == 0) return 0;
  const unsigned thirds = (kmh * 5u + 3u) / 6u;  // km/h / 1.2, rounded
  return static_cast<std::uint8_t>(std::clamp(thirds, 1u, 127u));
}

RoadSpec RoadSpecOf(const RoadNetwork& network, const RoadLink& link) {
  const NetworkRoad& road = network.roads[link.road];
  const RoadAttributes& a = road.attributes;
  RoadSpec spec;
  spec.kind = ElementKind(a.roadClass);
  // Access as the link costs read it: a link closed to cars has no speed (cars may only leave
  // such links, never enter them from a road, and are never matched to them); a link cars may
  // only start or end on lacks the through-traffic bit (entering it from a road is refused unless
  // the route ends there); pedestrians and bicycles use every link with the non-motor bit.
  const std::uint8_t speed = LinkSpeedOf(a.speed);
  spec.speedOwn = a.nonMotor ? 0 : speed;
  spec.speedAgainst = a.nonMotor || a.oneWay ? 0 : speed;
  spec.length = std::max<std::uint32_t>(link.length, 1);
  spec.tunnel = a.tunnel;
  spec.junctionSection = a.junctionSection;
  spec.toll = a.toll;
  spec.roadClass0 = a.motorway;
  spec.nonMotor = !a.motorOnly;
  spec.tagAttribute = !a.destinationOnly;
  // Each sector is the heading from its node along the link: at the start the way the link leaves,
  // at the end the way back along it. The link costs compare an arriving link's end sector with the
  // next link's start sector, so that going straight on differs by half a turn and only a turn back
  // onto the same heading counts as "the same sector".
  const std::span<const NetworkPoint> p = link.points;
  std::size_t i = 1;
  while (i + 1 < p.size() && p[i] == p[0]) ++i;
  spec.startSector = Sector(p[0], p[i]);
  std::size_t j = p.size() - 2;
  while (j > 0 && p[j] == p.back()) --j;
  spec.endSector = Sector(p.back(), p[j]);
  spec.name = road.name;
  if (link.cityRecord != 0) spec.codePair = MapCodePair{link.cityRecord, link.partTableIndex};
  for (const std::string& ref : road.refs) {
    spec.numbers.push_back(MapTypedName{RoadNumberClass(link.country, ref), 255, ref});
  }
  return spec;
}

bool BuildRoadBlock(const RoadNetwork& network, const std::vector<RoadLink>& links, const RoadBlockPlan& plan,
                    MapBlockParts& parts, std::string& error, const JunctionData* junctions,
                    const LinkHouseNumbers* houseNumbers) {
  if (junctions != nullptr && (junctions->nodeKinds.size() != network.nodes.size() || junctions->links.size() != links.size())) {
    junctions = nullptr;
  }
  MapBlockWriter w;
  std::unordered_map<std::uint32_t, int> local;
  for (std::uint32_t n : plan.nodes) {
    local[n] = w.AddNode(network.nodes[n].x, network.nodes[n].y);
    if (junctions != nullptr) w.SetNodeKind(local[n], junctions->nodeKinds[n]);
  }
  std::unordered_map<std::uint32_t, std::uint32_t> external(plan.externalNodes.begin(), plan.externalNodes.end());
  auto end = [&](std::uint32_t node, const MapPoint& point) {
    MapBlockWriter::RoadEnd e;
    e.point = point;
    const auto it = external.find(node);
    if (it != external.end()) {
      e.externalId = it->second;
    } else {
      e.node = local.at(node);
    }
    return e;
  };
  for (std::uint32_t l : plan.links) {
    const RoadLink& link = links[l];
    const std::vector<MapPoint> via(link.points.begin() + 1, link.points.end() - 1);
    RoadSpec spec = RoadSpecOf(network, link);
    if (houseNumbers != nullptr) {
      const std::span<const MapHouseNumberRun> runs = houseNumbers->Of(l);
      spec.houseNumbers.assign(runs.begin(), runs.end());
    }
    if (junctions != nullptr) {
      const LinkGuidance& g = junctions->links[l];
      spec.passOver = g.passOver;
      spec.attribute2 = g.slipRoad;
      spec.roundabout = g.roundabout;
      spec.partnerLink = g.partnerLink;
      if (const auto lanes = junctions->lanes.find(l); lanes != junctions->lanes.end()) spec.lanes = lanes->second;
    }
    if (w.AddRoadBetween(end(link.firstNode, link.points.front()), end(link.lastNode, link.points.back()), spec, via) < 0) {
      error = w.Error().empty() ? "a link without its nodes" : w.Error();
      return false;
    }
  }
  for (const auto& [node, linkId] : plan.externalLinks) w.AddExternalLink(static_cast<int>(node), linkId);
  for (const RoadBlockPlan::TurnMask& t : plan.turnMasks) w.SetTurnMask(static_cast<int>(t.node), t.slot, t.mask);
  for (std::uint32_t id : plan.neighbours) w.AddNeighbour(id);
  w.SetNameCategory(plan.country);
  // The route's sections take their country from here: the route list's borders and road colours,
  // and the speed unit of the roads.
  w.SetPartByte(plan.country);
  if (!w.Build(parts)) {
    error = w.Error();
    return false;
  }
  return true;
}

namespace {

struct Tiler {
  const RoadNetwork& network;
  const std::vector<RoadLink>& links;
  const RoadTileLimits& limits;
  std::vector<RoadBlockPlan>& plans;
  std::string& error;

  RoadBlockPlan PlanOf(const std::vector<std::uint32_t>& group, std::uint8_t level, std::uint8_t country) const {
    RoadBlockPlan plan;
    plan.level = level;
    plan.country = country;
    plan.links = group;
    // The nodes in the order the links first name them; a set keeps this linear, since the
    // groups of a country-size network hold millions of links before they are split.
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(2 * group.size());
    for (std::uint32_t l : group) {
      for (std::uint32_t n : {links[l].firstNode, links[l].lastNode}) {
        if (seen.insert(n).second) plan.nodes.push_back(n);
      }
    }
    // Kept to the end of the compilation: without the room the list grew into.
    plan.nodes.shrink_to_fit();
    return plan;
  }

  bool Fits(const RoadBlockPlan& plan) const {
    if (plan.links.size() > limits.maxElements || plan.nodes.size() > limits.maxNodes) return false;
    std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    for (std::uint32_t l : plan.links) {
      for (const NetworkPoint& p : links[l].points) {
        minX = std::min<std::int64_t>(minX, p.x);
        maxX = std::max<std::int64_t>(maxX, p.x);
        minY = std::min<std::int64_t>(minY, p.y);
        maxY = std::max<std::int64_t>(maxY, p.y);
      }
    }
    return maxX - minX <= limits.maxExtent && maxY - minY <= limits.maxExtent;
  }

  static MapPoint Anchor(const RoadLink& link) {
    const MapPoint& a = link.points.front();
    const MapPoint& b = link.points.back();
    return MapPoint(static_cast<int>((std::int64_t{a.x} + b.x) / 2), static_cast<int>((std::int64_t{a.y} + b.y) / 2));
  }

  bool Tile(std::vector<std::uint32_t> group, std::uint8_t level, std::uint8_t country) {
    if (group.empty()) return true;
    // A group with more links than a block holds is split before its plan is made.
    if (group.size() > 1 && group.size() > limits.maxElements) return Split(std::move(group), level, country);
    RoadBlockPlan plan = PlanOf(group, level, country);
    if (Fits(plan)) {
      MapBlockParts parts;
      std::string why;
      if (BuildRoadBlock(network, links, plan, parts, why)) {
        plans.push_back(std::move(plan));
        return true;
      }
      if (group.size() == 1) {
        error = "a link of road " + std::to_string(network.roads[links[group[0]].road].osmId) +
                " cannot be laid out: " + why;
        return false;
      }
    }
    if (group.size() == 1) {
      // A single link always fits the element and node limits; only its extent can exceed them,
      // and the writer then stores wide coordinates.
      plans.push_back(std::move(plan));
      return true;
    }
    return Split(std::move(group), level, country);
  }

  bool Split(std::vector<std::uint32_t> group, std::uint8_t level, std::uint8_t country) {
    std::vector<std::uint32_t> low, high;
    Halves(std::move(group), low, high);
    return Tile(std::move(low), level, country) && Tile(std::move(high), level, country);
  }

  // The groups Tile starts its trials with, in its order: a group with more links than a block
  // holds is split without one. Their plans do not depend on each other.
  void Frontier(std::vector<std::uint32_t> group, std::vector<std::vector<std::uint32_t>>& out) const {
    if (group.empty()) return;
    if (group.size() > 1 && group.size() > limits.maxElements) {
      std::vector<std::uint32_t> low, high;
      Halves(std::move(group), low, high);
      Frontier(std::move(low), out);
      Frontier(std::move(high), out);
      return;
    }
    out.push_back(std::move(group));
  }

  void Halves(std::vector<std::uint32_t> group, std::vector<std::uint32_t>& low, std::vector<std::uint32_t>& high) const {
    // Split at the middle of the anchors' extent along the longer side; equal anchors split the
    // list in two halves.
    std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    for (std::uint32_t l : group) {
      const MapPoint a = Anchor(links[l]);
      minX = std::min<std::int64_t>(minX, a.x);
      maxX = std::max<std::int64_t>(maxX, a.x);
      minY = std::min<std::int64_t>(minY, a.y);
      maxY = std::max<std::int64_t>(maxY, a.y);
    }
    if (maxX == minX && maxY == minY) {
      low.assign(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(group.size() / 2));
      high.assign(group.begin() + static_cast<std::ptrdiff_t>(group.size() / 2), group.end());
    } else {
      const bool alongX = maxX - minX >= maxY - minY;
      const std::int64_t middle = alongX ? (minX + maxX) / 2 : (minY + maxY) / 2;
      for (std::uint32_t l : group) {
        const MapPoint a = Anchor(links[l]);
        ((alongX ? a.x : a.y) <= middle ? low : high).push_back(l);
      }
    }
  }
};

}  // namespace

bool PlanRoadBlocks(const RoadNetwork& network, const std::vector<RoadLink>& links, const RoadTileLimits& limits,
                    std::vector<RoadBlockPlan>& plans, std::string& error) {
  std::map<std::pair<std::uint8_t, std::uint8_t>, std::vector<std::uint32_t>> groups;  // (level, country)
  for (std::uint32_t l = 0; l < links.size(); ++l) {
    groups[{network.roads[links[l].road].attributes.level, links[l].country}].push_back(l);
  }
  // Each group's trial builds run on every core; the plans keep the order of one tiling.
  for (auto& [key, group] : groups) {
    std::vector<std::vector<std::uint32_t>> frontier;
    std::vector<RoadBlockPlan> unused;
    Tiler{network, links, limits, unused, error}.Frontier(std::move(group), frontier);
    struct Tiled {
      std::vector<RoadBlockPlan> plans;
      std::string error;
      bool ok = false;
    };
    std::vector<Tiled> tiled(frontier.size());
    const std::uint8_t level = key.first, country = key.second;  // clang 14 captures no loop binding
    ForEachInParallel(frontier.size(), [&](std::size_t i) {
      Tiled& t = tiled[i];
      t.ok = Tiler{network, links, limits, t.plans, t.error}.Tile(std::move(frontier[i]), level, country);
    });
    for (Tiled& t : tiled) {
      if (!t.ok) {
        error = t.error;
        return false;
      }
      for (RoadBlockPlan& plan : t.plans) plans.push_back(std::move(plan));
    }
  }
  return true;
}

bool AssignRoadBlockIds(std::vector<RoadBlockPlan>& plans, std::uint32_t firstId) {
  std::stable_sort(plans.begin(), plans.end(),
                   [](const RoadBlockPlan& a, const RoadBlockPlan& b) { return a.level < b.level; });
  std::uint32_t next = firstId;
  for (RoadBlockPlan& p : plans) {
    if (next > MapBlockId::kFileIdMask) return false;
    p.id = MapBlockId::Make(p.level, next++);
  }
  return true;
}

std::vector<std::uint32_t> FullLinkIds(const std::vector<RoadBlockPlan>& plans, std::size_t linkCount) {
  std::vector<std::uint32_t> ids(linkCount, 0);
  for (const RoadBlockPlan& plan : plans) {
    for (std::size_t i = 0; i < plan.links.size(); ++i) {
      if (plan.links[i] < linkCount) ids[plan.links[i]] = plan.id << 8 | static_cast<std::uint32_t>(i);
    }
  }
  return ids;
}

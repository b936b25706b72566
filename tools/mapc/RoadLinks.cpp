#include "tools/mapc/RoadLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "engine/GeoMath.h"

std::ostream& operator<<(std::ostream& os, const RoadLink& l) {
  os << "RoadLink{road " << l.road << ", nodes " << l.firstNode << "-" << l.lastNode << ", " << l.points.size()
     << " points, " << l.length << " m}";
  return os;
}

namespace {

template <typename Point>
std::uint32_t GroundLengthOf(std::span<const Point> points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double dx = double(points[i].x) - points[i - 1].x, dy = double(points[i].y) - points[i - 1].y;
    length += std::hypot(dx, dy) * MercatorLatitudeCosine((double(points[i].y) + points[i - 1].y) / 2);
  }
  return static_cast<std::uint32_t>(std::lround(length));
}

}  // namespace

std::uint32_t GroundLength(const std::vector<MapPoint>& points) { return GroundLengthOf(std::span<const MapPoint>(points)); }

namespace {

// Byte deltas the block writer needs from a to b at step 1.
std::uint32_t DeltaSteps(const MapPoint& a, const MapPoint& b) {
  const std::int64_t d = std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(std::int64_t{b.y} - a.y));
  return static_cast<std::uint32_t>(std::max<std::int64_t>(1, (d + 126) / 127));
}

// A point of a road piece: its network node, or kInserted for a point on a cut long segment.
constexpr std::uint32_t kInserted = 0xFFFFFFFFu;
struct PiecePoint {
  MapPoint point;
  std::uint32_t node;
};

void AppendDense(std::vector<PiecePoint>& out, const MapPoint& to, std::uint32_t node) {
  if (!out.empty()) {
    const MapPoint from = out.back().point;
    const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
    const std::int64_t parts = (std::max(std::llabs(dx), std::llabs(dy)) + kMaxSegment - 1) / kMaxSegment;
    for (std::int64_t k = 1; k < parts; ++k) {
      out.push_back({MapPoint(static_cast<int>(from.x + dx * k / parts), static_cast<int>(from.y + dy * k / parts)),
                     kInserted});
    }
  }
  out.push_back({to, node});
}

std::uint32_t NodeOf(RoadNetwork& network, PiecePoint& p) {
  if (p.node == kInserted) {
    p.node = static_cast<std::uint32_t>(network.nodes.size());
    network.nodes.push_back(p.point);
    network.nodeUses.push_back(2);
  } else {
    network.nodeUses[p.node] = std::max<std::uint16_t>(network.nodeUses[p.node], 2);
  }
  return p.node;
}

// Calls emit(piece, first, last) for each link of road r in order: the link runs over
// piece[first..last]. Reads the network only.
template <typename Emit>
void ForEachLinkOf(const RoadNetwork& network, std::uint32_t r, Emit&& emit) {
  const std::span<const std::uint32_t> nodes = network.roads[r].nodes;
  // Pieces between junctions; a piece that starts and ends at one node is cut at its middle.
  std::vector<std::size_t> cuts{0};
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    if (i + 1 == nodes.size() || network.nodeUses[nodes[i]] >= 2) {
      if (nodes[cuts.back()] == nodes[i] && i - cuts.back() >= 2) cuts.push_back((cuts.back() + i) / 2);
      cuts.push_back(i);
    }
  }
  std::vector<PiecePoint> piece;
  for (std::size_t c = 1; c < cuts.size(); ++c) {
    const std::size_t from = cuts[c - 1], to = cuts[c];
    if (nodes[from] == nodes[to]) continue;  // a two-point loop has nothing left to draw
    piece.clear();
    for (std::size_t i = from; i <= to; ++i) AppendDense(piece, network.nodes[nodes[i]], nodes[i]);
    // Links of at most kMaxLinkDeltaSteps byte deltas: cut before the point that would exceed it.
    std::size_t start = 0;
    std::uint32_t steps = 0;
    for (std::size_t i = 1; i < piece.size(); ++i) {
      const std::uint32_t s = DeltaSteps(piece[i - 1].point, piece[i].point);
      const bool last = i + 1 == piece.size();
      if (!last && i > start + 1 && steps + s > kMaxLinkDeltaSteps) {
        emit(piece, start, i - 1);
        start = i - 1;
        steps = 0;
      }
      steps += s;
    }
    emit(piece, start, piece.size() - 1);
  }
}

}  // namespace

std::vector<RoadLink> BuildRoadLinks(RoadNetwork& network, RoadLinkPoints& points) {
  // Counted first: a country's millions of links and their points are laid out once, without a
  // grown copy, and the points never move under the links that view them.
  std::size_t count = 0, pointCount = 0;
  for (std::uint32_t r = 0; r < network.roads.size(); ++r) {
    ForEachLinkOf(network, r, [&](const std::vector<PiecePoint>&, std::size_t first, std::size_t last) {
      ++count;
      pointCount += last + 1 - first;
    });
  }
  std::vector<RoadLink> links;
  links.reserve(count);
  RoadLinkPoints().swap(points);
  points.reserve(pointCount);
  for (std::uint32_t r = 0; r < network.roads.size(); ++r) {
    // The points are copied before a cut point becomes a node of the network.
    ForEachLinkOf(network, r, [&](std::vector<PiecePoint>& piece, std::size_t first, std::size_t last) {
      RoadLink link;
      link.road = r;
      link.firstNode = NodeOf(network, piece[first]);
      link.lastNode = NodeOf(network, piece[last]);
      const std::size_t at = points.size();
      for (std::size_t k = first; k <= last; ++k) points.push_back(piece[k].point);
      link.points = std::span<const NetworkPoint>(points.data() + at, last + 1 - first);
      links.push_back(std::move(link));
    });
  }
  for (RoadLink& link : links) {
    link.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(GroundLengthOf<NetworkPoint>(link.points), 0xFFFF));
    link.country = network.CountryAt(link.points[link.points.size() / 2], network.roads[link.road].input);
  }
  return links;
}

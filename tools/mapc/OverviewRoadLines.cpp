/*
 * Groups the links of the wanted road levels by line code, road number and number kind, then joins
 * each group into lines. A LineJoiner serves one group: it indexes the links by their end nodes
 * and marks each link used as a line takes it up. The caller starts a line at each link that is
 * still unused, so every selected link ends up in exactly one line.
 */
#include "tools/mapc/OverviewRoadLines.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/map/MapNameRecord.h"
#include "tools/mapc/MapCompilation.h"
#include "tools/mapc/OsmTagMapping.h"

namespace {

// The kind of line a link makes: line code, road number and its kind.
using LineKey = std::tuple<std::uint8_t, std::string, std::uint8_t>;

LineKey KeyOf(const MapCompilation& c, const RoadLink& link) {
  const NetworkRoad& road = c.network.roads[link.road];
  // Element kinds run from 1 to 7, so the codes are 8 to 56 and the low three bits stay 0.
  const std::uint8_t code = static_cast<std::uint8_t>(ElementKind(road.attributes.roadClass) << 3);
  // Roads without a number share one key per line code, so they join with each other but not with
  // numbered roads. Of several numbers only the first counts.
  if (road.refs.empty()) return {code, std::string(), 0};
  return {code, road.refs.front(), RoadNumberClass(link.country, road.refs.front())};
}

// Joins the links of one kind into lines.
class LineJoiner {
 public:
  // Both arguments are kept by reference and must outlive the joiner. used_ and atNode_ hold
  // positions in links, not indexes into c.links.
  LineJoiner(const MapCompilation& c, const std::vector<std::uint32_t>& links) : c_(c), links_(links) {
    used_.assign(links.size(), false);
    for (std::uint32_t i = 0; i < links.size(); ++i) {
      const RoadLink& link = c.links[links[i]];
      atNode_[link.firstNode].push_back(i);
      atNode_[link.lastNode].push_back(i);
    }
  }

  std::vector<MapPoint> Line(std::uint32_t start) {
    used_[start] = true;
    const RoadLink& first = c_.links[links_[start]];
    std::vector<MapPoint> forward(first.points.begin(), first.points.end());
    std::vector<MapPoint> backward;  // points before the first link's, nearest first
    // The forward end takes all it can before the backward end starts, so a closed ring is used up
    // here. With A, B in the first link and C, then D found backward, the line is D, C, A, B.
    Extend(first.lastNode, forward);
    Extend(first.firstNode, backward);
    std::vector<MapPoint> line(backward.rbegin(), backward.rend());
    line.insert(line.end(), forward.begin(), forward.end());
    return line;
  }

  bool Used(std::uint32_t i) const { return used_[i]; }

 private:
  // Appends the unused links that meet one after another from the node on.
  void Extend(std::uint32_t node, std::vector<MapPoint>& points) {
    for (;;) {
      const auto at = atNode_.find(node);
      if (at == atNode_.end()) return;
      const auto next = std::find_if(at->second.begin(), at->second.end(), [&](std::uint32_t i) { return !used_[i]; });
      if (next == at->second.end()) return;
      // Marked before moving on: each pass uses up one link, which ends the loop even on rings and
      // on links that return to their own node.
      used_[*next] = true;
      const RoadLink& link = c_.links[links_[*next]];
      const bool fromFirst = link.firstNode == node;
      // The shared point is there already.
      if (fromFirst) {
        for (std::size_t k = 1; k < link.points.size(); ++k) points.push_back(link.points[k]);
      } else {
        // Walks the link from its last point but one down to the first: for 4 points the indexes
        // are 2, 1, 0. It needs at least one point, which the size check in OverviewRoadLines
        // ensures.
        for (std::size_t k = link.points.size() - 1; k-- > 0;) points.push_back(link.points[k]);
      }
      node = fromFirst ? link.lastNode : link.firstNode;
    }
  }

  const MapCompilation& c_;
  const std::vector<std::uint32_t>& links_;
  std::vector<bool> used_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> atNode_;
};

}  // namespace

std::vector<OverviewLine> OverviewRoadLines(const MapCompilation& c, std::uint8_t roadLevels, std::uint8_t category) {
  // An ordered map, so that the lines come out in the same order for the same links.
  std::map<LineKey, std::vector<std::uint32_t>> kinds;
  for (std::uint32_t i = 0; i < c.links.size(); ++i) {
    const RoadLink& link = c.links[i];
    // The bound is exclusive: roadLevels 2 keeps levels 0 and 1.
    if (link.points.size() < 2 || c.network.roads[link.road].attributes.level >= roadLevels) continue;
    kinds[KeyOf(c, link)].push_back(i);
  }
  std::vector<OverviewLine> lines;
  for (const auto& [key, links] : kinds) {
    LineJoiner joiner(c, links);
    for (std::uint32_t i = 0; i < links.size(); ++i) {
      if (joiner.Used(i)) continue;
      OverviewLine line;
      line.lineCode = std::get<0>(key);
      line.nameKind = std::get<2>(key);
      line.name = MapNameRecord::ShownNumber(category, line.nameKind, std::get<1>(key).c_str());
      line.points = joiner.Line(i);
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Checks a compilation's derived TMC location tables against its own road network, computed
// apart from the compiler's derivation: every location has a name and lies on its road,
// neighbours are mutual, every link list is a connected chain of links that cars may drive in
// that direction and ends at the location's junction, and the direction texts name the road's
// ends in order. Answers the problems found (empty: none).
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapc/MapCompilation.h"

inline std::vector<std::string> CheckTmcTables(const MapCompilation& c) {
  std::vector<std::string> problems;
  std::map<std::uint32_t, std::uint32_t> linkOf;  // (block id << 8 | element) -> link index
  for (const RoadBlockPlan& plan : c.roadBlocks) {
    for (std::size_t e = 0; e < plan.links.size(); ++e) linkOf[plan.id << 8 | static_cast<std::uint32_t>(e)] = plan.links[e];
  }
  auto normal = [](std::string s) {
    std::string out;
    for (const char ch : s) {
      if (ch != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
    }
    return out;
  };
  for (const TmcDerivedTable& table : c.tmcTables) {
    std::map<std::uint16_t, const TmcDerivedLocation*> byCode;
    for (const TmcDerivedLocation& loc : table.locations) byCode[loc.code] = &loc;
    for (const TmcDerivedLocation& loc : table.locations) {
      const std::string where = "location " + std::to_string(loc.code) + " (" + loc.road + "): ";
      if (loc.name.empty()) problems.push_back(where + "no name");
      // On its road: a link of a road with that number or name ends at its first junction node.
      bool onRoad = false;
      for (const RoadLink& link : c.links) {
        if (link.firstNode != loc.nodes[1].front() && link.lastNode != loc.nodes[1].front()) continue;
        const NetworkRoad& road = c.network.roads[link.road];
        const std::string key = !road.refs.empty() ? road.refs[0] : road.name;
        onRoad = onRoad || normal(key) == normal(loc.road);
      }
      if (!onRoad) problems.push_back(where + "its junction is not on its road");
      for (const int d : {0, 1}) {
        if (loc.neighbour[d] != 0) {
          const auto it = byCode.find(loc.neighbour[d]);
          if (it == byCode.end() || it->second->neighbour[1 - d] != loc.code) {
            problems.push_back(where + "neighbour " + std::to_string(loc.neighbour[d]) + " is not mutual");
          }
        }
        if (loc.links[d].empty()) problems.push_back(where + "no links in direction " + std::to_string(d));
        std::uint32_t previousEnd = 0;
        std::uint32_t firstStart = 0;
        std::uint32_t arrivingEnd = 0;
        bool anyArriving = false;
        bool flaggedSeen = false;
        for (std::size_t k = 0; k < loc.links[d].size(); ++k) {
          const std::uint32_t id = loc.links[d][k];
          const auto it = linkOf.find(id & ~(1u << 27));
          if (it == linkOf.end()) {
            problems.push_back(where + "a link of no block");
            break;
          }
          const RoadLink& link = c.links[it->second];
          const RoadAttributes& a = c.network.roads[link.road].attributes;
          const bool along = (id & (1u << 27)) == 0;
          if (a.nonMotor || a.speed == 0 || (a.oneWay && !along) || a.level == 7) {
            problems.push_back(where + "a link cars may not drive in direction " + std::to_string(d));
          }
          const std::uint32_t from = along ? link.firstNode : link.lastNode;
          const std::uint32_t to = along ? link.lastNode : link.firstNode;
          if (k == 0) firstStart = from;
          if (k > 0 && from != previousEnd) problems.push_back(where + "a gap in the chain of direction " + std::to_string(d));
          previousEnd = to;
          if (loc.pointLinks[d][k]) {
            flaggedSeen = true;
          } else {
            if (flaggedSeen) problems.push_back(where + "an arriving link after the junction's own");
            anyArriving = true;
            arrivingEnd = to;
          }
        }
        if (!loc.links[d].empty()) {
          const std::uint32_t junction = loc.nodes[d].front();
          const bool ends = anyArriving ? arrivingEnd == junction : false;
          // A road's start without an entering link: its first link, leaving the junction.
          const bool startsFlagged = !anyArriving && firstStart == junction;
          if (!ends && !startsFlagged) problems.push_back(where + "the chain of direction " + std::to_string(d) + " ends elsewhere");
        }
      }
    }
    // Direction texts: the road's first location's name, then its last one's.
    for (std::size_t i = 0; i < table.locations.size();) {
      std::size_t j = i;
      while (j + 1 < table.locations.size() && table.locations[j].neighbour[0] == table.locations[j + 1].code) ++j;
      for (std::size_t k = i; k <= j; ++k) {
        if (table.locations[k].firstText != table.locations[i].name || table.locations[k].secondText != table.locations[j].name) {
          problems.push_back("location " + std::to_string(table.locations[k].code) + ": direction texts out of order");
        }
      }
      i = j + 1;
    }
  }
  return problems;
}

#include "tools/mapc/RoutingStage.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::size_t kMaxExternalLinks = 15;  // low nibble of a node record's first byte

struct Home {
  std::uint32_t plan;
  std::uint32_t index;  // the node's index in that plan
};

void AddOnce(std::vector<std::uint32_t>& list, std::uint32_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

bool ConnectRoadBlocks(const std::vector<RoadLink>& links, std::vector<RoadBlockPlan>& plans, std::string& error) {
  std::unordered_map<std::uint32_t, Home> homes;
  for (std::uint32_t p = 0; p < plans.size(); ++p) {
    for (std::uint32_t i = 0; i < plans[p].nodes.size(); ++i) homes.emplace(plans[p].nodes[i], Home{p, i});
  }
  std::unordered_map<std::uint64_t, std::uint32_t> counts;  // links of other blocks per (home plan, node)
  for (std::uint32_t p = 0; p < plans.size(); ++p) {
    RoadBlockPlan& plan = plans[p];
    for (std::uint32_t e = 0; e < plan.links.size(); ++e) {
      const RoadLink& link = links[plan.links[e]];
      const std::uint32_t linkId = (plan.id << 8) | e;
      for (std::uint32_t node : {link.firstNode, link.lastNode}) {
        const Home home = homes.at(node);
        if (home.plan == p) continue;
        RoadBlockPlan& owner = plans[home.plan];
        const std::uint32_t nodeId = (owner.id << 8) | home.index;
        if (std::find(plan.externalNodes.begin(), plan.externalNodes.end(), std::pair{node, nodeId}) == plan.externalNodes.end()) {
          plan.externalNodes.emplace_back(node, nodeId);
        }
        std::uint32_t& n = counts[(std::uint64_t{home.plan} << 32) | home.index];
        if (++n > kMaxExternalLinks) {
          error = "a junction of block " + std::to_string(owner.id) + " meets more than 15 links of other blocks";
          return false;
        }
        owner.externalLinks.emplace_back(home.index, linkId);
        AddOnce(plan.neighbours, owner.id);
        AddOnce(owner.neighbours, plan.id);
      }
    }
  }
  return true;
}

bool RoutingStage::Run(MapCompilation& c, std::string& error) {
  c.Report("connecting " + std::to_string(c.roadBlocks.size()) + " road blocks");
  if (!ConnectRoadBlocks(c.links, c.roadBlocks, error)) return false;
  // The routing components size their block maps by the map's block count.
  c.writer.SetCounts(static_cast<std::int32_t>(c.roadBlocks.size()), 0);
  return true;
}

#include "tools/mapc/RoutingStage.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

constexpr std::size_t kMaxExternalLinks = 15;  // low nibble of a node record's first byte

struct Home {
  std::uint32_t plan = kNoPlan;
  std::uint32_t index = 0;  // the node's index in that plan
  static constexpr std::uint32_t kNoPlan = 0xFFFFFFFFu;
};

// Every node's home: the first plan (in plan order) that has it; by node number. A country has
// tens of millions of nodes: each home is packed in one word (a plan holds fewer than 256 nodes,
// and block ids leave room for far fewer than 2^24 plans).
class Homes {
 public:
  explicit Homes(const std::vector<RoadBlockPlan>& plans) {
    std::uint32_t nodes = 0;
    for (const RoadBlockPlan& plan : plans) {
      for (const std::uint32_t n : plan.nodes) nodes = std::max(nodes, n + 1);
    }
    homes_.assign(nodes, kNone);
    for (std::uint32_t p = 0; p < plans.size(); ++p) {
      for (std::uint32_t i = 0; i < plans[p].nodes.size(); ++i) {
        std::uint32_t& home = homes_[plans[p].nodes[i]];
        if (home == kNone) home = p << 8 | i;
      }
    }
  }
  std::size_t size() const { return homes_.size(); }
  Home operator[](std::size_t node) const {
    const std::uint32_t home = homes_[node];
    return home == kNone ? Home() : Home{home >> 8, home & 0xFF};
  }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::vector<std::uint32_t> homes_;
};

void AddOnce(std::vector<std::uint32_t>& list, std::uint32_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

bool ConnectRoadBlocks(const std::vector<RoadLink>& links, std::vector<RoadBlockPlan>& plans, std::string& error) {
  const Homes homes(plans);
  std::unordered_map<std::uint64_t, std::uint32_t> counts;  // links of other blocks per (home plan, node)
  for (std::uint32_t p = 0; p < plans.size(); ++p) {
    RoadBlockPlan& plan = plans[p];
    for (std::uint32_t e = 0; e < plan.links.size(); ++e) {
      const RoadLink& link = links[plan.links[e]];
      const std::uint32_t linkId = (plan.id << 8) | e;
      for (std::uint32_t node : {link.firstNode, link.lastNode}) {
        const Home home = node < homes.size() ? homes[node] : Home();
        if (home.plan == Home::kNoPlan) {
          error = "a link ends at a node of no block";
          return false;
        }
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

void ApplyTurnRestrictions(const RoadNetwork& network, const std::vector<RoadLink>& links,
                           std::vector<RoadBlockPlan>& plans, RestrictionCounts& counts) {
  if (network.restrictions.empty()) return;
  const Homes homes(plans);
  std::unordered_map<std::uint32_t, std::uint32_t> planOfId;  // block id -> plan (the first with it)
  for (std::uint32_t p = 0; p < plans.size(); ++p) planOfId.emplace(plans[p].id, p);
  // A link id without direction -> link index.
  auto linkOfId = [&](std::uint32_t linkId) -> std::optional<std::uint32_t> {
    const auto plan = planOfId.find(linkId >> 8);
    if (plan == planOfId.end() || (linkId & 0xFF) >= plans[plan->second].links.size()) return std::nullopt;
    return plans[plan->second].links[linkId & 0xFF];
  };
  // The masks of every restricted node, by (plan, node index); slot k is the k-th link of the
  // node's record: the block's own links in element order, then the links of other blocks.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint16_t>> masks;
  for (const NetworkRestriction& r : network.restrictions) {
    if (r.viaNode >= homes.size() || homes[r.viaNode].plan == Home::kNoPlan) {
      ++counts.unusable;
      continue;
    }
    const Home home = homes[r.viaNode];
    const RoadBlockPlan& plan = plans[home.plan];
    std::vector<std::uint32_t> slots;  // link index per slot
    for (std::uint32_t l : plan.links) {
      if (links[l].firstNode == r.viaNode || links[l].lastNode == r.viaNode) slots.push_back(l);
    }
    for (const auto& [node, linkId] : plan.externalLinks) {
      if (node != home.index) continue;
      if (const std::optional<std::uint32_t> link = linkOfId(linkId)) slots.push_back(*link);
    }
    std::vector<std::size_t> from, to;
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const std::int64_t way = network.roads[links[slots[k]].road].osmId;
      if (way == r.fromWay) from.push_back(k);
      if (way == r.toWay) to.push_back(k);
    }
    if (from.empty() || to.empty() || slots.size() > 16) {
      ++counts.unusable;
      continue;
    }
    auto [it, added] = masks.try_emplace({home.plan, home.index},
                                         slots.size(), static_cast<std::uint16_t>((1u << slots.size()) - 1));
    std::vector<std::uint16_t>& m = it->second;
    const bool sameWay = r.fromWay == r.toWay;
    for (std::size_t f : from) {
      for (std::size_t t = 0; t < slots.size(); ++t) {
        const bool isTo = std::find(to.begin(), to.end(), t) != to.end() && (!sameWay || t == f);
        // The mask of the link travelled next allows the links in the slots of its set bits.
        if (isTo != r.only) m[t] = static_cast<std::uint16_t>(m[t] & ~(1u << f));
      }
    }
    ++counts.applied;
  }
  for (const auto& [at, m] : masks) {
    for (std::uint32_t k = 0; k < m.size(); ++k) plans[at.first].turnMasks.push_back({at.second, k, m[k]});
  }
}

bool RoutingStage::Run(MapCompilation& c, std::string& error) {
  c.Report("connecting " + std::to_string(c.roadBlocks.size()) + " road blocks");
  if (!ConnectRoadBlocks(c.links, c.roadBlocks, error)) return false;
  c.network.restrictionCounts.applied = 0;
  ApplyTurnRestrictions(c.network, c.links, c.roadBlocks, c.network.restrictionCounts);
  // The connections grew one at a time; they are kept until the blocks are written, without the
  // room they grew into.
  for (RoadBlockPlan& plan : c.roadBlocks) {
    plan.externalLinks.shrink_to_fit();
    plan.externalNodes.shrink_to_fit();
    plan.turnMasks.shrink_to_fit();
    plan.neighbours.shrink_to_fit();
  }
  c.summary.restrictions = c.network.restrictionCounts;
  // The routing components size their block maps by the map's block count.
  c.writer.SetCounts(static_cast<std::int32_t>(c.roadBlocks.size()), 0);
  return true;
}

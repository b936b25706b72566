// The road blocks the map compiler plans for a network: a grid of about 500,000 links in one level and
// country, as the network of a country-size map is before it is split. Every link lands in one
// block, each block within the limits and naming exactly the nodes its links end at. (The plan of
// such a group once searched its node list for every link end and never finished on a country; how
// long it takes is measured by the map compiler's benchmark, not here.)
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/mapc/RoadBlocks.h"
#include "tools/mapc/RoadLinks.h"
#include "tools/mapc/RoadNetwork.h"

namespace {

TEST(RoadBlockPlanTest, AGridOfManyLinksIsSplitIntoBlocksHoldingEachLinkOnce) {
  constexpr std::uint32_t kSide = 500;
  constexpr std::int32_t kSpacing = 200;  // map units
  RoadNetwork network;
  network.roads.resize(1);
  for (std::uint32_t r = 0; r < kSide; ++r) {
    for (std::uint32_t c = 0; c < kSide; ++c) {
      network.nodes.emplace_back(static_cast<std::int32_t>(c) * kSpacing, static_cast<std::int32_t>(r) * kSpacing);
    }
  }
  std::vector<RoadLink> links;
  // The links view their points in one array that never grows under them.
  RoadLinkPoints points;
  points.reserve(4 * kSide * kSide);
  auto link = [&](std::uint32_t a, std::uint32_t b) {
    RoadLink l;
    l.firstNode = a;
    l.lastNode = b;
    points.push_back(network.nodes[a]);
    points.push_back(network.nodes[b]);
    l.points = std::span<const NetworkPoint>(points).last(2);
    l.length = 10;
    links.push_back(std::move(l));
  };
  for (std::uint32_t r = 0; r < kSide; ++r) {
    for (std::uint32_t c = 0; c < kSide; ++c) {
      const std::uint32_t at = r * kSide + c;
      if (c + 1 < kSide) link(at, at + 1);
      if (r + 1 < kSide) link(at, at + kSide);
    }
  }

  const RoadTileLimits limits;
  std::vector<RoadBlockPlan> plans;
  std::string error;
  ASSERT_TRUE(PlanRoadBlocks(network, links, limits, plans, error)) << error;

  std::vector<int> placed(links.size(), 0);
  for (const RoadBlockPlan& plan : plans) {
    EXPECT_LE(plan.links.size(), limits.maxElements);
    EXPECT_LE(plan.nodes.size(), limits.maxNodes);
    std::set<std::uint32_t> ends;
    for (const std::uint32_t l : plan.links) {
      ++placed[l];
      ends.insert(links[l].firstNode);
      ends.insert(links[l].lastNode);
    }
    EXPECT_EQ(std::set<std::uint32_t>(plan.nodes.begin(), plan.nodes.end()), ends);
    EXPECT_EQ(plan.nodes.size(), ends.size()) << "a node named twice";
  }
  for (std::size_t l = 0; l < placed.size(); ++l) ASSERT_EQ(placed[l], 1) << "link " << l;
}

}  // namespace

// The route search on fixture maps: each variant, seeded at a target, leaves the labels of a
// plain Dijkstra over the same network and costs; next slots lead back to the seeds; waiting for
// map data, yielding after 1000 passes, failures, and the options and restrictions that change
// the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "engine/IntRect.h"
#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/RouteSearch.h"
#include "routing/search/SearchCostLabel.h"
#include "support/SearchGoalCheck.h"
#include "support/SearchNetwork.h"

namespace {

// A town of 6 x 5 nodes 1000 apart on level 0 (blocks of 2 x 2 nodes: nine blocks), a motorway
// on level 1 along the top row, and the odd road:
//
//   y=4  M=========M===========M        motorway (level 1, road class 0): (0,4)-(3,4)-(5,4)
//        |  |  |  |$$|$$|  |            toll: (2,3)-(3,3)-(4,3)
//   y=3  +--+--+--+--+--+
//        |  |  x  ^  |  |               x: no turn from (1,2)->(2,2) into (2,2)->(2,3)
//   y=2  +--+--+--+--+--+               ^: (3,2)-(3,3) one way upwards, drawn downwards
//        |  |  |  |  |  |
//   y=1  +-->--+--+--+--+               >: (1,1)-(2,1) one way
//        |  |  |  |  F  |  .            F: ferry (4,0)-(4,1); . spur without speeds from (5,0)
//   y=0  +--+--+--+--+--+
class TownNetwork : public SearchNetwork {
 public:
  TownNetwork() {
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 6; ++c) node[c][r] = AddNode(c * 1000, r * 1000);
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 6; ++c) {
        const std::uint8_t speed = static_cast<std::uint8_t>(30 + (c * 7 + r * 13) % 50);
        if (c + 1 < 6) {
          RoadSpec road{.speedOwn = speed, .speedAgainst = speed};
          if (c == 1 && r == 1) road.speedAgainst = 0;
          if (r == 3 && (c == 2 || c == 3)) road.toll = true;
          h[c][r] = AddLink(node[c][r], node[c + 1][r], 0, road);
        }
        if (r + 1 < 5) {
          RoadSpec road{.speedOwn = static_cast<std::uint8_t>(speed + 5), .speedAgainst = static_cast<std::uint8_t>(speed + 5)};
          int a = node[c][r], b = node[c][r + 1];
          if (c == 3 && r == 2) {
            std::swap(a, b);
            road.speedOwn = 0;
          }
          if (c == 4 && r == 0) {
            road.ferry = true;
            road.speedOwn = road.speedAgainst = 10;
          }
          v[c][r] = AddLink(a, b, 0, road);
        }
      }
    }
    const RoadSpec motorway{.speedOwn = 110, .speedAgainst = 110, .roadClass0 = true};
    m[0] = AddLink(node[0][4], node[3][4], 1, motorway);
    m[1] = AddLink(node[3][4], node[5][4], 1, motorway);
    spurEnd = AddNode(5500, 500);
    spur = AddLink(node[5][0], spurEnd, 0, RoadSpec{.speedOwn = 0, .speedAgainst = 0});
    ForbidTurn(node[2][2], h[1][2], v[2][2]);
  }
  int node[6][5]{};
  int h[5][5]{};
  int v[6][4]{};
  int m[2]{};
  int spur = -1, spurEnd = -1;
};

// A plain grid of two-way roads, n x n nodes 1000 apart.
class GridNetwork : public SearchNetwork {
 public:
  explicit GridNetwork(int n) {
    std::vector<int> nodes;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) nodes.push_back(AddNode(c * 1000, r * 1000));
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const std::uint8_t speed = static_cast<std::uint8_t>(20 + (c * 11 + r * 5) % 70);
        const RoadSpec road{.speedOwn = speed, .speedAgainst = speed};
        if (c + 1 < n) AddLink(nodes[static_cast<std::size_t>(r * n + c)], nodes[static_cast<std::size_t>(r * n + c + 1)], 0, road);
        if (r + 1 < n) AddLink(nodes[static_cast<std::size_t>(r * n + c)], nodes[static_cast<std::size_t>((r + 1) * n + c)], 0, road);
      }
    }
  }
};

std::vector<SearchTarget> SeedsAt(std::uint32_t link, std::uint8_t percent) {
  return {{percent, 0, link}, {static_cast<std::uint8_t>(100 - percent), 0, link ^ link_id::kDirectionBit}};
}

bool IsSeed(const std::vector<SearchTarget>& seeds, std::uint32_t link) {
  return std::any_of(seeds.begin(), seeds.end(), [&](const SearchTarget& s) { return s.link == link; });
}

// Every reached link's next slots lead to a seed, and each step costs what the reference says.
void ExpectSlotsWalkBackToTheSeeds(SearchNetwork& net, const std::map<std::uint32_t, std::uint32_t>& labels,
                                   const std::vector<SearchTarget>& seeds) {
  for (const auto& [link, cost] : labels) {
    if (IsSeed(seeds, link)) continue;
    const std::uint32_t next = net.NextOf(link);
    ASSERT_NE(next, 0u) << "link 0x" << std::hex << link;
    ASSERT_TRUE(labels.count(next)) << "link 0x" << std::hex << link << " names an unreached link";
    const bool seed = IsSeed(seeds, next);
    std::int64_t step = net.ReferenceCost(next, link, seed);
    ASSERT_GE(step, 0) << "link 0x" << std::hex << link << " reached by a forbidden transition";
    if (seed) {
      const auto s = std::find_if(seeds.begin(), seeds.end(), [&](const SearchTarget& t) { return t.link == next; });
      step = step * s->percent / 100;
    }
    EXPECT_EQ(cost, labels.at(next) + step) << "link 0x" << std::hex << link;
    const std::vector<std::uint32_t> path = net.Path(link, seeds);
    EXPECT_TRUE(IsSeed(seeds, path.back())) << "link 0x" << std::hex << link << " does not lead to a seed";
  }
}

class RouteSearchVariantTest : public ::testing::TestWithParam<int> {};

TEST_P(RouteSearchVariantTest, LabelsEqualThoseOfAPlainDijkstra) {
  for (std::int32_t optimisation : {0, 1}) {
    SCOPED_TRACE(optimisation == 0 ? "shortest" : "fastest");
    TownNetwork net;
    net.options.optimisation = optimisation;
    net.profile.SetOptions(&net.options);
    ASSERT_TRUE(net.Build()) << net.error;
    const std::vector<SearchTarget> seeds = SeedsAt(net.Id(net.v[1][1]), 40);
    const std::map<std::uint32_t, std::uint32_t> expected = net.Reference(seeds);
    auto search = net.MakeSearch(GetParam());
    EXPECT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
    EXPECT_TRUE(net.status.statuses.empty());
    const std::map<std::uint32_t, std::uint32_t> labels = net.Labels();
    EXPECT_EQ(labels, expected);
    // Both directions of nearly every link are reached; the one-ways' closed directions and the
    // spur beyond the real roads are not entered from them.
    EXPECT_GT(labels.size(), 2 * net.links.size() - 8);
    EXPECT_FALSE(labels.count(net.Id(net.h[1][1], true))) << "one way";
    ExpectSlotsWalkBackToTheSeeds(net, labels, seeds);
    EXPECT_GT(search->GetExpansionCount(), labels.size() - 1);
    EXPECT_GE(search->GetRelaxationCount(), search->GetExpansionCount());
  }
}

TEST_P(RouteSearchVariantTest, SeedOnALinkWithoutSpeedsTagsItsStretch) {
  TownNetwork net;
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(net.spur), 50);
  const auto expected = net.Reference(seeds);
  auto search = net.MakeSearch(GetParam());
  EXPECT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
  EXPECT_EQ(net.Labels(), expected);
  EXPECT_GT(expected.size(), 2 * net.links.size() - 8) << "the town is reached from a tagged stretch";
  const RoutingBlock* b = net.registry.Find(link_id::BlockId(net.Id(net.spur)));
  EXPECT_NE(b->labels[link_id::DirectedIndex(net.Id(net.spur))] & search_label::kTag, 0u);
}

TEST_P(RouteSearchVariantTest, WaitsForMapDataAndResumesWhenItArrives) {
  TownNetwork net;
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(net.h[3][2]), 70);
  // Nothing has been read yet: every block the search needs makes it wait.
  net.map.SetBackgroundReads(true);
  auto search = net.MakeSearch(GetParam());
  net.registry.ResetLabels();
  search->Reset();
  net.expander.Reset();
  search->SetSeeds(seeds.data(), static_cast<int>(seeds.size()));
  ASSERT_EQ(search->SeedStep(), RouteSearch::kWaiting) << "the seed's block is not read yet";
  EXPECT_EQ(search->SeedStep(), RouteSearch::kWaiting) << "still waiting without the data";
  EXPECT_EQ(net.wake.wakes, 0);
  net.map.Drive();
  EXPECT_EQ(net.wake.wakes, 1) << "the arrival wakes the calculator";
  int waits = 1;
  int result = search->SeedStep();
  while (result == RouteSearch::kWaiting) {
    ++waits;
    net.map.Drive();
    result = search->SeedStep();
  }
  ASSERT_EQ(result, RouteSearch::kComplete);
  for (int guard = 0; guard < 100000; ++guard) {
    result = search->SearchStep();
    if (result == RouteSearch::kWaiting) {
      ++waits;
      net.map.Drive();
    } else if (result != RouteSearch::kYielded) {
      break;
    }
  }
  EXPECT_EQ(result, RouteSearch::kComplete);
  EXPECT_GT(waits, 2);
  EXPECT_EQ(net.wake.wakes, waits);
  const auto labels = net.Labels();
  EXPECT_EQ(labels, net.Reference(seeds));
}

TEST_P(RouteSearchVariantTest, YieldsAfterAThousandPassesAndGoesOn) {
  GridNetwork net(12);
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(0), 100);
  const auto expected = net.Reference(seeds);
  auto search = net.MakeSearch(GetParam());
  int yields = 0;
  EXPECT_EQ(net.Run(*search, seeds, nullptr, &yields), RouteSearch::kComplete);
  EXPECT_GT(yields, 0);
  EXPECT_EQ(net.Labels(), expected);
}

// The loader's lock (the calculator's) is held for each step of the search, not taken again for
// every block acquired and released at each link: far fewer lock rounds than links expanded.
TEST_P(RouteSearchVariantTest, TheLoadersLockIsTakenPerStepNotPerLink) {
  GridNetwork net(12);
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(0), 100);
  const auto expected = net.Reference(seeds);
  auto search = net.MakeSearch(GetParam());
  auto* lock = static_cast<TestLock*>(net.map.CalcLock());
  const int before = lock->locks.load();
  int waits = 0, yields = 0;
  ASSERT_EQ(net.Run(*search, seeds, &waits, &yields), RouteSearch::kComplete);
  const int rounds = lock->locks.load() - before;
  EXPECT_GT(search->GetExpansionCount(), 200u);
  EXPECT_LT(rounds, static_cast<int>(search->GetExpansionCount()) / 4)
      << rounds << " lock rounds for " << search->GetExpansionCount() << " links, " << waits << " waits, " << yields
      << " yields";
  EXPECT_EQ(net.Labels(), expected);
}

// A search goes back and forth over its blocks: each comes from the block cache once while the
// search runs, not again whenever the expander's holders move on (the loader keeps only eight
// released blocks, far fewer than the search touches).
TEST_P(RouteSearchVariantTest, EachBlockComesFromTheBlockCacheOncePerSearch) {
  GridNetwork net(16);
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(0), 100);
  const auto expected = net.Reference(seeds);
  auto search = net.MakeSearch(GetParam());
  net.loader.ReleaseUnused();  // as a calculation begins: no block loaded
  auto* cacheLock = static_cast<TestLock*>(net.map.CacheLock());
  const int before = cacheLock->locks.load();
  ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
  const int rounds = cacheLock->locks.load() - before;
  const int blocks = net.registry.GetCount();
  ASSERT_GT(blocks, 2 * RoutingBlockLoader::kCachedBlocks);
  // A fetch takes the cache's lock for the block and for its size; a block given back once more.
  EXPECT_LE(rounds, 3 * blocks) << rounds << " rounds of the block cache's lock for " << blocks << " blocks and "
                                << search->GetExpansionCount() << " links";
  EXPECT_EQ(net.Labels(), expected);
  // Every acquisition the search made is given back when it ends.
  for (MapPosition p = kMapStart; RoutingBlock* block = net.registry.GetNext(p);) {
    EXPECT_EQ(block->acquireCount, 0) << "block " << block->blockId;
  }
}

TEST_P(RouteSearchVariantTest, SeedPercentagesScaleTheFirstTransitions) {
  for (std::uint8_t percent : {0, 40, 100}) {
    SCOPED_TRACE(static_cast<int>(percent));
    TownNetwork net;
    ASSERT_TRUE(net.Build()) << net.error;
    const std::uint32_t target = net.Id(net.h[2][1]);
    const std::vector<SearchTarget> seeds{{percent, 0, target}};
    const auto expected = net.Reference(seeds);
    auto search = net.MakeSearch(GetParam());
    ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
    // The link driven into the target from its left, straight on.
    const std::uint32_t before = net.Id(net.h[1][1]);
    const std::int64_t full = net.ReferenceCost(target, before, true);
    ASSERT_GT(full, 0);
    EXPECT_EQ(net.LabelOf(before), static_cast<std::uint32_t>(full * percent / 100));
    EXPECT_EQ(net.Labels(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, RouteSearchVariantTest, ::testing::Values(1, 2, 3, 4, SearchNetwork::kOrdered),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SearchNetwork::kOrdered ? std::string("Ordered") : "Type" + std::to_string(info.param);
                         });

TEST(RouteSearchTest, WithoutSeedsTheSeedStepFails) {
  TownNetwork net;
  ASSERT_TRUE(net.Build()) << net.error;
  for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
    SCOPED_TRACE(type);
    net.status.statuses.clear();
    auto search = net.MakeSearch(type);
    search->Reset();
    search->SetSeeds(nullptr, 0);
    EXPECT_EQ(search->SeedStep(), RouteSearch::kFailed);
    EXPECT_EQ(net.status.statuses, std::vector<int>{7});
  }
}

TEST(RouteSearchTest, SeedsLeadingOnlyToUnregisteredBlocksLeaveNothingToSearch) {
  // Two nodes in two blocks; only the block of the link is registered, and the seed is driven
  // away from the other block's node.
  SearchNetwork net(2000);
  const int a = net.AddNode(500, 500), b = net.AddNode(2500, 500);
  const int l = net.AddLink(a, b);
  ASSERT_TRUE(net.Build()) << net.error;
  const std::uint32_t otherBlock = net.net.GetNodeId(b) >> 8;
  ASSERT_NE(otherBlock, link_id::BlockId(net.Id(l)));
  net.registry.Remove(net.registry.Find(otherBlock));
  auto search = net.MakeSearch(2);
  const std::vector<SearchTarget> seeds{{100, 0, net.Id(l, true)}};
  EXPECT_EQ(net.Run(*search, seeds), RouteSearch::kNothingToSearch);
  EXPECT_TRUE(net.status.statuses.empty());
}

TEST(RouteSearchTest, SeedInAnUnregisteredBlockFails) {
  TownNetwork net;
  ASSERT_TRUE(net.Build()) << net.error;
  const std::uint32_t seed = net.Id(net.h[0][0]);
  net.registry.Remove(net.registry.Find(link_id::BlockId(seed)));
  auto search = net.MakeSearch(1);
  EXPECT_EQ(net.Run(*search, SeedsAt(seed, 50)), RouteSearch::kFailed);
  EXPECT_EQ(net.status.statuses, std::vector<int>{7});
}

// Two ways from a start link s (left) to a target link t (right):
//
//   A ---- s ---- B ~~~~ special ~~~~ C ---- t ---- D
//                 \                   /
//                  +---- detour -----+       (three links, three times as long)
//
// The special link is a toll road, a ferry or a motorway; avoiding it makes the detour cheaper.
struct Alternative {
  SearchNetwork net{100000};
  int s, t, special, detour;

  explicit Alternative(RoadSpec specialRoad, std::uint32_t specialLevel = 0) {
    const int a = net.AddNode(0, 0), b = net.AddNode(1000, 0), c = net.AddNode(3000, 0), d = net.AddNode(4000, 0);
    const int e = net.AddNode(1000, -2000), f = net.AddNode(3000, -2000);
    s = net.AddLink(a, b);
    special = net.AddLink(b, c, specialLevel, specialRoad);
    t = net.AddLink(c, d);
    detour = net.AddLink(b, e);
    net.AddLink(e, f);
    net.AddLink(f, c);
  }
  // The links a route from s takes to t, by the search's next slots.
  std::vector<std::uint32_t> Route(int type = 1) {
    auto search = net.MakeSearch(type);
    const std::vector<SearchTarget> seeds{{100, 0, net.Id(t)}};
    EXPECT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
    return net.Path(net.Id(s), seeds);
  }
  bool Uses(const std::vector<std::uint32_t>& route, int link) {
    return std::find(route.begin(), route.end(), net.Id(link)) != route.end();
  }
};

TEST(RouteSearchTest, RouteOptionsAvoidTollFerriesAndMotorways) {
  struct Case {
    const char* what;
    RoadSpec road;
    std::uint32_t level;
    void (*avoid)(RouteOptions&);
  } cases[] = {
      {"toll road", RoadSpec{.toll = true}, 0, [](RouteOptions& o) { o.useTollRoads = false; }},
      {"ferry", RoadSpec{.ferry = true}, 0, [](RouteOptions& o) { o.useFerries = false; }},
      {"motorway", RoadSpec{.speedOwn = 110, .speedAgainst = 110, .roadClass0 = true}, 1,
       [](RouteOptions& o) { o.useRoadClass0 = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Alternative alt(c.road, c.level);
    ASSERT_TRUE(alt.net.Build()) << alt.net.error;
    for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
      SCOPED_TRACE(type);
      alt.net.options = RouteOptions();
      alt.net.profile.SetOptions(&alt.net.options);
      const auto direct = alt.Route(type);
      EXPECT_TRUE(alt.Uses(direct, alt.special));
      EXPECT_TRUE(alt.net.Path(alt.net.Id(alt.s), {{100, 0, alt.net.Id(alt.t)}}).back() == alt.net.Id(alt.t));
      c.avoid(alt.net.options);
      alt.net.profile.SetOptions(&alt.net.options);
      const auto avoided = alt.Route(type);
      EXPECT_FALSE(alt.Uses(avoided, alt.special));
      EXPECT_TRUE(alt.Uses(avoided, alt.detour));
      EXPECT_EQ(avoided.back(), alt.net.Id(alt.t));
    }
  }
}

TEST(RouteSearchTest, ForbiddenTurnMakesTheRouteGoRoundAndPedestriansIgnoreIt) {
  // The straight way from s into the special link is forbidden; the detour remains.
  for (bool pedestrian : {false, true}) {
    SCOPED_TRACE(pedestrian ? "pedestrian" : "car");
    Alternative alt(RoadSpec{});
    alt.net.ForbidTurn(alt.net.links[static_cast<std::size_t>(alt.s)].b, alt.s, alt.special);
    ASSERT_TRUE(alt.net.Build()) << alt.net.error;
    if (pedestrian) {
      alt.net.options.naviMode = RouteOptions::kPedestrian;
      alt.net.profile.SetOptions(&alt.net.options);
      alt.net.expander.SetIgnoreRestrictions(true);
    }
    for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
      SCOPED_TRACE(type);
      const auto route = alt.Route(type);
      EXPECT_EQ(alt.Uses(route, alt.special), pedestrian);
      EXPECT_EQ(route.back(), alt.net.Id(alt.t));
    }
  }
}

}  // namespace

namespace {

// A star: `spokes` links meet at one centre node, those after the 15th on level 1 (so the node
// record lists them as links of another block); every spoke leads out to a node of its own.
struct Star {
  SearchNetwork net{100000, 100000};
  std::vector<int> spokes;

  explicit Star(int count) {
    const int centre = net.AddNode(50000, 50000);
    for (int i = 0; i < count; ++i) {
      const int x = 50000 + ((i * 37) % 9 - 4) * 1000, y = 50000 + ((i * 53) % 9 - 4) * 1000 + (i % 2 ? 200 : -200);
      const int outer = net.AddNode(x == 50000 && y == 50000 ? x + 300 : x, y);
      spokes.push_back(net.AddLink(outer, centre, i >= 15 ? 1 : 0));
    }
  }
};

TEST(RouteSearchTest, NodeWithSixteenLinksUsesEverySlotAndWideMasks) {
  Star star(16);
  // Driving in on spoke 3 and out on spoke 12 is forbidden (bit 12 of a 16-bit mask).
  star.net.ForbidTurn(0, star.spokes[3], star.spokes[12]);
  ASSERT_TRUE(star.net.Build()) << star.net.error;
  // Seed: driving out on spoke 12 (against its drawing order, away from the centre).
  const std::vector<SearchTarget> seeds{{100, 0, star.net.Id(star.spokes[12], true)}};
  const auto expected = star.net.Reference(seeds);
  for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
    SCOPED_TRACE(type);
    auto search = star.net.MakeSearch(type);
    ASSERT_EQ(star.net.Run(*search, seeds), RouteSearch::kComplete);
    EXPECT_EQ(star.net.Labels(), expected);
    // Every spoke driven towards the centre is reached, from slot 0 to slot 15; spoke 3 only
    // by a detour (out on another spoke, turning at its end).
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t in = star.net.Id(star.spokes[static_cast<std::size_t>(i)]);
      EXPECT_NE(star.net.LabelOf(in), search_label::kNoCost) << "spoke " << i;
      EXPECT_EQ(star.net.NextOf(in) == seeds[0].link, i != 3) << "spoke " << i;
    }
  }
}

TEST(RouteSearchTest, LinksBeyondTheSixteenthOfANodeEndQuietly) {
  // 17 links: the 4-bit next slot cannot name a 17th, so that link is not continued through the
  // node and names no link beyond the 16th.
  Star star(17);
  ASSERT_TRUE(star.net.Build()) << star.net.error;
  const std::uint32_t last = star.net.Id(star.spokes[16]);
  for (const std::vector<SearchTarget>& seeds :
       {std::vector<SearchTarget>{{100, 0, star.net.Id(star.spokes[0], true)}}, std::vector<SearchTarget>{{100, 0, last ^ 0x8000000u}}}) {
    auto search = star.net.MakeSearch(2);
    EXPECT_EQ(star.net.Run(*search, seeds), seeds[0].link == (last ^ 0x8000000u) ? RouteSearch::kNothingToSearch
                                                                                     : RouteSearch::kComplete);
    EXPECT_TRUE(star.net.status.statuses.empty());
    for (const auto& [link, cost] : star.net.Labels()) {
      if (link == seeds[0].link) continue;
      const std::uint32_t next = star.net.NextOf(link);
      EXPECT_NE(next, 0u);
    }
  }
}

}  // namespace

namespace {

// Every block the search or the expander acquired has been given back.
void ExpectNoBlockHeld(SearchNetwork& net) {
  MapPosition position = kMapStart;
  while (RoutingBlock* b = net.registry.GetNext(position)) EXPECT_EQ(b->acquireCount, 0) << "block " << b->blockId;
  EXPECT_EQ(net.loader.GetPendingCount(), 0u);
}

TEST(RouteSearchTest, AbortWhileWaitingWithdrawsTheLoadAndGivesEveryBlockBack) {
  for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
    SCOPED_TRACE(type);
    TownNetwork net;
    ASSERT_TRUE(net.Build()) << net.error;
    net.map.SetBackgroundReads(true);
    auto search = net.MakeSearch(type);
    const std::vector<SearchTarget> seeds = SeedsAt(net.Id(net.v[2][1]), 50);
    net.registry.ResetLabels();
    search->Reset();
    net.expander.Reset();
    search->SetSeeds(seeds.data(), static_cast<int>(seeds.size()));
    // Let a few blocks arrive, then abort while the next one is still being read.
    int result = search->SeedStep();
    for (int arrivals = 0; arrivals < 3 && result == RouteSearch::kWaiting; ++arrivals) {
      net.map.Drive();
      result = search->SeedStep();
      if (result == RouteSearch::kComplete) result = search->SearchStep();
    }
    ASSERT_EQ(result, RouteSearch::kWaiting);
    ASSERT_NE(search->GetPendingRequest(), 0);
    net.expander.Release();
    EXPECT_EQ(search->GetPendingRequest(), 0);
    EXPECT_EQ(search->GetCursor().state, expansion_state::kStart) << "the search is reset";
    ExpectNoBlockHeld(net);
    net.map.Drive();
    EXPECT_EQ(net.wake.wakes, 3) << "a withdrawn load wakes nobody";
  }
}

TEST(RouteSearchTest, CompleteSearchHoldsNoBlock) {
  TownNetwork net;
  ASSERT_TRUE(net.Build()) << net.error;
  for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
    SCOPED_TRACE(type);
    auto search = net.MakeSearch(type);
    ASSERT_EQ(net.Run(*search, SeedsAt(net.Id(net.h[4][4]), 20)), RouteSearch::kComplete);
    ExpectNoBlockHeld(net);
    EXPECT_EQ(search->SearchStep(), RouteSearch::kComplete) << "a finished search stays finished";
  }
}

}  // namespace

namespace {

TEST(RouteSearchGoalTest, TheOrderedSearchStopsOnceTheStartIsDecidedWithTheCostsOfTheWholeSearch) {
  // Every link of the town as the start, planned and under way, for every optimisation and for a
  // car with avoid options and a pedestrian: the goal's labels and the way from it are those of
  // the reference.
  struct Case {
    const char* what;
    std::int32_t naviMode;
    std::int32_t optimisation;
    bool avoid;
  };
  const Case cases[] = {
      {"car, shortest", RouteOptions::kCar, 0, false},
      {"car, fastest", RouteOptions::kCar, 1, false},
      {"car, fastest, avoiding toll, ferries and motorways", RouteOptions::kCar, 1, true},
      {"pedestrian", RouteOptions::kPedestrian, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TownNetwork net;
    net.options.naviMode = c.naviMode;
    net.options.optimisation = c.optimisation;
    if (c.avoid) net.options.useTollRoads = net.options.useFerries = net.options.useRoadClass0 = false;
    net.profile.SetOptions(&net.options);
    net.expander.SetIgnoreRestrictions(c.naviMode == RouteOptions::kPedestrian);
    ASSERT_TRUE(net.Build()) << net.error;
    const std::vector<SearchTarget> seeds = SeedsAt(net.Id(net.v[1][1]), 40);
    auto whole = net.MakeSearch(4);
    ASSERT_EQ(net.Run(*whole, seeds), RouteSearch::kComplete);
    const std::map<std::uint32_t, std::uint32_t> expected = net.Labels();
    for (std::size_t i = 0; i < net.links.size(); ++i) {
      for (const bool heading : {false, true}) {
        const std::uint32_t goal = net.Id(static_cast<int>(i));
        SCOPED_TRACE(testing::Message() << "start link 0x" << std::hex << goal << (heading ? ", under way" : ", planned"));
        auto search = net.MakeSearch(SearchNetwork::kOrdered);
        search->SetGoal(goal, &net.profile, heading);
        ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
        EXPECT_TRUE(GoalDecided(net, goal, expected, seeds, heading));
      }
    }
  }
}

// The fastest ordered search over a whole grid from both ways of its link 0, without a goal.
struct WholeGridSearch {
  std::vector<SearchTarget> seeds;
  std::map<std::uint32_t, std::uint32_t> labels;
  std::uint32_t settled = 0;
};

void SearchWholeGrid(GridNetwork& net, WholeGridSearch* out) {
  net.options.optimisation = 1;
  net.profile.SetOptions(&net.options);
  ASSERT_TRUE(net.Build()) << net.error;
  out->seeds = SeedsAt(net.Id(0), 50);
  auto whole = net.MakeSearch(SearchNetwork::kOrdered);
  ASSERT_EQ(net.Run(*whole, out->seeds), RouteSearch::kComplete);
  out->settled = whole->GetExpansionCount();
  out->labels = net.Labels();
}

// The ordered search towards the goal leaves what the whole search left from the goal on.
::testing::AssertionResult SearchTowards(SearchNetwork& net, std::uint32_t goal, const WholeGridSearch& whole,
                                         bool startHeading, std::uint32_t* settled = nullptr) {
  auto search = net.MakeSearch(SearchNetwork::kOrdered);
  search->SetGoal(goal, &net.profile, startHeading);
  if (net.Run(*search, whole.seeds) != RouteSearch::kComplete) return ::testing::AssertionFailure() << "not complete";
  if (settled != nullptr) *settled = search->GetExpansionCount();
  return GoalDecided(net, goal, whole.labels, whole.seeds, startHeading);
}

TEST(RouteSearchGoalTest, ANearStartSettlesPartOfTheGridAndAFarOneAllOfIt) {
  GridNetwork net(16);
  WholeGridSearch whole;
  ASSERT_NO_FATAL_FAILURE(SearchWholeGrid(net, &whole));
  // Link 2 lies next to the seed; the last link in the far corner.
  const std::uint32_t nearGoal = net.Id(2), farGoal = net.Id(static_cast<int>(net.links.size()) - 1);
  for (const std::uint32_t goal : {nearGoal, farGoal}) {
    for (const bool heading : {false, true}) {
      std::uint32_t settled = 0;
      EXPECT_TRUE(SearchTowards(net, goal, whole, heading, &settled));
      if (goal == nearGoal)
        EXPECT_LT(settled * 10, whole.settled);
      else
        EXPECT_GT(settled * 10, whole.settled * 9);
    }
  }
}

TEST(RouteSearchGoalTest, AOneWayStartWhoseOtherWayIsClosedStopsWithoutSearchingOn) {
  // The start is a one-way link in the grid's middle: its closed direction never gets a label,
  // and the search ends by the margin instead of running out of links.
  SearchNetwork net;
  std::vector<int> nodes;
  const int n = 16;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) nodes.push_back(net.AddNode(c * 1000, r * 1000));
  int oneWay = -1;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      RoadSpec road{.speedOwn = 50, .speedAgainst = 50};
      if (r == 1 && c == 2) road.speedAgainst = 0;
      const int l = net.AddLink(nodes[static_cast<std::size_t>(r * n + c)], nodes[static_cast<std::size_t>(r * n + c + 1)], 0, road);
      if (r == 1 && c == 2) oneWay = l;
      net.AddLink(nodes[static_cast<std::size_t>(c * n + r)], nodes[static_cast<std::size_t>((c + 1) * n + r)], 0,
                  RoadSpec{.speedOwn = 50, .speedAgainst = 50});
    }
  }
  net.options.optimisation = 1;
  net.profile.SetOptions(&net.options);
  ASSERT_TRUE(net.Build()) << net.error;
  const std::vector<SearchTarget> seeds = SeedsAt(net.Id(0), 50);
  auto whole = net.MakeSearch(SearchNetwork::kOrdered);
  ASSERT_EQ(net.Run(*whole, seeds), RouteSearch::kComplete);
  const std::map<std::uint32_t, std::uint32_t> expected = net.Labels();
  ASSERT_EQ(expected.count(net.Id(oneWay, true)), 0u) << "the closed way is not reached";
  for (const bool heading : {false, true}) {
    auto search = net.MakeSearch(SearchNetwork::kOrdered);
    search->SetGoal(net.Id(oneWay, true), &net.profile, heading);
    ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
    EXPECT_TRUE(GoalDecided(net, net.Id(oneWay), expected, seeds, heading));
    EXPECT_LT(search->GetExpansionCount() * 4, whole->GetExpansionCount());
  }
}

}  // namespace

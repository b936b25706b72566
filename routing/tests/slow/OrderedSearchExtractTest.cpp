// The ordered search with a goal on the compiled extracts: for a few hundred random pairs of a
// target and a start, the start's cost and the way from it equal those of the search over every
// link (RouteSearchType4), shortest and fastest, and a start near the target settles far fewer
// links than the whole town.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/LinkId.h"
#include "routing/RouteOptions.h"
#include "routing/search/RouteSearch.h"
#include "support/SearchGoalCheck.h"
#include "support/SearchNetwork.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

class OrderedSearchExtractTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OrderedSearchExtractTest, RandomStartsCostWhatTheSearchOverEveryLinkGives) {
  SearchNetwork net;
  CompiledExtract map = CompileExtract(GetParam());
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(net.Open(std::move(map.bytes))) << net.error;
  net.options.optimisation = 1;
  net.profile.SetOptions(&net.options);
  // The links that lead anywhere: those a search from the middle reaches.
  const std::uint32_t middle = net.TwoWayLinkNearTheMiddle();
  ASSERT_NE(middle, 0u);
  std::vector<std::uint32_t> links;
  {
    auto whole = net.MakeSearch(4);
    ASSERT_EQ(net.Run(*whole, {{50, 0, middle}, {50, 0, middle ^ link_id::kDirectionBit}}), RouteSearch::kComplete);
    for (const auto& [link, cost] : net.Labels()) links.push_back(link);
  }
  ASSERT_GT(links.size(), 10000u);
  std::mt19937 random(190);
  std::uniform_int_distribution<std::size_t> pick(0, links.size() - 1);
  std::uniform_int_distribution<int> percent(0, 100);
  constexpr int kTargets = 20, kStarts = 15;
  int compared = 0, failed = 0;
  std::uint64_t settledOrdered = 0, settledWhole = 0;
  for (int t = 0; t < kTargets; ++t) {
    const std::int32_t optimisation = t % 4 == 0 ? 0 : 1;
    net.options.optimisation = optimisation;
    net.profile.SetOptions(&net.options);
    const std::uint32_t target = links[pick(random)];
    const auto p = static_cast<std::uint8_t>(percent(random));
    const std::vector<SearchTarget> seeds{{p, 2, target}, {static_cast<std::uint8_t>(100 - p), 2, target ^ link_id::kDirectionBit}};
    auto whole = net.MakeSearch(4);
    ASSERT_EQ(net.Run(*whole, seeds), RouteSearch::kComplete);
    settledWhole += whole->GetExpansionCount() * kStarts;
    const std::map<std::uint32_t, std::uint32_t> expected = net.Labels();
    for (int s = 0; s < kStarts; ++s) {
      const std::uint32_t start = links[pick(random)];
      auto search = net.MakeSearch(SearchNetwork::kOrdered);
      search->SetGoal(start, &net.profile);
      ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
      settledOrdered += search->GetExpansionCount();
      const ::testing::AssertionResult same = GoalDecided(net, start, expected, seeds);
      ++compared;
      if (!same) {
        ++failed;
        ADD_FAILURE() << "target 0x" << std::hex << target << ", start 0x" << start << std::dec << ", optimisation "
                      << optimisation << ": " << same.message();
      }
    }
  }
  EXPECT_EQ(failed, 0) << "of " << compared << " routes";
  EXPECT_EQ(compared, kTargets * kStarts);
  // Random starts lie anywhere in the town: on average the search still stops well before the end.
  EXPECT_LT(settledOrdered, settledWhole);
  std::printf("%d routes compared; settled links: ordered %llu, whole %llu\n", compared,
              static_cast<unsigned long long>(settledOrdered), static_cast<unsigned long long>(settledWhole));
}

INSTANTIATE_TEST_SUITE_P(Extracts, OrderedSearchExtractTest,
                         ::testing::Values("neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('-'));
                         });

}  // namespace

// The ordered search with a goal on the compiled extracts: for a few hundred random pairs of a
// target and a start, the start's cost and the way from it equal those of the search over every
// link (RouteSearchType4), shortest and fastest, planned and under way (every other start has a
// heading), and on average the searches settle fewer links.
// The same on a country map compiled from a tools/countrymap grid when VELOMAR_COUNTRY_MAP names
// it (skipped otherwise; the map is generated, never kept in the repository).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Random pairs of a target and a start among the links a search from the middle reaches.
void CompareRandomRoutes(std::vector<std::uint8_t> bytes, int targets, int starts) {
  SearchNetwork net;
  ASSERT_TRUE(net.Open(std::move(bytes))) << net.error;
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
  int compared = 0, failed = 0;
  std::uint64_t settledOrdered = 0, settledWhole = 0;
  for (int t = 0; t < targets; ++t) {
    const std::int32_t optimisation = t % 4 == 0 ? 0 : 1;
    net.options.optimisation = optimisation;
    net.profile.SetOptions(&net.options);
    const std::uint32_t target = links[pick(random)];
    const auto p = static_cast<std::uint8_t>(percent(random));
    const std::vector<SearchTarget> seeds{{p, 2, target}, {static_cast<std::uint8_t>(100 - p), 2, target ^ link_id::kDirectionBit}};
    auto whole = net.MakeSearch(4);
    ASSERT_EQ(net.Run(*whole, seeds), RouteSearch::kComplete);
    settledWhole += std::uint64_t{whole->GetExpansionCount()} * static_cast<std::uint64_t>(starts);
    const std::map<std::uint32_t, std::uint32_t> expected = net.Labels();
    for (int s = 0; s < starts; ++s) {
      const std::uint32_t start = links[pick(random)];
      const bool heading = s % 2 == 1;
      auto search = net.MakeSearch(SearchNetwork::kOrdered);
      search->SetGoal(start, &net.profile, heading);
      ASSERT_EQ(net.Run(*search, seeds), RouteSearch::kComplete);
      settledOrdered += search->GetExpansionCount();
      const ::testing::AssertionResult same = GoalDecided(net, start, expected, seeds, heading);
      ++compared;
      if (!same) {
        ++failed;
        ADD_FAILURE() << "target 0x" << std::hex << target << ", start 0x" << start << std::dec << ", optimisation "
                      << optimisation << (heading ? ", under way" : ", planned") << ": " << same.message();
      }
    }
  }
  EXPECT_EQ(failed, 0) << "of " << compared << " routes";
  EXPECT_EQ(compared, targets * starts);
  EXPECT_LT(settledOrdered, settledWhole);
  std::printf("%d routes compared; settled links: ordered %llu, whole %llu\n", compared,
              static_cast<unsigned long long>(settledOrdered), static_cast<unsigned long long>(settledWhole));
}

class OrderedSearchExtractTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OrderedSearchExtractTest, RandomStartsCostWhatTheSearchOverEveryLinkGives) {
  CompiledExtract map = CompileExtract(GetParam());
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  CompareRandomRoutes(std::move(map.bytes), 20, 15);
}

TEST(OrderedSearchCountryTest, RandomStartsCostWhatTheSearchOverEveryLinkGives) {
  const char* path = std::getenv("VELOMAR_COUNTRY_MAP");
  if (path == nullptr || !std::filesystem::exists(path)) GTEST_SKIP() << "no country map (VELOMAR_COUNTRY_MAP)";
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(bytes.empty()) << path;
  CompareRandomRoutes(std::move(bytes), 5, 20);
}

INSTANTIATE_TEST_SUITE_P(Extracts, OrderedSearchExtractTest,
                         ::testing::Values("neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('-'));
                         });

}  // namespace

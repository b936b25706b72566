// The route search on the compiled Neubrandenburg extract: every variant searches the whole town
// from a link in its middle without a failure, all four leave the same labels, and the next
// slots of every reached link name a reached link no dearer than itself, leading to the seeds.
// The ordered search without a goal leaves the same labels.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/LinkId.h"
#include "routing/RouteOptions.h"
#include "routing/search/RouteSearch.h"
#include "support/SearchNetwork.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

TEST(RouteSearchExtractTest, EveryVariantSearchesNeubrandenburg) {
  SearchNetwork net;
  CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  ASSERT_TRUE(net.Open(std::move(map.bytes))) << net.error;
  const std::uint32_t seed = net.TwoWayLinkNearTheMiddle();
  ASSERT_NE(seed, 0u);
  const std::vector<SearchTarget> seeds{{30, 0, seed}, {70, 0, seed ^ link_id::kDirectionBit}};
  for (std::int32_t optimisation : {0, 1}) {
    SCOPED_TRACE(optimisation == 0 ? "shortest" : "fastest");
    net.options.optimisation = optimisation;
    net.profile.SetOptions(&net.options);
    std::map<std::uint32_t, std::uint32_t> first;
    for (int type = 1; type <= SearchNetwork::kOrdered; ++type) {
      SCOPED_TRACE(type);
      auto search = net.MakeSearch(type);
      int yields = 0;
      ASSERT_EQ(net.Run(*search, seeds, nullptr, &yields), RouteSearch::kComplete);
      EXPECT_TRUE(net.status.statuses.empty());
      EXPECT_GT(yields, 10);
      const auto labels = net.Labels();
      EXPECT_GT(labels.size(), 20000u) << "the town is reached";
      if (type == 1) {
        first = labels;
        for (const auto& [link, cost] : labels) {
          if (link == seeds[0].link || link == seeds[1].link) continue;
          const std::uint32_t next = net.NextOf(link);
          ASSERT_TRUE(labels.count(next)) << "link 0x" << std::hex << link;
          EXPECT_GE(cost, labels.at(next)) << "link 0x" << std::hex << link;
        }
        int walked = 0;
        for (auto it = labels.begin(); it != labels.end(); std::advance(it, std::min<std::size_t>(97, static_cast<std::size_t>(std::distance(it, labels.end()))))) {
          const std::vector<std::uint32_t> path = net.Path(it->first, seeds, 20000);
          EXPECT_TRUE(path.back() == seeds[0].link || path.back() == seeds[1].link) << "link 0x" << std::hex << it->first;
          ++walked;
        }
        EXPECT_GT(walked, 100);
      } else {
        EXPECT_EQ(labels, first);
      }
    }
  }
}

}  // namespace

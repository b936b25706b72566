// The runs kept beside the links: each link gets exactly its own runs, in the order they were
// added, whether the links come in order or not, and a link without runs has none.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tools/mapc/LinkHouseNumbers.h"

TEST(LinkHouseNumbersTest, EachLinkHasItsOwnRunsInOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> added;  // link, first numbers of its runs
  };
  const Case cases[] = {
      {"nothing", {}},
      {"links in order, one call each", {{0, {1, 3}}, {4, {2}}, {9, {5, 7, 9}}}},
      {"a link added in two calls", {{2, {1}}, {2, {4, 6}}, {3, {8}}}},
      {"links out of order", {{7, {1}}, {2, {3}}, {7, {5}}, {0, {9}}, {2, {11}}}},
      {"an empty list", {{1, {}}, {5, {2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkHouseNumbers numbers;
    std::map<std::uint32_t, std::vector<std::uint32_t>> expected;
    for (const auto& [link, firsts] : c.added) {
      std::vector<MapHouseNumberRun> runs;
      for (const std::uint32_t first : firsts) runs.push_back({.first = first, .last = first + 10});
      numbers.Add(link, runs);
      expected[link].insert(expected[link].end(), firsts.begin(), firsts.end());
    }
    for (std::uint32_t link = 0; link < 11; ++link) {
      std::vector<std::uint32_t> got;
      for (const MapHouseNumberRun& r : numbers.Of(link)) {
        EXPECT_EQ(r.last, r.first + 10);
        got.push_back(r.first);
      }
      EXPECT_EQ(got, expected[link]) << "link " << link;
    }
  }
}

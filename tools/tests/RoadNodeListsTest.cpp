// The store of the roads' node lists: a list stays where it was put while lists fill piece after
// piece, a list longer than a piece is kept whole, and a copy of the store keeps the copied roads'
// lists when the original goes, without either writing over the other's lists.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

#include "tools/mapc/RoadNodeLists.h"

namespace {

std::vector<std::uint32_t> Nodes(std::uint32_t first, std::size_t count) {
  std::vector<std::uint32_t> nodes(count);
  std::iota(nodes.begin(), nodes.end(), first);
  return nodes;
}

bool Holds(std::span<const std::uint32_t> list, const std::vector<std::uint32_t>& nodes) {
  return std::equal(list.begin(), list.end(), nodes.begin(), nodes.end());
}

TEST(RoadNodeListsTest, ListsStayWhereTheyWerePut) {
  RoadNodeLists store;
  std::vector<std::vector<std::uint32_t>> expected;
  std::vector<std::span<const std::uint32_t>> lists;
  // Lists of 1000 fill several pieces; one of 3 million needs a piece of its own.
  for (std::uint32_t k = 0; k < 3000; ++k) {
    expected.push_back(Nodes(k * 7, k == 1500 ? 3000000 : 1000));
    lists.push_back(store.Add(expected.back()));
  }
  EXPECT_TRUE(store.Add({}).empty());
  for (std::size_t k = 0; k < lists.size(); ++k) ASSERT_TRUE(Holds(lists[k], expected[k])) << k;
  EXPECT_EQ(store.Size(), 2999u * 1000u + 3000000u);
}

TEST(RoadNodeListsTest, ACopyKeepsItsListsAndAddsToPiecesOfItsOwn) {
  std::optional<RoadNodeLists> original(std::in_place);
  const std::span<const std::uint32_t> a = original->Add(Nodes(1, 10));
  RoadNodeLists copy = *original;
  const std::span<const std::uint32_t> b = original->Add(Nodes(100, 10));
  const std::span<const std::uint32_t> c = copy.Add(Nodes(200, 10));
  EXPECT_TRUE(Holds(b, Nodes(100, 10)));
  original.reset();
  EXPECT_TRUE(Holds(a, Nodes(1, 10)));
  EXPECT_TRUE(Holds(c, Nodes(200, 10)));
}

}  // namespace

// Lists per key in flat arrays: every key gets exactly its own items, in the order they were added,
// whether the items come in key order or not, and keys without items (first, last, between) list
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tools/mapc/KeyedLists.h"

TEST(KeyedListsTest, EachKeyListsItsItemsInOrder) {
  struct Case {
    const char* what;
    std::size_t keys;
    std::vector<std::pair<std::size_t, std::uint32_t>> added;  // key, item
  };
  const Case cases[] = {
      {"no items", 3, {}},
      {"keys in order", 3, {{0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"keys mixed, items of a key not sorted", 4, {{2, 9}, {0, 5}, {2, 1}, {3, 7}, {0, 2}, {2, 4}}},
      {"empty first, middle and last keys", 5, {{1, 8}, {3, 6}, {3, 0}}},
      {"one key holds everything", 1, {{0, 3}, {0, 3}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyedLists lists(c.keys, [&](const auto& add) {
      for (const auto& [key, item] : c.added) add(key, item);
    });
    for (std::size_t k = 0; k < c.keys; ++k) {
      std::vector<std::uint32_t> expected;
      for (const auto& [key, item] : c.added) {
        if (key == k) expected.push_back(item);
      }
      const auto listed = lists[k];
      EXPECT_EQ(std::vector<std::uint32_t>(listed.begin(), listed.end()), expected) << "key " << k;
    }
  }
}

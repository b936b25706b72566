// An insert that runs out of memory at any of its allocations (the node block, the bucket table,
// the ordered index, a growth) leaves the map as it was: without the key, with the same keys,
// values and walk, and no chain longer than the defence allows without the index.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "foundation/HashMap.h"
#include "support/FailingAllocations.h"

namespace {

using Entries = std::vector<std::pair<std::int32_t, std::int32_t>>;

Entries EntriesInWalkOrder(const IntMap& map) {
  Entries entries;
  for (MapPosition at = map.GetStartPosition(); at != nullptr;) {
    std::int32_t key = 0, value = 0;
    map.GetNextAssoc(at, key, value);
    entries.emplace_back(key, value);
  }
  return entries;
}

// A map that defends itself never looks a key up in a chain longer than the limit.
bool KeepsItsDefence(const IntMap& map) { return map.IsIndexed() || map.GetLongestChain() <= IntMap::kLongChain; }

// Keys whose hash (key >> 4) is a multiple of m.
std::int32_t ChainKey(int i, int m) { return static_cast<std::int32_t>(i * m) << 4; }

TEST(HashMapAllocationTest, AnInsertThatRunsOutOfMemoryLeavesTheMapAsItWas) {
  struct Case {
    const char* what;
    std::function<void(IntMap&)> fill;  // keys before the insert, with their values
    std::int32_t key;                   // the key inserted
  };
  const Case cases[] = {
      {"the first key", [](IntMap&) {}, 5},
      {"the key that makes a chain long enough for the index",
       [](IntMap& map) {
         for (int i = 0; i < IntMap::kLongChain; ++i) map[ChainKey(i, 17)] = i + 1;
       },
       ChainKey(IntMap::kLongChain, 17)},
      {"the key that grows the table",
       [](IntMap& map) {
         for (int i = 0; i < 2 * 17; ++i) map[i << 4] = i + 1;
       },
       34 << 4},
      {"the key whose growth gathers keys of many buckets into one chain",
       [](IntMap& map) {
         for (int i = 0; i < 2 * 17; ++i) map[ChainKey(i, 69)] = i + 1;
       },
       ChainKey(34, 69)},
      {"a key of an indexed map that grows it",
       [](IntMap& map) {
         for (int i = 0; i < 40; ++i) map[ChainKey(i, 17 * 69)] = i + 1;
         for (int i = 1; map.GetCount() < 2 * 69; ++i) map[(i * 7) << 4 | 1] = i;
       },
       ChainKey(1000, 17 * 69)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool completed = false;
    for (int succeeding = 0; !completed && succeeding < 64; ++succeeding) {
      SCOPED_TRACE(succeeding);
      IntMap map;
      map.GrowWithContents(true);
      c.fill(map);
      const Entries before = EntriesInWalkOrder(map);
      const bool indexedBefore = map.IsIndexed();
      ASSERT_TRUE(KeepsItsDefence(map));
      bool threw = false;
      {
        FailingAllocations failing(succeeding);
        try {
          map[c.key] = -1;
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        completed = !failing.Failed();
      }
      std::int32_t value = 0;
      if (threw) {
        EXPECT_FALSE(map.Lookup(c.key, value));
        EXPECT_EQ(EntriesInWalkOrder(map), before);
        EXPECT_EQ(map.IsIndexed(), indexedBefore);
      } else {
        EXPECT_TRUE(map.Lookup(c.key, value));
        EXPECT_EQ(value, -1);
        EXPECT_EQ(map.GetCount(), static_cast<int>(before.size()) + 1);
      }
      for (const auto& [key, kept] : before) {
        ASSERT_TRUE(map.Lookup(key, value)) << key;
        EXPECT_EQ(value, kept);
      }
      EXPECT_TRUE(KeepsItsDefence(map));
    }
    EXPECT_TRUE(completed) << "the insert needs fewer allocations";
  }
}

}  // namespace

// The compiler's id map keeps every entry through its growth, whatever the ids look like (dense
// runs, negative ids of edited files, ids far apart, the id its free slots use), and the first
// number added stays unless it is set anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tools/mapc/OsmIdMap.h"

namespace {

TEST(OsmIdMapTest, KeepsEveryIdThroughItsGrowth) {
  struct Case {
    const char* what;
    std::int64_t first, step;
  };
  const Case cases[] = {
      {"a dense run", 1, 1},
      {"negative ids", -1, -1},
      {"ids far apart", 1000000007, 1LL << 33},
      {"a run crossing the id of free slots", std::numeric_limits<std::int64_t>::min(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OsmIdMap map;
    std::vector<std::int64_t> ids;
    for (std::uint32_t i = 0; i < 50000; ++i) {
      const std::int64_t id = c.first + c.step * static_cast<std::int64_t>(i);
      ids.push_back(id);
      ASSERT_EQ(map.TryAdd(id, i), std::make_pair(i, true)) << id;
    }
    EXPECT_EQ(map.Size(), 50000u);
    for (std::uint32_t i = 0; i < ids.size(); ++i) {
      const std::uint32_t* value = map.Find(ids[i]);
      ASSERT_NE(value, nullptr) << ids[i];
      EXPECT_EQ(*value, i);
      EXPECT_EQ(map.TryAdd(ids[i], 7), std::make_pair(i, false));
    }
    EXPECT_EQ(map.Find(ids.back() + c.step), nullptr);
  }
}

TEST(OsmIdMapTest, SetReplacesTheNumberAndAddsNewIds) {
  OsmIdMap map;
  map.TryAdd(42, 1);
  map.Set(42, 2);
  map.Set(std::numeric_limits<std::int64_t>::min(), 3);
  map.Set(std::numeric_limits<std::int64_t>::min(), 4);
  map.Set(-5, 5);
  EXPECT_EQ(*map.Find(42), 2u);
  EXPECT_EQ(*map.Find(std::numeric_limits<std::int64_t>::min()), 4u);
  EXPECT_EQ(*map.Find(-5), 5u);
  EXPECT_EQ(map.Find(5), nullptr);
}

}  // namespace

// The bit sets of the layer selections and the map layers drawn at each scale, against the levels
// written out here by hand: a wrong threshold or layer bit in the table shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/BitSet.h"
#include "render/DetailLevelTable.h"

namespace {

// The layers 0 to 22 without the ones listed.
std::vector<int> LayersWithout(std::initializer_list<int> missing) {
  std::vector<int> layers;
  for (int layer = 0; layer <= 22; ++layer) {
    bool drawn = true;
    for (const int m : missing) drawn = drawn && m != layer;
    if (drawn) layers.push_back(layer);
  }
  return layers;
}

TEST(BitSetTest, BitsLiveInBytesThatGrowOnlyWhenSet) {
  BitSet set;
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.Bytes().GetSize(), 0);
  set.Set(20, true);
  EXPECT_EQ(set.Bytes().GetSize(), 3);
  EXPECT_EQ(set.Bytes()[2], 0x10);  // bit 20 is bit 4 of byte 2
  EXPECT_TRUE(set.Get(20));
  EXPECT_FALSE(set.Get(19));
  EXPECT_FALSE(set.Get(21));
  EXPECT_FALSE(set.Get(1000)) << "beyond the bytes";
  EXPECT_FALSE(set.Get(-1));
  // Clearing beyond the end changes nothing; clearing the last bit keeps the bytes.
  set.Set(30, false);
  EXPECT_EQ(set.Bytes().GetSize(), 3);
  set.Set(20, false);
  EXPECT_EQ(set.Bytes().GetSize(), 3);
  EXPECT_TRUE(set.IsEmpty()) << "bytes of zeros are empty";
  set.Set(0, true);
  set.Set(7, true);
  EXPECT_EQ(set.Bytes()[0], 0x81);
}

TEST(BitSetTest, SetsAreEqualOnlyWithTheSameBytes) {
  BitSet shorter, longer;
  shorter.Set(3, true);
  longer.Set(3, true);
  longer.Set(17, true);
  longer.Set(17, false);
  EXPECT_FALSE(shorter == longer) << "the same bits, a trailing zero byte more";
  BitSet copy;
  copy.Set(40, true);
  copy.Assign(longer);
  EXPECT_TRUE(copy == longer);
  EXPECT_FALSE(copy.Get(40));
  BitSet other;
  other.Set(4, true);
  EXPECT_FALSE(other == shorter);
}

TEST(DetailLevelTableTest, EachScaleDrawsTheLayersOfItsLevel) {
  const std::vector<int> level0 = LayersWithout({});
  const std::vector<int> level1 = LayersWithout({6});
  const std::vector<int> level2 = LayersWithout({4, 5, 6});
  const std::vector<int> level3 = LayersWithout({3, 4, 5, 6});
  const std::vector<int> level45 = LayersWithout({2, 3, 4, 5, 6});
  const struct {
    std::uint16_t scale;
    const std::vector<int>& layers;
  } cases[] = {
      {0, level0},    {5, level0},    {6, level1},     {10, level1},    {11, level2},    {26, level2},
      {27, level3},   {66, level3},   {67, level45},   {199, level45},  {200, level45},  {666, level45},
      {1000, level45}, {65535, level45},
  };
  const DetailLevelTable table;
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    BitSet expected;
    for (const int layer : c.layers) expected.Set(layer, true);
    EXPECT_EQ(table.Lookup(c.scale), expected);
  }
  const std::uint16_t thresholds[] = {5, 10, 26, 66, 199, 666};
  for (int level = 0; level < DetailLevelTable::kLevels; ++level) EXPECT_EQ(table.Threshold(level), thresholds[level]);
}

}  // namespace

// Overview blocks as the overview layer reads them: head fields, group tables, area records with
// 7-bit deltas (bit 0 the edge flag), line records with 8-bit deltas and optional names, and long
// jumps cut into several deltas.
#include <gtest/gtest.h>

#include "engine/map/MapBytes.h"
#include "tools/mapwriter/OverviewBlockWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(OverviewBlockWriterTest, AreasAndLinesLieWhereTheOverviewLayerReadsThem) {
  OverviewBlockWriter w(2);
  // A triangle whose long edge needs two 7-bit deltas at step 2 (100 steps > 63).
  w.AddArea({5, {MapPoint(1000, 2000), MapPoint(1200, 2000), MapPoint(1000, 2100)}});
  w.AddLine({17, {MapPoint(1000, 2000), MapPoint(1020, 2010)}, "B96", 2, 1});
  w.SetNameCategories({49, 43});
  Bytes block;
  IntRect bounds;
  ASSERT_TRUE(w.Build(block, bounds)) << w.Error();
  EXPECT_EQ(bounds, IntRect(1000, 2100, 1200, 2000));
  EXPECT_EQ(ReadI32Le(&block[0]), 1000);
  EXPECT_EQ(ReadI32Le(&block[4]), 2000);
  EXPECT_EQ(ReadI32Le(&block[8]), 1200);
  EXPECT_EQ(ReadI32Le(&block[12]), 2100);
  EXPECT_EQ(ReadU16Le(&block[16]), 2);
  EXPECT_EQ(block[18], 1);  // area groups
  EXPECT_EQ(block[19], 1);  // line groups
  EXPECT_EQ(ReadU16Le(&block[20]), 0);
  EXPECT_EQ(block[28], 2);
  EXPECT_EQ(block[29], 49);
  EXPECT_EQ(block[30], 43);

  // Area group: style 5 from the end of the group tables.
  const std::size_t groups = 31;
  EXPECT_EQ(block[groups], 5);
  const std::size_t area = ReadU16Le(&block[groups + 1]);
  EXPECT_EQ(area, groups + 6);
  // Deltas: (100, 0) in two pieces of 50, then (-100, 50) in two pieces of (-50, 25).
  const std::uint32_t n = ReadU16Le(&block[area]) >> 1;
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(ReadU16Le(&block[area + 2]), 0);
  EXPECT_EQ(ReadU16Le(&block[area + 4]), 0);
  int x = 0, y = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto dx = static_cast<std::int8_t>(block[area + 6 + 2 * i]);
    const auto dy = static_cast<std::int8_t>(block[area + 7 + 2 * i]);
    EXPECT_EQ(dx & 1, 0);  // no edge flags
    EXPECT_EQ(dy & 1, 0);
    x += dx >> 1;
    y += dy >> 1;
    if (i == 1) {
      EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 0));
    }
  }
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 50));
  const std::size_t areaEnd = area + 6 + 2 * n;
  EXPECT_EQ(ReadU16Le(&block[22]), areaEnd);

  // Line group: code 17, one named record.
  EXPECT_EQ(block[groups + 3], 17);
  const std::size_t line = ReadU16Le(&block[groups + 4]);
  EXPECT_EQ(line, areaEnd);
  EXPECT_EQ(ReadU16Le(&block[line]), (1u << 1) | 1u);  // one delta, named
  EXPECT_EQ(static_cast<std::int8_t>(block[line + 6]), 10);
  EXPECT_EQ(static_cast<std::int8_t>(block[line + 7]), 5);
  EXPECT_EQ(block[line + 8], 2 | (1 << 3));  // name kind 2, category index 1
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[line + 9])), "B96");
  EXPECT_EQ(ReadU16Le(&block[24]), block.size());
  EXPECT_EQ(ReadU16Le(&block[26]), block.size());
}

TEST(OverviewBlockWriterTest, BlocksThatCannotBeStoredFail) {
  Bytes block;
  IntRect bounds;
  OverviewBlockWriter empty;
  EXPECT_FALSE(empty.Build(block, bounds));
  OverviewBlockWriter wide(1);  // 70000 units at step 1 do not fit 16-bit stored values
  wide.AddArea({0, {MapPoint(0, 0), MapPoint(70000, 0), MapPoint(0, 10)}});
  EXPECT_FALSE(wide.Build(block, bounds));
  OverviewBlockWriter coarse(2);  // the same at step 2 does
  coarse.AddArea({0, {MapPoint(0, 0), MapPoint(70000, 0), MapPoint(0, 10)}});
  EXPECT_TRUE(coarse.Build(block, bounds)) << coarse.Error();
}

}  // namespace

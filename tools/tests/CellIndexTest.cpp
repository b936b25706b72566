// The compiler's grid of cells: an item is found from every point of its rectangle, on either side
// of the axes, only within its own group, and the items of a cell come in the order they were
// added (the stages take the first or last match, as their loops over every item did).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/mapc/CellIndex.h"

namespace {

std::vector<std::uint32_t> ItemsAt(const CellIndex& index, std::int64_t x, std::int64_t y, std::uint32_t group = 0) {
  const std::vector<std::uint32_t>* items = index.At(x, y, group);
  return items != nullptr ? *items : std::vector<std::uint32_t>{};
}

TEST(CellIndexTest, EveryPointOfARectangleFindsItsItem) {
  struct Case {
    const char* what;
    std::int64_t left, bottom, right, top;
  };
  const Case cases[] = {
      {"inside one cell", 10, 10, 90, 90},
      {"across the axes", -150, -150, 150, 150},
      {"west and south of the axes only", -250, -399, -1, -101},
      {"a cell's edges", 0, 0, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellIndex index(100);
    index.Add(7, c.left, c.bottom, c.right, c.top);
    for (std::int64_t x = c.left; x <= c.right; x += 7) {
      for (std::int64_t y = c.bottom; y <= c.top; y += 7) ASSERT_EQ(ItemsAt(index, x, y), std::vector<std::uint32_t>{7}) << x << "," << y;
    }
    EXPECT_EQ(ItemsAt(index, c.right, c.top), std::vector<std::uint32_t>{7});
    EXPECT_TRUE(ItemsAt(index, c.right + 201, c.top).empty());
    EXPECT_TRUE(ItemsAt(index, c.left - 201, c.bottom).empty());
  }
}

TEST(CellIndexTest, ItemsComeInTheOrderAddedAndOnlyInTheirGroup) {
  CellIndex index(1000);
  index.Add(1, 0, 0, 500, 500, 3);
  index.Add(2, 100, 100, 200, 200, 4);
  index.Add(5, -900, -900, 900, 900, 3);
  EXPECT_EQ(ItemsAt(index, 150, 150, 3), (std::vector<std::uint32_t>{1, 5}));
  EXPECT_EQ(ItemsAt(index, 150, 150, 4), std::vector<std::uint32_t>{2});
  EXPECT_EQ(ItemsAt(index, -150, -150, 3), std::vector<std::uint32_t>{5});
  EXPECT_TRUE(ItemsAt(index, 150, 150, 0).empty());
}

}  // namespace

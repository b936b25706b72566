#include <gtest/gtest.h>

#include "routing/resolver/RoutePointResolver.h"
#include "search/names/NameEditDistance.h"

namespace {

// The resolver lends its table to the search jobs' name comparisons: its borders are the ones the
// distance expects, and comparing leaves them as they were.
TEST(NameCostTableTest, TheResolversTableServesTheNameDistance) {
  static_assert(NameCostTable::kSize == kNameDistanceSize);
  RoutePointResolver resolver;
  NameCostTable& table = resolver.GetNameCostTable();
  EXPECT_EQ(NameEditDistance(table.Cells(), "BERG", "BERGSTRASSE"), 7u);
  EXPECT_EQ(NameEditDistance(table.Cells(), "BERG", "BURG"), 140u);
  EXPECT_EQ(table.At(0, 39), 195);
  EXPECT_EQ(table.At(39, 0), 4992);
}

}  // namespace

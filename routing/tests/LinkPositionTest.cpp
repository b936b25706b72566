// The position of a destination along its link's shape.
#include <gtest/gtest.h>

#include <vector>

#include "routing/resolver/LinkPosition.h"

namespace {

TEST(LinkPositionTest, PointsOnAndBesideTheShape) {
  // Two segments of lengths 30 and 70:  (0,0) --30-- (30,0) --70-- (30,70)
  const std::vector<MapPoint> shape{{0, 0}, {30, 0}, {30, 70}};
  struct Case {
    const char* what;
    MapPoint point;
    LinkPosition expected;
  } cases[] = {
      {"on the first shape point", {0, 0}, {0, 2}},
      {"on the second shape point", {30, 0}, {30, 2}},
      {"on the last shape point", {30, 70}, {100, 2}},
      {"inside the first segment", {15, 0}, {15, 2}},
      {"inside the second segment", {30, 35}, {65, 2}},
      {"beside the first segment", {15, -9}, {15, 2}},
      {"beside the second segment", {40, 35}, {65, 2}},
      {"before the start", {-20, 0}, {0, 2}},
      {"beyond the end", {30, 200}, {100, 2}},
      {"in the corner's outer side", {45, -15}, {30, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComputeLinkPosition(c.point, shape), c.expected);
  }
}

TEST(LinkPositionTest, ShapesWithoutLength) {
  struct Case {
    const char* what;
    std::vector<MapPoint> shape;
  } cases[] = {
      {"no point", {}},
      {"one point", {{5, 5}}},
      {"all points equal", {{5, 5}, {5, 5}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComputeLinkPosition(MapPoint(5, 5), c.shape), (LinkPosition{0, 0}));
  }
}

// Segments longer than the 32-bit squares allow (about 46,341 map units): the lengths must still
// add up.
TEST(LinkPositionTest, LongSegmentsAreMeasuredIn64Bits) {
  const std::vector<MapPoint> shape{{0, 0}, {100000, 0}, {100000, 300000}};
  EXPECT_EQ(ComputeLinkPosition(MapPoint(100000, 0), shape), (LinkPosition{25, 2}));
  EXPECT_EQ(ComputeLinkPosition(MapPoint(100000, 150000), shape), (LinkPosition{62, 2}));
  // Across the whole map (Mercator units reach about 20,037,508 each way).
  const std::vector<MapPoint> wide{{-20000000, -20000000}, {20000000, 20000000}};
  EXPECT_EQ(ComputeLinkPosition(MapPoint(0, 0), wide), (LinkPosition{50, 2}));
}

}  // namespace

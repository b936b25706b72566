// Geometry of junction arms: directions on the circle, the far and mid points of an arm's shape
// and the directions that spread junctions give their arms.
#include <gtest/gtest.h>

#include <vector>

#include "guidance/junction/ArmAngle.h"
#include "guidance/junction/ArmShapeRecord.h"
#include "guidance/junction/CircularDirections.h"

namespace {

TEST(ArmGeometryTest, CircularDistanceAndMean) {
  const struct {
    int a, b, distance, mean;
  } cases[] = {
      {10, 20, 10, 15}, {350, 10, 20, 0}, {10, 350, 20, 0}, {90, 270, 180, 180},
      {0, 359, 1, 359}, {180, 180, 0, 180}, {300, 100, 160, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(c.distance, CircularDistance(c.a, c.b));
    EXPECT_EQ(c.mean, CircularMean(c.a, c.b));
  }
}

// Points near the equator, where one map unit is one metre.
TEST(ArmGeometryTest, FarPointFifteenMetresAlongTheShape) {
  const struct {
    const char* what;
    std::vector<MapPoint> shape;
    MapPoint far, mid;
    int direction;
  } cases[] = {
      {"two points: the second", {{1000, 0}, {1000, 30}}, {1000, 30}, {1000, 15}, 0},
      {"first segment longer than 15 m: its end", {{1000, 0}, {1020, 0}, {1030, 0}}, {1020, 0}, {1010, 0}, 90},
      {"shape shorter than 15 m: its last point", {{1000, 0}, {1005, 0}, {1010, 0}}, {1010, 0}, {1005, 0}, 90},
      {"15 m inside the second segment", {{1000, 0}, {1000, 10}, {1000, 30}}, {1000, 15}, {1000, 7}, 0},
      {"15 m inside a later segment", {{1000, 0}, {1000, -5}, {1000, -10}, {1010, -10}}, {1005, -10}, {1002, -5}, 155},
      {"a point at the origin ends the shape", {{1000, 0}, {1000, 5}, {0, 0}, {1000, 100}}, {1000, 5}, {1000, 2}, 0},
      {"diagonal", {{1000, 0}, {1010, 10}}, {1010, 10}, {1005, 5}, 44},
      {"both points alike: north", {{1000, 0}, {1000, 0}}, {1000, 0}, {1000, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArmShapeRecord record(7);
    record.SetShape(new std::vector<MapPoint>(c.shape), static_cast<std::uint16_t>(c.shape.size()));
    EXPECT_EQ(c.far, record.farPoint);
    EXPECT_EQ(c.mid, record.midPoint);
    int direction = -1;
    ASSERT_TRUE(record.GetDirection(&direction));
    EXPECT_EQ(c.direction, direction);
  }
}

TEST(ArmGeometryTest, ShapeWithoutTwoPointsHasNoDirection) {
  ArmShapeRecord none(7);
  int direction = -1;
  EXPECT_FALSE(none.GetDirection(&direction));
  ArmShapeRecord one(7);
  one.SetShape(new std::vector<MapPoint>{{1000, 0}}, 1);
  EXPECT_FALSE(one.GetDirection(&direction));
  // A count larger than the list the request made is bounded by the list.
  ArmShapeRecord overstated(7);
  overstated.SetShape(new std::vector<MapPoint>{{1000, 0}}, 40);
  EXPECT_EQ(1, overstated.GetPointCount());
  EXPECT_FALSE(overstated.GetDirection(&direction));
}

TEST(ArmGeometryTest, ResolvedArmDirections) {
  struct Arm {
    int link, centreAngle, ownDirection;  // -1: the arm has no direction of its own
  };
  const struct {
    const char* what;
    int threshold;
    std::vector<Arm> arms;
    std::vector<int> links, directions;  // sorted by centre angle
  } cases[] = {
      {"directions close to their centre angles stay", 60, {{2, 90, 100}, {1, 0, 10}, {3, 180, 170}},
       {1, 2, 3}, {10, 100, 170}},
      {"a direction far from its centre angle is pulled half-way", 20, {{1, 0, 0}, {2, 90, 130}}, {1, 2}, {0, 110}},
      {"the pull works across north", 20, {{1, 350, 30}, {2, 180, 180}}, {2, 1}, {180, 10}},
      // The arms left at 0 are out of order and are then pulled towards their centre angles.
      {"an arm without a direction ends the adjustment", 60, {{1, 0, 5}, {2, 90, -1}, {3, 180, 175}},
       {1, 2, 3}, {5, 45, 135}},
      {"an arm out of order is pulled towards its centre angle", 60, {{1, 0, 0}, {2, 90, 150}, {3, 180, 140}},
       {1, 2, 3}, {0, 120, 140}},
      {"equal centre angles keep their order", 60, {{5, 90, 90}, {4, 90, 95}}, {5, 4}, {90, 95}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IntMap own;
    std::vector<ArmAngle> angles;
    for (const Arm& arm : c.arms) {
      if (arm.ownDirection >= 0) own[arm.link] = arm.ownDirection;
      angles.emplace_back(arm.link, arm.centreAngle);
    }
    ResolveArmAngles(angles, c.threshold, own);
    std::vector<int> links, directions;
    for (const ArmAngle& a : angles) {
      links.push_back(a.link);
      directions.push_back(a.direction);
    }
    EXPECT_EQ(c.links, links);
    EXPECT_EQ(c.directions, directions);
  }
}

}  // namespace

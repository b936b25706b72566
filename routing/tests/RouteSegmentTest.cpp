// Geometry of a single route segment: distances to the shape, foot points, headings, lengths and
// points along the shape.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/PositionSample.h"
#include "routing/RouteSegment.h"
#include "support/RouteFixture.h"

namespace {

PositionSample RouteSegmentSample(int x, int y, int heading) {
  PositionSample s;
  s.mapPosition = Pt(x, y);
  s.heading = static_cast<std::int16_t>(heading);
  s.headingValid = 1;
  return s;
}

TEST(RouteSegmentTest, NewSegmentHasItsInitialValues) {
  RouteSegment s;
  EXPECT_EQ(s.linkId, 0xFFFFFFFFu);
  EXPECT_EQ(s.speedLimit, 251);
  EXPECT_EQ(s.flags.word, 0u);
  EXPECT_EQ(s.shapeCount, 0);
  EXPECT_TRUE(s.manoeuvre.IsEmpty());
  EXPECT_EQ(s.manoeuvre.targetIndex, -1);
  EXPECT_EQ(s.manoeuvre.firstSegment, -1);
  EXPECT_EQ(s.nameData.typeByte, SegmentNameData::kClearedType);
}

TEST(RouteSegmentTest, ShapeOfMoreThan255PointsIsRefused) {
  RouteSegment s;
  std::vector<MapPoint> points(256, Pt(0, 0));
  EXPECT_FALSE(s.SetShape(points.data(), 256));
  EXPECT_EQ(s.shapeCount, 0);
  EXPECT_TRUE(s.SetShape(points.data(), 255));
  std::uint8_t count = 0;
  EXPECT_NE(s.GetShape(&count), nullptr);
  EXPECT_EQ(count, 255);
}

TEST(RouteSegmentTest, EmptyAndSinglePointShapesHaveNoDistance) {
  RouteSegment empty;
  std::uint8_t edge = 9;
  bool past = true;
  EXPECT_EQ(empty.DistanceToPoint(Pt(5, 5), &edge, &past), RouteSegment::kNoDistance);
  EXPECT_EQ(empty.DistanceToPosition(RouteSegmentSample(5, 5, 0), &edge, &past), RouteSegment::kNoDistance);
  EXPECT_EQ(edge, 0);
  EXPECT_FALSE(past);

  // One point: the distance stays "none", scaled by the mean cosine of position and point.
  RouteSegment one;
  MapPoint p = Pt(0, 0);
  p.cosLat = 0.5;
  one.SetShape(&p, 1);
  EXPECT_EQ(one.DistanceToPoint(Pt(5, 5), &edge, &past), static_cast<int>(0x7FFFFFFF * 0.75));
}

// Edge 0 runs east from (0,0) to (100,0), edge 1 north to (100,100).
TEST(RouteSegmentTest, DistanceToPointChoosesTheNearestEdge) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  struct Case {
    MapPoint point;
    int distance;
    int edge;
    bool past;
  } cases[] = {
      {Pt(50, 20), 20, 0, true},     // abeam the first edge
      {Pt(0, 20), 20, 0, true},      // exactly abeam the first edge's start
      {Pt(-30, -40), 50, 0, false},  // behind the first point
      {Pt(130, 50), 30, 1, true},    // abeam the second edge
      {Pt(100, 140), 40, 1, true},   // beyond the last point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    std::uint8_t edge = 0;
    bool past = false;
    EXPECT_EQ(s->DistanceToPoint(c.point, &edge, &past), c.distance);
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(past, c.past);
  }
}

TEST(RouteSegmentTest, DegenerateEdgesAreNeverChosen) {
  auto s = MakeShape({Pt(0, 0), Pt(0, 0), Pt(100, 0)});
  std::uint8_t edge = 0;
  bool past = false;
  EXPECT_EQ(s->DistanceToPoint(Pt(50, 10), &edge, &past), 10);
  EXPECT_EQ(edge, 1);

  auto all = MakeShape({Pt(3, 3), Pt(3, 3), Pt(3, 3)});
  edge = 7;
  past = true;
  all->DistanceToPoint(Pt(50, 10), &edge, &past);
  EXPECT_EQ(edge, 0);
  EXPECT_FALSE(past);
}

TEST(RouteSegmentTest, EqualScoresKeepTheFirstEdge) {
  // The point lies at equal distance from both edges of a right angle.
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  std::uint8_t edge = 9;
  EXPECT_EQ(s->DistanceToPoint(Pt(80, 20), &edge, nullptr), 20);
  EXPECT_EQ(edge, 0);
}

TEST(RouteSegmentTest, DistanceToPositionWeighsTheHeading) {
  // A point 10 m from the east-going edge and 12 m from the north-going one: travelling north,
  // the heading penalty of the first edge (90 / 8 = 11) makes the second one win.
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  std::uint8_t edge = 0;
  bool past = false;
  EXPECT_EQ(s->DistanceToPosition(RouteSegmentSample(88, 10, 0), &edge, &past), 12);
  EXPECT_EQ(edge, 1);
  EXPECT_EQ(s->DistanceToPosition(RouteSegmentSample(88, 10, 90), &edge, &past), 10);
  EXPECT_EQ(edge, 0);
}

TEST(RouteSegmentTest, DistanceIsScaledByTheMeanCosine) {
  std::vector<MapPoint> points = {Pt(0, 0), Pt(1000, 0)};
  points[1].cosLat = 0.5;
  RouteSegment s;
  s.SetShape(points.data(), 2);
  EXPECT_EQ(s.DistanceToPoint(Pt(500, 100), nullptr, nullptr), 75);  // 100 x (1 + 0.5) / 2
}

TEST(RouteSegmentTest, DistanceToLineGivesTheUnitNormal) {
  double n[2];
  EXPECT_DOUBLE_EQ(RouteSegment::DistanceToLine(0, 0, 10, 0, 5, -7, n), 7.0);
  EXPECT_DOUBLE_EQ(n[0], 0.0);
  EXPECT_DOUBLE_EQ(n[1], 1.0);
  EXPECT_DOUBLE_EQ(RouteSegment::DistanceToLine(4, 4, 4, 4, 0, 0, n), 2147483647.0);
}

TEST(RouteSegmentTest, ProjectPositionGivesTheFootOrTheNearerEnd) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  struct Case {
    MapPoint position;
    int edge;
    MapPoint foot;
  } cases[] = {
      {Pt(40, 25), 0, Pt(40, 0)},
      {Pt(40, -25), 0, Pt(40, 0)},
      {Pt(130, 5), 0, Pt(100, 0)},    // beyond P1: P1 itself
      {Pt(-20, 3), 0, Pt(0, 0)},      // before P0
      {Pt(70, 60), 1, Pt(100, 60)},
      {Pt(70, 60), 2, Pt(70, 60)},    // no such edge: the position itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    MapPoint foot;
    s->ProjectPosition(&foot, c.position, c.edge);
    EXPECT_EQ(foot, c.foot);
  }
}

TEST(RouteSegmentTest, HeadingsOfEdges) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100), Pt(0, 100), Pt(0, 0)});
  struct Case {
    int edge;
    int heading;
  } cases[] = {{0, 90}, {1, 0}, {2, 270}, {3, 367}, {4, 180}, {5, 367}, {-1, 367}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    EXPECT_EQ(s->GetHeadingAt(c.edge), c.heading);
  }
  RouteSegment empty;
  EXPECT_EQ(empty.GetHeadingAt(0), 367);
}

TEST(RouteSegmentTest, LengthsAlongTheShape) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(100, 130)});
  EXPECT_EQ(s->GetLength(), 230);
  EXPECT_EQ(s->GetRemainingLength(Pt(40, 0), 0), 190);
  EXPECT_EQ(s->GetRemainingLength(Pt(100, 120), 2), 10);
  EXPECT_EQ(s->GetLengthBetween(Pt(40, 5), Pt(100, 70)), 130);
  EXPECT_EQ(s->GetLengthBetween(Pt(10, 0), Pt(60, 0)), 50);
  EXPECT_EQ(s->GetLengthFromStart(Pt(100, 50)), 150);
  EXPECT_EQ(s->GetEdgesAfter(0), 3);
  EXPECT_EQ(s->GetEdgesAfter(3), 0);

  RouteSegment empty;
  EXPECT_EQ(empty.GetRemainingLength(Pt(0, 0), 0), RouteSegment::kNoDistance);
  EXPECT_EQ(empty.GetLengthBetween(Pt(0, 0), Pt(1, 1)), 0);
}

TEST(RouteSegmentTest, LengthBetweenMeasuresLongEdgesFully) {
  // A straight edge of 50 km: its pieces lie beyond the 16-bit range of the integer root.
  auto s = MakeShape({Pt(0, 0), Pt(50000, 0)});
  EXPECT_EQ(s->GetLengthBetween(Pt(0, 0), Pt(40000, 0)), 40000);
  EXPECT_EQ(s->GetLengthBetween(Pt(1000, 0), Pt(2000, 0)), 1000);
}

TEST(RouteSegmentTest, CountEdgesWithin) {
  auto s = MakeShape({Pt(0, 0), Pt(30, 0), Pt(60, 0), Pt(90, 0)});
  EXPECT_EQ(s->CountEdgesWithin(0), 1);
  EXPECT_EQ(s->CountEdgesWithin(30), 2);   // 30 does not exceed 30
  EXPECT_EQ(s->CountEdgesWithin(59), 2);
  EXPECT_EQ(s->CountEdgesWithin(500), 3);  // never exceeded: all edges
}

TEST(RouteSegmentTest, PointAtFraction) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  MapPoint p;
  ASSERT_TRUE(s->PointAtFraction(&p, 0, 10));
  EXPECT_EQ(p, Pt(0, 0));
  ASSERT_TRUE(s->PointAtFraction(&p, 1, 4));
  EXPECT_EQ(p, Pt(50, 0));
  ASSERT_TRUE(s->PointAtFraction(&p, 3, 4));
  EXPECT_EQ(p, Pt(100, 50));
  ASSERT_TRUE(s->PointAtFraction(&p, 1, 1));
  EXPECT_EQ(p, Pt(100, 100));
  ASSERT_TRUE(s->PointAtFraction(&p, 5, 0));  // denominator 0 counts as 1: beyond the end
  EXPECT_EQ(p, Pt(100, 0));                   // the start of the last edge
  EXPECT_EQ(p.cosValid, 0);                   // a fresh point

  auto one = MakeShape({Pt(1, 1)});
  EXPECT_FALSE(one->PointAtFraction(&p, 1, 2));
}

TEST(RouteSegmentTest, PointAtFractionWithRoundedEdgesShortOfTheLength) {
  // Three edges of 40 cm (cosine 0.4): the length is 1 m, but every edge rounds to 0 m, so a = b
  // never reaches the target and the start of the last edge comes back.
  std::vector<MapPoint> points = {Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(3, 0)};
  for (MapPoint& p : points) p.cosLat = 0.4;
  RouteSegment s;
  s.SetShape(points.data(), 4);
  ASSERT_EQ(s.GetLength(), 1);
  MapPoint p;
  ASSERT_TRUE(s.PointAtFraction(&p, 1, 1));
  EXPECT_EQ(p, Pt(2, 0));
}

TEST(RouteSegmentTest, FindPointAhead) {
  auto s = MakeShape({Pt(0, 0), Pt(20, 0), Pt(40, 0), Pt(60, 0)});
  MapPoint p;
  ASSERT_TRUE(s->FindPointAhead(Pt(5, 0), 0, 20, &p));
  EXPECT_EQ(p, Pt(40, 0));  // 15 m to (20,0) does not exceed 20, 35 m to (40,0) does
  ASSERT_TRUE(s->FindPointAheadOfStart(30, &p));
  EXPECT_EQ(p, Pt(40, 0));
  EXPECT_FALSE(s->FindPointAhead(Pt(5, 0), 0, 56, &p));  // only 55 m remain
  // Exactly the remaining length: only on the last edge is the last point returned.
  EXPECT_FALSE(s->FindPointAhead(Pt(5, 0), 0, 55, &p));
  ASSERT_TRUE(s->FindPointAhead(Pt(45, 0), 2, 15, &p));
  EXPECT_EQ(p, Pt(60, 0));
  EXPECT_FALSE(s->FindPointAhead(Pt(60, 0), 3, 0, &p));  // no edge after the last point
}

TEST(RouteSegmentTest, LastPointAndSplitDistance) {
  auto s = MakeShape({Pt(0, 0), Pt(100, 0)});
  MapPoint p;
  ASSERT_TRUE(s->GetLastPoint(&p));
  EXPECT_EQ(p, Pt(100, 0));
  EXPECT_EQ(s->SplitAtPosition(Pt(50, 33)), 33);
  RouteSegment empty;
  EXPECT_FALSE(empty.GetLastPoint(&p));
}

}  // namespace

// The arithmetic of nearest-road matching: point-to-segment distances in 16-bit block units, the
// heading of a polyline segment, the direction class of an element, and the five-candidate table
// that chooses a link with the vehicle's heading.
#include <gtest/gtest.h>

#include <vector>

#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/NearestRoadCandidates.h"

namespace {

struct SegmentCase {
  const char* what;
  PolylinePoint a, b, p;
  int distance;
};

TEST(MapServerMatchingTest, SegmentDistance) {
  const SegmentCase cases[] = {
      {"foot inside the segment: perpendicular", {0, 0}, {100, 0}, {40, 30}, 30},
      {"foot inside, other side", {0, 0}, {100, 0}, {40, -30}, 30},
      {"on the segment", {0, 0}, {100, 0}, {60, 0}, 0},
      {"beyond B: distance to B", {0, 0}, {100, 0}, {130, 40}, 50},
      {"before A: distance to A", {0, 0}, {100, 0}, {-30, -40}, 50},
      {"diagonal segment", {0, 0}, {30, 40}, {40, -30}, 50},
      {"equal end points are too far", {5, 5}, {5, 5}, {5, 5}, MapDataServer::kTooFar},
      {"a segment longer than 16 bits allow", {0, 0}, {0x8000, 0}, {10, 10}, MapDataServer::kTooFar},
      {"a query too far from A", {0, 0}, {10, 0}, {0x7FFF, 0}, MapDataServer::kTooFar},
      {"a query too far from B (negative side)", {0, 0}, {10, 0}, {10 - 0x8000, 0}, MapDataServer::kTooFar},
      {"largest offsets still measured", {0, 0}, {1, 0}, {0x7FFE, 0}, 0x7FFD},
      {"perpendicular just below the limit", {0, 0}, {0x7FFF, 0}, {100, 0x7FFE}, 0x7FFE},
      {"perpendicular of 0x7FFF or more", {0, 0}, {1, -1}, {0x7FFE, 0x7FFE}, MapDataServer::kTooFar},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MapDataServer::SegmentDistance(c.a, c.b, c.p), c.distance);
  }
}

TEST(MapServerMatchingTest, PolylineDistanceTakesTheFirstNearestSegment) {
  //  (0,100)        (100,100)
  //     |  P=(50,50) is 50 from three segments; the first of them wins
  //  (0,0) ------- (100,0)
  const std::vector<PolylinePoint> points{{0, 100}, {0, 0}, {100, 0}, {100, 100}};
  std::uint32_t segment = 99;
  EXPECT_EQ(MapDataServer::PolylineDistance(points.data(), 4, {50, 50}, &segment), 50);
  EXPECT_EQ(segment, 0u);
  EXPECT_EQ(MapDataServer::PolylineDistance(points.data(), 4, {90, 30}, &segment), 10);
  EXPECT_EQ(segment, 2u);
  EXPECT_EQ(MapDataServer::PolylineDistance(points.data(), 1, {0, 0}, &segment), MapDataServer::kTooFar);
}

struct HeadingCase {
  PolylinePoint from, to;
  int heading;
};

TEST(MapServerMatchingTest, PolylineHeading) {
  const HeadingCase cases[] = {
      {{0, 0}, {0, 10}, 0},     {{0, 0}, {10, 0}, 90},  {{0, 0}, {0, -10}, 180}, {{0, 0}, {-10, 0}, 270},
      {{0, 0}, {10, 10}, 45},   {{0, 0}, {-10, 10}, 315}, {{5, 5}, {5, 5}, 367},
      // Almost north from the west side rounds to north, not to 360.
      {{0, 0}, {-1, 10000}, 0},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    const PolylinePoint points[] = {c.from, c.to};
    EXPECT_EQ(PolylineHeading(points, 2, 0), c.heading);
  }
  const PolylinePoint one[] = {{0, 0}};
  EXPECT_EQ(PolylineHeading(one, 1, 0), 367) << "no second point";
}

TEST(MapServerMatchingTest, DirectionClassFromTheSpeedBits) {
  EXPECT_EQ(DirectionClass(0), 0);
  EXPECT_EQ(DirectionClass(50 << 7), 1);
  EXPECT_EQ(DirectionClass(50), 2);
  EXPECT_EQ(DirectionClass((50 << 7) | 50), 3);
  EXPECT_EQ(DirectionClass(0x8000 | 0x4000), 0) << "the length bits do not count";
}

TEST(MapServerMatchingTest, CandidateTableKeepsTheFiveBest) {
  NearestRoadCandidates table;
  const PolylinePoint line[] = {{0, 0}, {10, 0}};
  for (int score : {10, 20, 30, 40}) {
    table.Insert(score, line, 2, static_cast<std::uint32_t>(score), 0, 3);
    EXPECT_EQ(table.GetThreshold(), NearestRoadCandidates::kEmptyScore) << "not full yet";
  }
  table.Insert(50, line, 2, 50, 0, 3);
  EXPECT_EQ(table.GetThreshold(), 50);
  table.Insert(5, line, 2, 5, 0, 3);
  ASSERT_EQ(table.GetCount(), 5u);
  const int expected[] = {5, 10, 20, 30, 40};
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(table.GetScore(i), expected[i]);
    EXPECT_EQ(table.GetLinkId(i), static_cast<std::uint32_t>(expected[i]));
  }
  EXPECT_EQ(table.GetThreshold(), 40);
  // An equal score goes before the candidate it equals.
  table.Insert(20, line, 2, 99, 0, 3);
  EXPECT_EQ(table.GetLinkId(2), 99u);
  EXPECT_EQ(table.GetLinkId(3), 20u);
}

struct ChoiceCase {
  const char* what;
  int heading;
  std::uint8_t directionClass;
  PolylinePoint from, to;  // the candidate's only segment
  bool reverse;
};

TEST(MapServerMatchingTest, ChoosingTurnsCandidatesAgainstTheHeading) {
  const ChoiceCase cases[] = {
      {"two-way road drawn westwards, heading east: turned (f = 0)", 90, 3, {10, 0}, {0, 0}, true},
      {"two-way road drawn eastwards, heading east", 90, 3, {0, 0}, {10, 0}, false},
      {"no speed given is two-way as well", 90, 0, {10, 0}, {0, 0}, true},
      {"two-way, 90 degrees off: kept", 0, 3, {0, 0}, {10, 0}, false},
      {"two-way, 89 degrees off: kept", 359, 3, {10, 0}, {0, 0}, false},
      {"two-way, 96 degrees off: turned", 0, 3, {0, 0}, {10, -1}, true},
      {"one-way along the drawing: never turned", 270, 1, {0, 0}, {10, 0}, false},
      {"one-way against the drawing: always turned", 90, 2, {0, 0}, {10, 0}, true},
      {"no heading: the first, turned only when one-way against", 367, 2, {0, 0}, {10, 0}, true},
      {"no heading, two-way", 367, 3, {10, 0}, {0, 0}, false},
      {"a heading beyond 360 counts modulo 360", 450, 3, {10, 0}, {0, 0}, true},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    NearestRoadCandidates table;
    const PolylinePoint line[] = {c.from, c.to};
    table.Insert(7, line, 2, 0x1234, 0, c.directionClass);
    NearestRoadCandidates::Choice choice;
    ASSERT_TRUE(table.Choose(c.heading, choice));
    EXPECT_EQ(choice.linkId, 0x1234u);
    EXPECT_EQ(choice.reverse, c.reverse);
  }
}

TEST(MapServerMatchingTest, ChoosingWeighsDistanceAgainstHeading) {
  // Two candidates: a nearer road across the heading and a farther one along it. Half the heading
  // difference in degrees is added to the distance.
  const PolylinePoint eastwards[] = {{0, 0}, {10, 0}};
  const PolylinePoint northwards[] = {{0, 0}, {0, 10}};
  NearestRoadCandidates table;
  table.Insert(10, northwards, 2, 1, 0, 1);  // heading 0, one-way: f = 90 with heading 90
  table.Insert(40, eastwards, 2, 2, 0, 1);   // heading 90: f = 0
  NearestRoadCandidates::Choice choice;
  ASSERT_TRUE(table.Choose(90, choice));
  EXPECT_EQ(choice.linkId, 2u) << "10 + 45 is worse than 40 + 0";
  ASSERT_TRUE(table.Choose(40, choice));
  EXPECT_EQ(choice.linkId, 1u) << "10 + 20 beats 40 + 25";
  ASSERT_TRUE(table.Choose(367, choice));
  EXPECT_EQ(choice.linkId, 1u) << "without heading the nearest";

  // Equal values keep the earlier candidate of the table, which for equal scores is the one
  // inserted last.
  NearestRoadCandidates tie;
  tie.Insert(10, eastwards, 2, 1, 0, 3);
  tie.Insert(10, eastwards, 2, 2, 0, 3);
  ASSERT_TRUE(tie.Choose(86, choice));
  EXPECT_EQ(choice.linkId, 2u);

  NearestRoadCandidates empty;
  EXPECT_FALSE(empty.Choose(90, choice));
}

// A polyline keeps up to 260 points: the heading comes from the nearest segment whatever its
// index, while the result record keeps the index in its one byte.
TEST(MapServerMatchingTest, ChoosingTakesTheHeadingOfASegmentBeyondTheFirst256) {
  // 257 segments eastwards, then northwards up to the 260 points the server keeps.
  std::vector<PolylinePoint> line;
  for (std::int32_t x = 0; x <= 257; ++x) line.push_back({x * 10, 0});
  for (std::int32_t y = 1; line.size() < MapDataServer::kMaxPolylinePoints; ++y) line.push_back({2570, y * 10});
  const std::uint32_t northSegment = 258;  // (2570,10) -> (2570,20)
  ASSERT_EQ(PolylineHeading(line.data(), static_cast<std::uint32_t>(line.size()), northSegment), 0);
  NearestRoadCandidates table;
  table.Insert(7, line.data(), static_cast<std::uint32_t>(line.size()), 0x1234, northSegment, 3);
  NearestRoadCandidates::Choice choice;
  // Heading south on a two-way road drawn northwards there: travel runs against the drawing. The
  // eastward segment 258 - 256 = 2 would be 90 degrees off and keep the drawing's direction.
  ASSERT_TRUE(table.Choose(180, choice));
  EXPECT_TRUE(choice.reverse);
  ASSERT_TRUE(table.Choose(0, choice));
  EXPECT_FALSE(choice.reverse);
  EXPECT_EQ(choice.segmentIndex, static_cast<std::uint8_t>(northSegment));
}

}  // namespace

// The route object on hand-built routes: remaining distance and time from any position, travel
// times and points ahead, arrival, truncation, the traffic test, the path ahead and the getters.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/PositionSample.h"
#include "routing/Route.h"
#include "routing/RouteListener.h"
#include "routing/RouteTrafficDetail.h"
#include "support/RouteFixture.h"

namespace {

constexpr std::uint32_t kLinkA = 0x00010001;
constexpr std::uint32_t kLinkB = 0x00010002;
constexpr std::uint32_t kLinkC = 0x00020003;

// A leg of 500 m due east along y = 0, target at x = 450:
//
//   0 ---A--- 100 ---B0--- 200 ---B1--- 300 ---B2--- 400 ---C--(T)-- 500
//
// Link B is loaded in three parts. Sections: [0] key 10, [1..3] key 11, [4] key 12.
class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    route.AddSegment(MakeSegment({kLinkA, {Pt(0, 0), Pt(100, 0)}, 10, 5, 0, 1, 0}));
    route.AddSegment(MakeSegment({kLinkB, {Pt(100, 0), Pt(200, 0)}, 8, 4, 0, 3, 0}));
    route.AddSegment(MakeSegment({kLinkB, {Pt(200, 0), Pt(300, 0)}, 8, 4, 1, 3, 0}));
    route.AddSegment(MakeSegment({kLinkB, {Pt(300, 0), Pt(400, 0)}, 8, 4, 2, 3, 0}));
    route.AddSegment(MakeSegment({kLinkC, {Pt(400, 0), Pt(500, 0)}, 2, 1, 0, 1, RouteSegmentFlags::kDestination}));
    AddSection(0, 0, 10, 49, RouteSection::kKmh);
    AddSection(1, 3, 11, 49, RouteSection::kKmh);
    AddSection(4, 4, 12, 44, RouteSection::kMph);
    route.SetTargetPoint(Pt(450, 0));
    route.destinationTest = 1;
  }

  void AddSection(int first, int last, int key, int country, int unit) {
    auto s = std::make_unique<RouteSection>(first, last);
    s->key = key;
    s->countryCode = static_cast<std::uint16_t>(country);
    s->speedUnit = unit;
    route.AddSection(std::move(s));
  }

  // Places the vehicle on segment `segment` at x (matched).
  void PlaceAt(int segment, int x, int section) {
    route.matched = 1;
    route.position.currentSegment = segment;
    route.position.shapeIndex = 0;
    route.position.currentSection = static_cast<std::int16_t>(section);
    route.position.matchedPoint = Pt(x, 0);
  }

  Route route{7, nullptr, nullptr};
};

TEST_F(RouteTest, NewRouteHasItsInitialValues) {
  Route r(3, nullptr, nullptr);
  EXPECT_EQ(r.jobNumber, 3);
  EXPECT_EQ(r.nameLimit, -1);
  EXPECT_EQ(r.position.stretchFirst, -1);
  EXPECT_EQ(r.position.stretchLast, -1);
  EXPECT_EQ(r.position.stretchDistance, -1);
  EXPECT_EQ(r.position.stretchLength, -1);
  EXPECT_EQ(r.position.followingDistance, -1);
  EXPECT_EQ(r.position.currentSegment, 0);
  EXPECT_EQ(r.GetSegmentCount(), 0);
  EXPECT_EQ(r.GetSegmentAt(0), nullptr);
  EXPECT_EQ(r.GetSectionAt(0), nullptr);
}

TEST_F(RouteTest, EmptyRouteAnswersNothing) {
  Route r(1, nullptr, nullptr);
  EXPECT_EQ(r.GetRemainingTime(), 0);
  EXPECT_EQ(r.GetRemainingDistance(Pt(0, 0)), 0);
  EXPECT_EQ(r.position.remainingValid, 0);
  EXPECT_EQ(r.GetDistanceToSegmentEnd(3), -1);
  std::vector<RouteSegment*> list;
  EXPECT_FALSE(r.CollectPathAhead(100, &list, nullptr, nullptr, nullptr, nullptr));
  MapPoint p;
  EXPECT_FALSE(r.GetPointAhead(0, 1, &p, nullptr));
  bool nearTarget = true;
  EXPECT_FALSE(r.IsDestinationReached(Pt(0, 0), &nearTarget));
  EXPECT_FALSE(nearTarget);
  EXPECT_EQ(r.GetCurrentHeading(), 367);
  EXPECT_EQ(r.GetSegmentSeconds(0), 0);
}

TEST_F(RouteTest, RemainingDistanceFromAnyPosition) {
  struct Case {
    int segment;
    int x;
    std::uint8_t destinationAhead;
    int metres;
  } cases[] = {
      // The parts of B are measured; C, loaded in one part, carries the rest (1 x 100 m).
      {0, 50, 0, 450},
      {1, 150, 0, 350},
      {2, 250, 0, 250},
      {3, 380, 0, 120},
      // On the destination segment: to the target point, not to the segment end.
      {4, 420, 0, 30},
      // With the destination ahead every segment is measured, the last one up to the target.
      {0, 50, 1, 400},
      {3, 380, 1, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " x " << c.x);
    PlaceAt(c.segment, c.x, 0);
    route.position.destinationAhead = c.destinationAhead;
    EXPECT_EQ(route.GetRemainingDistance(Pt(c.x, 0)), c.metres);
    EXPECT_EQ(route.position.remainingValid, 1);
  }
}

// A leg not yet reached: from its start point on the first segment (the whole link it starts on)
// to the target point, whatever the position it holds (the map's origin until the car is on it).
TEST_F(RouteTest, LegLengthRunsFromTheStartPointToTheTarget) {
  struct Case {
    const char* what;
    int startX;
    int withoutGeometry;  // a segment whose shape has not arrived (-1 none)
    int metres;
  } cases[] = {
      {"from the start of the first link", 0, -1, 450},
      {"from a start point inside the first link", 40, -1, 410},
      {"a segment without shape: the calculation's distance from its start", 0, 4, 400 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    route.SetReferencePoint(Pt(c.startX, 3));
    for (int i = 0; i < route.GetSegmentCount(); ++i) route.GetSegmentAt(i)->flags.SetFlag2000(i != c.withoutGeometry);
    EXPECT_EQ(route.GetLegLength(), c.metres);
  }
  // A leg of the destination segment alone.
  Route shortLeg(8, nullptr, nullptr);
  shortLeg.AddSegment(MakeSegment({kLinkC, {Pt(400, 0), Pt(500, 0)}, 2, 1, 0, 1, RouteSegmentFlags::kDestination}));
  shortLeg.SetTargetPoint(Pt(450, 0));
  shortLeg.SetReferencePoint(Pt(420, 0));
  EXPECT_EQ(shortLeg.GetLegLength(), 30);
}

TEST_F(RouteTest, RemainingDistanceNeedsGeometry) {
  PlaceAt(1, 150, 1);
  route.GetSegmentAt(1)->flags.SetFlag2000(false);
  EXPECT_EQ(route.GetRemainingDistance(Pt(150, 0)), 0);
  EXPECT_EQ(route.position.remainingValid, 0);
  route.position.currentSegment = 9;
  EXPECT_EQ(route.GetRemainingDistance(Pt(150, 0)), 0);
}

TEST_F(RouteTest, RemainingTime) {
  EXPECT_EQ(route.GetRemainingTime(), 10);  // not matched: the first segment's time
  struct Case {
    int segment;
    int x;
    int minutes;
  } cases[] = {
      {0, 50, 9},    // 8 + 50 x (10 - 8) / 100
      {1, 100, 8},   // the whole of B still ahead: 2 + 300 x 6 / 300
      {2, 250, 5},   // 2 + 150 x 6 / 300: interpolated over the whole link
      {3, 350, 3},   // the last part of B: 2 + 50 x 6 / 300
      {4, 450, 1},   // 0 + 50 x 2 / 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " x " << c.x);
    PlaceAt(c.segment, c.x, 0);
    EXPECT_EQ(route.GetRemainingTime(), c.minutes);
  }
}

TEST_F(RouteTest, SegmentSeconds) {
  EXPECT_EQ(route.GetSegmentSeconds(0), 120);
  EXPECT_EQ(route.GetSegmentSeconds(1), 0);  // parts of one link carry the same time
  EXPECT_EQ(route.GetSegmentSeconds(3), 360);
  EXPECT_EQ(route.GetSegmentSeconds(4), 120);
  EXPECT_EQ(route.GetSegmentSeconds(5), 0);
  EXPECT_EQ(route.GetSegmentSeconds(-1), 0);
}

TEST_F(RouteTest, DistanceToSegmentEnd) {
  EXPECT_EQ(route.GetDistanceToSegmentEnd(2), -1);  // never matched
  PlaceAt(0, 50, 0);
  EXPECT_EQ(route.GetDistanceToSegmentEnd(0), 50);
  EXPECT_EQ(route.GetDistanceToSegmentEnd(2), 250);
  PlaceAt(4, 420, 2);
  EXPECT_EQ(route.GetDistanceToSegmentEnd(4), 30);  // the destination segment: to the target
}

TEST_F(RouteTest, PointAfterSeconds) {
  PlaceAt(0, 50, 0);
  // Segment 0 takes 120 s; the rest of it (50 of 100 m) takes 60 s.
  EXPECT_EQ(route.GetPointAfterSeconds(0), Pt(0, 0));    // its first shape point
  EXPECT_EQ(route.GetPointAfterSeconds(30), Pt(25, 0));  // a fraction measured from its start
  EXPECT_EQ(route.GetPointAfterSeconds(60), Pt(300, 0)); // B0 and B1 take no time, B2 360 s
  EXPECT_EQ(route.GetPointAfterSeconds(240), Pt(350, 0));
  EXPECT_EQ(route.GetPointAfterSeconds(10000), Pt(450, 0));  // past the end: the target
}

TEST_F(RouteTest, PointAhead) {
  PlaceAt(0, 50, 0);
  struct Case {
    int offset;
    int steps;
    bool ok;
    MapPoint point;
    int metres;
  } cases[] = {
      {0, 1, true, Pt(200, 0), 100},  // offset 0 counts as 1: B0's last point
      {1, 2, true, Pt(200, 0), 100},  // the move to B1's first point is a step
      {1, 3, true, Pt(300, 0), 200},
      {3, 1, true, Pt(400, 0), 100},
      {4, 1, true, Pt(500, 0), 100},
      {4, 2, false, Pt(450, 0), 100},  // the route ends first
      {5, 1, false, Pt(450, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " steps " << c.steps);
    MapPoint p;
    int metres = -1;
    EXPECT_EQ(route.GetPointAhead(c.offset, c.steps, &p, &metres), c.ok);
    EXPECT_EQ(p, c.point);
    EXPECT_EQ(metres, c.metres);
  }
  // Junction-interior segments are skipped.
  route.GetSegmentAt(2)->flags.SetFlag200(true);
  MapPoint p;
  int metres = 0;
  ASSERT_TRUE(route.GetPointAhead(1, 2, &p, &metres));
  EXPECT_EQ(p, Pt(300, 0));
  EXPECT_EQ(metres, 200);
  // A segment without geometry ends the walk.
  route.GetSegmentAt(3)->flags.SetFlag2000(false);
  EXPECT_FALSE(route.GetPointAhead(1, 2, &p, &metres));
  EXPECT_EQ(p, Pt(450, 0));
}

TEST_F(RouteTest, ShapePointsProjectionAndHeadings) {
  auto bend = MakeShape({Pt(0, 0), Pt(100, 0), Pt(100, 100)});
  Route r(1, nullptr, nullptr);
  r.AddSegment(std::move(bend));
  r.SetTargetPoint(Pt(100, 100));
  r.position.shapeIndex = 5;
  EXPECT_EQ(r.GetNextShapePoint(), Pt(100, 100));  // the index is limited to count - 2
  EXPECT_EQ(r.position.shapeIndex, 1);
  EXPECT_EQ(r.ProjectOnCurrentSegment(Pt(40, -8)), Pt(40, 0));
  EXPECT_EQ(r.position.shapeIndex, 0);
  EXPECT_EQ(r.GetCurrentHeading(), 90);
  EXPECT_EQ(r.ProjectOnCurrentSegment(Pt(108, 70)), Pt(100, 70));
  EXPECT_EQ(r.position.shapeIndex, 1);
  EXPECT_EQ(r.GetCurrentHeading(), 0);
  r.GetSegmentAt(0)->flags.SetFlag2000(false);
  EXPECT_EQ(r.GetCurrentHeading(), 367);
  EXPECT_EQ(r.ProjectOnCurrentSegment(Pt(108, 70)), Pt(108, 70));
  EXPECT_EQ(r.GetNextShapePoint(), Pt(100, 100));  // the target point without geometry
}

TEST_F(RouteTest, BearingAndDistanceToTarget) {
  PositionSample s;
  s.mapPosition = Pt(450, -100);
  s.heading = 0;
  EXPECT_EQ(route.GetBearingToTarget(s), 0);
  s.heading = 90;
  EXPECT_EQ(route.GetBearingToTarget(s), 270);
  s.mapPosition = Pt(550, 0);
  s.heading = 0;
  EXPECT_EQ(route.GetBearingToTarget(s), 270);
  EXPECT_EQ(route.GetDistanceTo(Pt(450, 30)), 30);
  EXPECT_EQ(route.GetDistanceTo(Pt(480, 40)), 50);
}

TEST_F(RouteTest, ArrivalWithinFortyMetres) {
  struct Case {
    int segment;
    int x;
    bool reached;
    bool nearTarget;
  } cases[] = {
      {4, 411, true, true},    // 39 m on the destination segment
      {4, 410, false, true},   // 40 m
      {4, 489, true, true},    // beyond the target
      {3, 411, false, false},  // 39 m, but not on the destination segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " x " << c.x);
    PlaceAt(c.segment, c.x, 0);
    bool nearTarget = false;
    EXPECT_EQ(route.IsDestinationReached(Pt(c.x, 0), &nearTarget), c.reached);
    EXPECT_EQ(nearTarget, c.nearTarget);
  }
  // Not armed: the destination segment still counts, but near stays false.
  route.destinationTest = 0;
  PlaceAt(4, 411, 2);
  bool nearTarget = true;
  EXPECT_TRUE(route.IsDestinationReached(Pt(411, 0), &nearTarget));
  EXPECT_FALSE(nearTarget);
}

// A house 60 m back from its road: the car on the road never comes within 40 m of the house
// itself, so the end of the route on the road (x = 450) counts.
TEST_F(RouteTest, ADestinationBackFromTheRoadIsReachedAtTheRoutesEndOnTheRoad) {
  route.SetTargetPoint(Pt(450, 60));
  struct Case {
    int segment;
    int x;
    bool reached;
  } cases[] = {
      {4, 420, true},   // 30 m before the foot, 67 m from the house
      {4, 411, true},   // 39 m
      {4, 410, false},  // 40 m
      {4, 489, true},   // beyond the foot
      {3, 411, false},  // 39 m from the foot, but not on the destination segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " x " << c.x);
    PlaceAt(c.segment, c.x, 0);
    bool nearTarget = false;
    EXPECT_EQ(route.IsDestinationReached(Pt(c.x, 0), &nearTarget), c.reached);
  }
}

TEST(RouteArrivalTest, ThreeSegmentsThroughAJunction) {
  // approach, junction interior (0x200), destination segment.
  Route r(1, nullptr, nullptr);
  r.AddSegment(MakeSegment({1, {Pt(0, 0), Pt(100, 0)}}));
  r.AddSegment(MakeSegment({2, {Pt(100, 0), Pt(110, 0)}, 0, 0, 0, 1, RouteSegmentFlags::kJunctionInterior}));
  r.AddSegment(MakeSegment({3, {Pt(110, 0), Pt(200, 0)}, 0, 0, 0, 1, RouteSegmentFlags::kDestination}));
  r.SetTargetPoint(Pt(130, 0));
  r.destinationTest = 1;
  r.position.currentSegment = 1;
  bool nearTarget = false;
  EXPECT_TRUE(r.IsDestinationReached(Pt(105, 0), &nearTarget));
  EXPECT_TRUE(nearTarget);
  r.position.currentSegment = 0;
  EXPECT_FALSE(r.IsDestinationReached(Pt(100, 0), &nearTarget));
  EXPECT_FALSE(nearTarget);
}

// A route that ends with short links (across a crossing to a destination on one of its nodes): a
// car standing at the destination may stay matched on the segment before them. It has arrived
// there when the links after it are together shorter than the arrival distance, hold no turn, and
// it is within that distance of the target; a last stretch of 40 m or more, or a short street
// turned into at the end, must still be driven onto.
TEST(RouteArrivalTest, ShortLinksAtTheEndNeedNotBeReached) {
  struct Case {
    const char* what;
    std::vector<int> ends;  // x where each segment after the approach (0..100) ends
    int target;
    int segment;
    int x;
    bool armed;
    bool reached;
    std::vector<int> turns = {};  // segments whose manoeuvre (a turn at their end) guidance wrote
    bool analysed = true;         // guidance has written the manoeuvres of every segment
  } cases[] = {
      {"a 7 m last link, target on its first node, 39 m", {107}, 100, 0, 61, true, true},
      {"a 7 m last link, target on its first node, 3 m short", {107}, 100, 0, 97, true, true},
      {"a 7 m last link, target on its first node, 40 m", {107}, 100, 0, 60, true, false},
      {"a 7 m last link, the test not armed (near stays false)", {107}, 100, 0, 97, false, true},
      {"a 1 m last link, target inside it", {101}, 100, 0, 99, true, true},
      {"two links of 20 m and 19 m", {120, 139}, 120, 0, 95, true, true},
      {"two links of 20 m and 19 m, on the first of them", {120, 139}, 120, 1, 110, true, true},
      {"a 40 m last link", {140}, 100, 0, 97, true, false},
      {"links of 20 m and 20 m", {120, 140}, 120, 0, 97, true, false},
      {"a turn into a 30 m street, 15 m before the turn", {130}, 115, 0, 85, true, false, {0}},
      {"a turn into a 16 m street, 2 m before the turn", {116}, 108, 0, 98, true, false, {0}},
      {"two short turns, before the first", {115, 135}, 125, 0, 95, true, false, {0, 1}},
      {"two short turns, between them", {115, 135}, 125, 1, 110, true, false, {0, 1}},
      {"a turn, then two short links straight on, past the turn", {120, 139}, 120, 1, 110, true, true, {0}},
      {"short links whose manoeuvres are not written yet", {107}, 100, 0, 97, true, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Route r(1, nullptr, nullptr);
    const std::uint32_t analysed = c.analysed ? RouteSegmentFlags::kManoeuvreAnalysed : 0;
    r.AddSegment(MakeSegment({1, {Pt(0, 0), Pt(100, 0)}, 0, 0, 0, 1, analysed}));
    int start = 100;
    for (std::size_t k = 0; k < c.ends.size(); ++k) {
      const std::uint32_t flags = k + 1 == c.ends.size() ? RouteSegmentFlags::kDestination : analysed;
      const auto link = static_cast<std::uint32_t>(2 + k);
      r.AddSegment(MakeSegment({link, {Pt(start, 0), Pt(c.ends[k], 0)}, 0, 0, 0, 1, flags}));
      start = c.ends[k];
    }
    for (int k : c.turns) r.GetSegmentAt(k)->manoeuvre.isSet = 1;
    r.SetTargetPoint(Pt(c.target, 0));
    r.destinationTest = c.armed ? 1 : 0;
    r.position.currentSegment = c.segment;
    r.position.matchedPoint = Pt(c.x, 0);
    bool nearTarget = !c.reached;
    EXPECT_EQ(r.IsDestinationReached(Pt(c.x, 0), &nearTarget), c.reached);
    // Near tells an armed test only, as on the destination segment.
    EXPECT_EQ(nearTarget, c.reached && c.armed);
  }
}

TEST_F(RouteTest, TruncateInsideASectionShortensIt) {
  route.TruncateAfter(2);
  ASSERT_EQ(route.GetSegmentCount(), 3);
  ASSERT_EQ(route.GetSectionCount(), 2);
  EXPECT_EQ(route.GetSectionAt(1)->firstSegment, 1);
  EXPECT_EQ(route.GetSectionAt(1)->lastSegment, 2);
}

TEST_F(RouteTest, TruncateAtTheEndOfASectionDropsTheFollowingOnly) {
  route.TruncateAfter(3);
  ASSERT_EQ(route.GetSegmentCount(), 4);
  ASSERT_EQ(route.GetSectionCount(), 2);
  EXPECT_EQ(route.GetSectionAt(1)->lastSegment, 3);
}

TEST_F(RouteTest, TruncateEdges) {
  route.TruncateAfter(4);  // nothing after the last segment
  EXPECT_EQ(route.GetSegmentCount(), 5);
  EXPECT_EQ(route.GetSectionCount(), 3);
  route.TruncateAfter(0);
  EXPECT_EQ(route.GetSegmentCount(), 1);
  EXPECT_EQ(route.GetSectionCount(), 1);
  route.TruncateAfter(-1);
  EXPECT_EQ(route.GetSegmentCount(), 0);
  EXPECT_EQ(route.GetSectionCount(), 0);
}

TEST_F(RouteTest, NameLimitKeepsTheLargerValue) {
  route.SetNameLimit(4);
  route.SetNameLimit(2);
  EXPECT_EQ(route.nameLimit, 4);
}

// A message's detail record as the traffic model would hand it over.
class FakeTrafficDetail : public RouteTrafficDetail {
 public:
  bool HasLocationKey(std::int32_t key) const override { return keys.count(key) != 0; }
  bool HasLink(std::uint32_t link) const override { return links.count(link) != 0; }
  void ClearAffectedLinks() override { affected.clear(); }
  void AddAffectedLink(std::uint32_t link, std::int32_t metres) override { affected.emplace_back(link, metres); }
  int GetAffectedLinkCount() const override { return static_cast<int>(affected.size()); }
  std::uint32_t GetAffectedLinkAt(int i) const override { return affected[static_cast<std::size_t>(i)].first; }
  void SetFirstAffectedSegment(std::int32_t index) override { firstSegment = index; }
  bool IsOnRoute() const override { return onRoute; }
  void SetOnRoute() override { onRoute = true; }
  void SetRouteDistances(std::int32_t farthest, std::int32_t nearest) override {
    distances = {farthest, nearest};
  }

  std::set<std::int32_t> keys;
  std::set<std::uint32_t> links;
  std::vector<std::pair<std::uint32_t, std::int32_t>> affected;
  std::int32_t firstSegment = -1;
  bool onRoute = false;
  std::pair<std::int32_t, std::int32_t> distances{-1, -1};
};

TEST_F(RouteTest, TrafficOnTheRouteAhead) {
  PlaceAt(0, 50, 0);
  FakeTrafficDetail detail;
  detail.keys = {11, 12};
  detail.links = {kLinkB, kLinkC};
  EXPECT_TRUE(route.CheckTrafficOnRoute(&detail, 0));
  EXPECT_TRUE(detail.onRoute);
  const std::vector<std::pair<std::uint32_t, std::int32_t>> expected = {
      {kLinkB, 100}, {kLinkB, 100}, {kLinkB, 100}, {kLinkC, 100}};
  EXPECT_EQ(detail.affected, expected);
  EXPECT_EQ(detail.firstSegment, 4);  // the smallest remaining distance
  EXPECT_EQ(detail.distances, std::make_pair(400, 100));

  // Already flagged: false, distances unchanged.
  detail.distances = {1, 2};
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 0));
  EXPECT_EQ(detail.distances, std::make_pair(1, 2));

  // Mode 1: the affected links must follow the route link by link.
  detail.onRoute = false;
  EXPECT_TRUE(route.CheckTrafficOnRoute(&detail, 1));
  detail.onRoute = false;
  detail.affected = {{kLinkB, 100}, {kLinkC, 100}};  // B's parts missing: no match
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 1));
  detail.onRoute = false;
  detail.affected = {{kLinkB, 100}, {kLinkB, 100}, {kLinkB, 100}, {kLinkC, 100}, {kLinkA, 1}};  // runs past the end
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 1));
}

TEST_F(RouteTest, TrafficOutsideTheSectionsOrBehindIsNotOnTheRoute) {
  FakeTrafficDetail detail;
  detail.keys = {10};  // only the first section's key
  detail.links = {kLinkB};
  PlaceAt(0, 50, 0);
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 0));
  EXPECT_FALSE(detail.onRoute);

  detail.keys = {11};
  PlaceAt(4, 420, 2);  // B lies behind
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 0));
  EXPECT_FALSE(route.CheckTrafficOnRoute(nullptr, 0));

  // A section that names a segment beyond the route ends the test.
  PlaceAt(0, 50, 0);
  route.GetSectionAt(1)->lastSegment = 9;
  detail.links = {0xDEAD};
  EXPECT_FALSE(route.CheckTrafficOnRoute(&detail, 0));
}

TEST_F(RouteTest, PathAhead) {
  PlaceAt(0, 50, 0);
  std::vector<RouteSegment*> list;
  MapPoint start;
  MapPoint look;
  MapPoint end;
  int metres = 0;
  ASSERT_TRUE(route.CollectPathAhead(200, &list, &start, &look, &end, &metres));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], route.GetSegmentAt(0));
  EXPECT_EQ(list[2], route.GetSegmentAt(2));
  EXPECT_EQ(start, Pt(50, 0));
  EXPECT_EQ(metres, 250);
  EXPECT_EQ(end, Pt(300, 0));
  EXPECT_EQ(look, Pt(200, 0));  // the first point more than 30 m into B0

  // Up to the destination: the end is the target point.
  ASSERT_TRUE(route.CollectPathAhead(5000, &list, &start, &look, &end, &metres));
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(metres, 400);
  EXPECT_EQ(end, Pt(450, 0));

  // On the destination segment.
  PlaceAt(4, 405, 2);
  ASSERT_TRUE(route.CollectPathAhead(5000, &list, &start, &look, &end, &metres));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(metres, 45);
  EXPECT_EQ(end, Pt(450, 0));
  EXPECT_EQ(look, Pt(500, 0));  // more than 30 m: the shape point beyond 30 m
}

TEST_F(RouteTest, CurrentSegmentGetters) {
  PlaceAt(4, 420, 2);
  RouteSegment* c = route.GetSegmentAt(4);
  int limit = 0;
  int unit = 0;
  EXPECT_TRUE(route.GetCurrentSpeedLimit(&limit, &unit));
  EXPECT_EQ(limit, 251);  // never set
  EXPECT_EQ(unit, RouteSection::kMph);
  c->speedLimit = 255;
  EXPECT_FALSE(route.GetCurrentSpeedLimit(&limit, &unit));
  c->speedLimit = 50;
  route.position.currentSection = 7;
  EXPECT_FALSE(route.GetCurrentSpeedLimit(&limit, &unit));
  EXPECT_EQ(limit, 50);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(route.GetCurrentCountryCode(), 0);
  route.position.currentSection = 2;
  EXPECT_EQ(route.GetCurrentCountryCode(), 44);

  c->nameData.SetClass(4);
  EXPECT_EQ(route.GetCurrentSegmentKind(), 4);
  c->flags.Set(RouteSegmentFlags::kGuidance400 | RouteSegmentFlags::kWideTolerance, true);
  EXPECT_TRUE(route.IsCurrentSegmentFlag400());
  EXPECT_TRUE(route.IsCurrentSegmentFlag1000());
  EXPECT_FALSE(route.IsCurrentSegmentFlag20());
  EXPECT_FALSE(route.IsOnLastSegment());
  route.endFlag = 1;
  EXPECT_TRUE(route.IsOnLastSegment());

  // Out of range.
  route.GetSegmentAt(0)->flags.SetFlag80000(true);
  route.position.currentSegment = 9;
  EXPECT_EQ(route.GetCurrentSegmentKind(), 7);
  EXPECT_TRUE(route.IsCurrentSegmentFlag20());
  EXPECT_FALSE(route.IsCurrentSegmentFlag400());
  EXPECT_TRUE(route.IsCurrentSegmentFlag80000());  // read from segment 0
  EXPECT_FALSE(route.IsOnLastSegment());
}

// Loads names on request, as the route leg does.
class NameLoader : public RouteListener {
 public:
  int RequestRecalculation(Route*, RerouteResultListener*) override { return kNotPossible; }
  void LoadSegmentNames(Route* route, int index, std::uint32_t linkId) override {
    ++requests;
    lastLink = linkId;
    if (!available) return;
    RouteSegment* s = route->GetSegmentAt(index);
    s->nameData.Set("To the harbour", 2, 1, 0, 0);
    s->nameData.SetOwnName("Harbour Road");
    s->nameData.AddName("Harbour Road", 1, "", 0);
    s->flags.SetFlag8000(true);
  }
  void OnLegFinished(Route*) override {}
  void ContinueAhead(Route*) override {}
  void OnManoeuvrePassed(Route*) override {}
  void OnPositionAdvanced(Route*) override {}

  bool available = true;
  int requests = 0;
  std::uint32_t lastLink = 0;
};

TEST(RouteNamesTest, NamesAreLoadedOnDemand) {
  NameLoader loader;
  Route r(1, &loader, nullptr);
  r.AddSegment(MakeSegment({kLinkA, {Pt(0, 0), Pt(10, 0)}}));
  char buffer[32];
  EXPECT_FALSE(r.GetCurrentStreetName(buffer, sizeof buffer));  // names not loaded yet

  loader.available = false;
  EXPECT_EQ(r.GetNamedSegment(0), nullptr);
  EXPECT_EQ(r.GetCurrentNameRecord(), nullptr);
  EXPECT_EQ(loader.requests, 2);
  EXPECT_EQ(loader.lastLink, kLinkA);
  EXPECT_EQ(r.GetNamedSegment(5), nullptr);
  EXPECT_EQ(loader.requests, 2);

  loader.available = true;
  const std::vector<GuidanceTextItem>* signs = r.GetCurrentNameRecord();
  ASSERT_NE(signs, nullptr);
  EXPECT_EQ(signs->front().text, "To the harbour");
  ASSERT_NE(r.GetCurrentSegmentData(), nullptr);
  EXPECT_EQ(r.GetCurrentSegmentData()->size(), 1u);
  EXPECT_EQ(loader.requests, 3);  // loaded once, then kept

  ASSERT_TRUE(r.GetCurrentStreetName(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "Harbour Road");
  ASSERT_TRUE(r.GetCurrentStreetName(buffer, 5));
  EXPECT_STREQ(buffer, "Harb");
  r.GetSegmentAt(0)->nameData.SetOwnName(nullptr);
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(r.GetCurrentStreetName(buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[31], '\0');
}

}  // namespace

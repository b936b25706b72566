// Placing position samples on hand-built routes. Map units are ground metres here (every point
// carries a cosine of 1): x grows eastwards, y northwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/PositionSample.h"
#include "routing/MatchCandidateList.h"
#include "routing/Route.h"
#include "routing/RouteSection.h"
#include "routing/RouteSegment.h"
#include "support/RouteFixture.h"

namespace {

PositionSample Sample(int x, int y, int heading) {
  PositionSample s;
  s.mapPosition = Pt(x, y);
  s.heading = static_cast<std::int16_t>(heading);
  s.headingValid = heading >= 0 ? 1 : 0;
  s.fixValid = 1;
  return s;
}

// A route of straight segments given by their shapes, with one section per group of segments.
class MatchRoute {
 public:
  MatchRoute() : route(1, nullptr, nullptr) {}

  RouteSegment& Add(std::initializer_list<MapPoint> points, int roadClass = 2, std::uint32_t flags = 0) {
    auto s = MakeShape(points);
    s->nameData.SetClass(roadClass);
    s->flags.word |= flags;
    route.AddSegment(std::move(s));
    return *route.GetSegmentAt(route.GetSegmentCount() - 1);
  }
  // A section over segments first..last whose rectangle holds their shapes.
  void Section(int first, int last) {
    auto section = std::make_unique<RouteSection>(first, last);
    int left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (int i = first; i <= last; ++i) {
      const RouteSegment* s = route.GetSegmentAt(i);
      for (int k = 0; k < s->GetShapeCount(); ++k) {
        const MapPoint& p = s->ShapeAt(k);
        left = any ? std::min(left, p.x) : p.x;
        right = any ? std::max(right, p.x) : p.x;
        bottom = any ? std::min(bottom, p.y) : p.y;
        top = any ? std::max(top, p.y) : p.y;
        any = true;
      }
    }
    section->bounds = IntRect(left, top, right, bottom);
    route.AddSection(std::move(section));
  }

  Route route;
};

// --- The candidate list ---

TEST(PositionMatchTest, CandidateListKeepsTheNearestThreeInOrder) {
  MatchRoute r;
  RouteSegment& a = r.Add({Pt(0, 0), Pt(0, 100)});
  MatchCandidateList list(3);
  EXPECT_EQ(list.GetWorst(), MatchCandidateList::kEmpty);
  EXPECT_FALSE(list.Offer(300, &a, 0, 0, 0));  // too far to be on the route
  EXPECT_TRUE(list.Offer(299, &a, 1, 0, 0));
  EXPECT_TRUE(list.Offer(50, &a, 2, 0, 0));
  EXPECT_EQ(list.GetWorst(), MatchCandidateList::kEmpty);  // not full yet
  EXPECT_TRUE(list.Offer(50, &a, 3, 0, 0));                // an equal distance ranks first
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.At(0).segmentIndex, 3) << list.At(0);
  EXPECT_EQ(list.At(1).segmentIndex, 2) << list.At(1);
  EXPECT_EQ(list.At(2).segmentIndex, 1) << list.At(2);
  EXPECT_EQ(list.GetWorst(), 299);
  EXPECT_TRUE(list.Offer(60, &a, 4, 0, 1));  // pushes the farthest out
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.At(2).segmentIndex, 4) << list.At(2);
  EXPECT_EQ(list.At(2).sectionIndex, 1);
  EXPECT_EQ(list.GetWorst(), 60);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetWorst(), MatchCandidateList::kEmpty);
  EXPECT_FALSE(list.SelectBest(0, nullptr, nullptr, nullptr, nullptr));
}

TEST(PositionMatchTest, CandidateChoiceWeighsTheHeading) {
  MatchRoute r;
  RouteSegment& north = r.Add({Pt(0, 0), Pt(0, 100)});
  RouteSegment& east = r.Add({Pt(0, 0), Pt(100, 0)});
  struct Case {
    const char* what;
    int northDistance, eastDistance;
    int heading;
    int expectSegment;
  } cases[] = {
      {"8 m at 90 degrees (17) against 12 m straight on (12)", 8, 12, 90, 1},
      {"the same heading penalty: the nearer wins", 8, 12, 45, 0},
      {"equal scores: the earlier entry", 12, 12, 45, 1},  // 12 is offered later: first in the list
      {"a heading of 0 favours north", 12, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchCandidateList list(3);
    list.Offer(c.northDistance, &north, 0, 0, 0);
    list.Offer(c.eastDistance, &east, 1, 0, 0);
    std::int32_t segment = -1;
    std::int32_t distance = -1;
    std::uint8_t edge = 9;
    std::int16_t section = -1;
    ASSERT_TRUE(list.SelectBest(c.heading, &segment, &edge, &distance, &section));
    EXPECT_EQ(segment, c.expectSegment);
    EXPECT_EQ(distance, c.expectSegment == 0 ? c.northDistance : c.eastDistance);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(section, 0);
  }
}

// --- The full match ---

//  y=20   C <-------------- (100,20)     the way back, 20 m north of the way out
//                               | B
//  y=0    A (0,0) ----------> (100,0)
TEST(PositionMatchTest, FullMatchChoosesTheCarriagewayByHeading) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});
  r.Add({Pt(100, 0), Pt(100, 20)});
  r.Add({Pt(100, 20), Pt(0, 20)});
  r.Section(0, 2);
  struct Case {
    const char* what;
    int x, y, heading;
    int segment;
    MapPoint foot;
  } cases[] = {
      {"driving east near the way back", 50, 12, 90, 0, Pt(50, 0)},
      {"driving west", 50, 12, 270, 2, Pt(50, 20)},
      {"on the way out", 30, 1, 90, 0, Pt(30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapPoint matched;
    int distance = -1;
    ASSERT_TRUE(r.route.MatchPosition(Sample(c.x, c.y, c.heading), &matched, &distance));
    EXPECT_EQ(r.route.position.currentSegment, c.segment);
    EXPECT_EQ(r.route.position.currentSection, 0);
    EXPECT_EQ(r.route.position.candidateUsed, 1);
    EXPECT_EQ(matched, c.foot) << matched;
    // The distance reported is the nearest segment's, whichever candidate was chosen.
    EXPECT_EQ(distance, std::min(c.y, 20 - c.y));
    EXPECT_EQ(r.route.matched, 1);
  }
}

//  (0,0) ------ 1000 m east ------ (1000,0)
//                                      |  1000 m north
//                                  (1000,1000)
TEST(PositionMatchTest, FullMatchReachesThreeHundredMetres) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(1000, 0)});
  r.Add({Pt(1000, 0), Pt(1000, 1000)});
  r.Section(0, 1);
  MapPoint matched;
  int distance = -1;
  EXPECT_TRUE(r.route.MatchPosition(Sample(500, 299, 90), &matched, &distance));
  EXPECT_EQ(distance, 299);
  EXPECT_EQ(matched, Pt(500, 0)) << matched;

  r.route.position.currentSegment = 1;
  r.route.position.shapeIndex = 3;
  r.route.position.currentSection = 1;
  EXPECT_FALSE(r.route.MatchPosition(Sample(500, 300, 90), &matched, &distance));
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(matched, Pt(500, 300)) << matched;
  // Placed nowhere, the car stays where it was on the route, not at the route's beginning.
  EXPECT_EQ(r.route.position.currentSegment, 1);
  EXPECT_EQ(r.route.position.shapeIndex, 3);
  EXPECT_EQ(r.route.position.currentSection, 1);
  EXPECT_EQ(r.route.position.candidateUsed, 0);
}

// Sections far from the position are left out; the second pass looks within the best distance.
TEST(PositionMatchTest, FullMatchSearchesOnlyNearSections) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});
  r.Section(0, 0);
  r.Add({Pt(5000, 0), Pt(5100, 0)});
  r.Section(1, 1);
  MapPoint matched;
  int distance = -1;
  ASSERT_TRUE(r.route.MatchPosition(Sample(5050, 30, 90), &matched, &distance));
  EXPECT_EQ(r.route.position.currentSegment, 1);
  EXPECT_EQ(r.route.position.currentSection, 1);
  EXPECT_EQ(r.route.GetSectionAt(0)->searched, 0);
  EXPECT_EQ(r.route.GetSectionAt(1)->searched, 1);
}

// A position far from every section rectangle (here the rectangle is stale) is searched for in the
// sections whose centres are nearest, and taken only when it lies on a segment.
TEST(PositionMatchTest, FullMatchFallsBackToTheNearestSectionCentres) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(1000, 0)});
  r.Add({Pt(1000, 0), Pt(2000, 0)});
  r.route.AddSection(std::make_unique<RouteSection>(0, 1));
  r.route.GetSectionAt(0)->bounds = IntRect(50000, 1000, 51000, 0);
  MapPoint matched;
  int distance = -1;
  ASSERT_TRUE(r.route.MatchPosition(Sample(1500, 0, 90), &matched, &distance));
  EXPECT_EQ(r.route.position.currentSegment, 1);
  EXPECT_EQ(r.route.position.candidateUsed, 0);
  EXPECT_EQ(matched, Pt(1500, 0)) << matched;
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(r.route.GetSectionAt(0)->searched, 0);
  // Beside the road is not on it: the car stays where it was placed last.
  EXPECT_FALSE(r.route.MatchPosition(Sample(1500, 5, 90), &matched, &distance));
  EXPECT_EQ(r.route.position.currentSegment, 1);
}

// --- The distance test ---

TEST(PositionMatchTest, DistanceTestAllowsTheGapAfterTheSegment) {
  struct Case {
    const char* what;
    int gap;       // metres between the current segment's end and the next one's start
    int offRoute;  // metres north of the current segment
    bool passes;
  } cases[] = {
      {"within the class 2 distance", 0, 55, true},
      {"beyond it without a gap", 0, 60, false},
      {"7 m gap: 5 units allow 60 m", 7, 60, true},
      {"6 m gap: 4 units are not enough", 6, 60, false},
      {"7 m gap, 61 m off", 7, 61, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchRoute r;
    r.Add({Pt(0, 0), Pt(100, 0)}, 2);
    r.Add({Pt(100 + c.gap, 0), Pt(200, 0)}, 2);
    r.Section(0, 1);
    MapPoint matched;
    EXPECT_EQ(r.route.CheckDistance(Sample(50, c.offRoute, 90), &matched, true), c.passes);
    if (c.passes) {
      EXPECT_EQ(matched, Pt(50, 0)) << matched;
    } else {
      EXPECT_EQ(r.route.gapAllowance, 0);
    }
  }
}

// The route keeps the foot point of the last match: its remaining time is interpolated from it
// along the current segment (10 minutes at the start of the first, 4 at the start of the second),
// and falls as the car drives on.
TEST(PositionMatchTest, TheRouteKeepsTheMatchedPointItsTimeIsMeasuredFrom) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(1000, 0)}).remainingTime = 10;
  r.Add({Pt(1000, 0), Pt(2000, 0)}).remainingTime = 4;
  r.Section(0, 1);
  MapPoint matched;
  int distance = 0;
  ASSERT_TRUE(r.route.MatchPosition(Sample(500, 20, 90), &matched, &distance));
  EXPECT_EQ(r.route.position.matchedPoint, matched);
  EXPECT_EQ(r.route.GetRemainingTime(), 7);  // 4 + 500 x 6 / 1000
  ASSERT_TRUE(r.route.CheckDistance(Sample(750, -20, 90), &matched, false));
  EXPECT_EQ(r.route.position.matchedPoint, Pt(750, 0)) << r.route.position.matchedPoint;
  EXPECT_EQ(r.route.GetRemainingTime(), 5);  // 4 + 250 x 6 / 1000
}

TEST(PositionMatchTest, DistanceTestBeforeTheStartOfTheRoute) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});
  r.Add({Pt(100, 0), Pt(200, 0)});
  MapPoint matched;
  EXPECT_FALSE(r.route.CheckDistance(Sample(-10, 0, 90), &matched, true));
  EXPECT_TRUE(r.route.CheckDistance(Sample(-10, 0, 90), &matched, false));
  EXPECT_EQ(matched, Pt(0, 0)) << matched;
  // Behind the start of a later segment the vehicle is simply on the route.
  r.route.position.currentSegment = 1;
  EXPECT_TRUE(r.route.CheckDistance(Sample(95, 0, 90), &matched, true));
  // Wide tolerance: the second column.
  r.route.GetSegmentAt(1)->flags.Set(RouteSegmentFlags::kWideTolerance, true);
  EXPECT_TRUE(r.route.CheckDistance(Sample(150, 450, 90), &matched, true));
  EXPECT_FALSE(r.route.CheckDistance(Sample(150, 460, 90), &matched, true));
  r.route.position.currentSegment = 2;  // past the end
  EXPECT_FALSE(r.route.CheckDistance(Sample(150, 0, 90), &matched, true));
}

// --- The heading test ---

TEST(PositionMatchTest, HeadingTestWithGapAndSector) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});   // east
  r.Add({Pt(107, 0), Pt(200, 0)});  // after a 7 m gap
  Route& route = r.route;
  EXPECT_FALSE(route.CheckHeading(146, 55));  // 56 degrees off
  EXPECT_EQ(route.position.heading, 90);
  EXPECT_EQ(route.position.headingValid, 1);
  route.gapAllowance = route.GetGapAllowance();
  ASSERT_EQ(route.gapAllowance, 5);
  EXPECT_TRUE(route.CheckHeading(146, 55));  // tolerance 80 at a gap
  EXPECT_FALSE(route.CheckHeading(171, 55));

  // Outside the tolerance but within the sector set by an advance.
  route.gapAllowance = 0;
  route.sectorMin = 100;
  route.sectorMax = 200;
  route.sectorValid = 1;
  EXPECT_TRUE(route.CheckHeading(180, 55));
  EXPECT_EQ(route.sectorValid, 1);
  EXPECT_TRUE(route.CheckHeading(100, 55));  // within the tolerance: the sector is done with
  EXPECT_EQ(route.sectorValid, 0);
  EXPECT_FALSE(route.CheckHeading(180, 55));

  // A junction-interior segment has no sector.
  route.sectorValid = 1;
  route.GetSegmentAt(0)->flags.SetFlag200(true);
  EXPECT_FALSE(route.CheckHeading(180, 55));
  EXPECT_EQ(route.sectorValid, 0);

  route.position.currentSegment = 5;
  EXPECT_FALSE(route.CheckHeading(90, 55));
  EXPECT_EQ(route.position.headingValid, 0);
}

// --- The advance through a manoeuvre ---

//               (100,100)
//                   |  segment 1, north
//  (0,0) --------> (100,0)   segment 0, east
TEST(PositionMatchTest, AdvanceMovesThroughTheTurn) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});
  r.Add({Pt(100, 0), Pt(100, 100)});
  r.Section(0, 0);
  r.Section(1, 1);
  Route& route = r.route;

  // Still before the corner and heading east: stays.
  EXPECT_FALSE(route.AdvanceAlongRoute(Sample(90, 0, 90)));
  EXPECT_EQ(route.position.currentSegment, 0);
  EXPECT_EQ(route.sectorMin, 35);
  EXPECT_EQ(route.sectorMax, 145);

  // Round the corner and heading north: on to segment 1 and its section.
  EXPECT_TRUE(route.AdvanceAlongRoute(Sample(100, 20, 0)));
  EXPECT_EQ(route.position.currentSegment, 1);
  EXPECT_EQ(route.position.shapeIndex, 0);
  EXPECT_EQ(route.position.heading, 0);
  EXPECT_EQ(route.position.headingValid, 1);
  EXPECT_EQ(route.position.currentSection, 1);

  // On the last segment there is nothing ahead.
  EXPECT_FALSE(route.AdvanceAlongRoute(Sample(100, 90, 0)));
  EXPECT_EQ(route.position.currentSegment, 1);
}

TEST(PositionMatchTest, AdvanceMovesTheSectionIndexWithinItsBounds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> sections;
    std::int16_t sectionBefore;
    std::int16_t sectionAfter;
  } cases[] = {
      {"beyond the section: the next one", {{0, 0}, {1, 2}}, 0, 1},
      {"beyond the last section: stays", {{0, 0}}, 0, 0},
      {"before a section: the one before", {{0, 0}, {1, 1}, {2, 2}}, 2, 1},
      {"never down to section 0", {{0, 1}, {2, 2}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchRoute r;
    r.Add({Pt(0, 0), Pt(100, 0)});
    r.Add({Pt(100, 0), Pt(100, 100)});
    r.Add({Pt(100, 100), Pt(100, 200)});
    for (const auto& s : c.sections) r.Section(s.first, s.second);
    r.route.position.currentSection = c.sectionBefore;
    ASSERT_TRUE(r.route.AdvanceAlongRoute(Sample(100, 20, 0)));
    EXPECT_EQ(r.route.position.currentSegment, 1);
    EXPECT_EQ(r.route.position.currentSection, c.sectionAfter);
  }
}

TEST(PositionMatchTest, AdvanceNeedsGeometryAhead) {
  MatchRoute r;
  r.Add({Pt(0, 0), Pt(100, 0)});
  r.Add({Pt(100, 0), Pt(100, 100)});
  r.route.GetSegmentAt(1)->flags.SetFlag2000(false);
  EXPECT_FALSE(r.route.AdvanceAlongRoute(Sample(100, 20, 0)));
  EXPECT_EQ(r.route.position.currentSegment, 0);
}

}  // namespace

// Guidance on the compiled Neubrandenburg extract: routes across town calculated by the engine and
// guided by the controller with the standard layers and rules (through the route-turns tool's
// core). The manoeuvres do not depend on whether the map data was at hand, every roundabout entry
// comes with its exit, and the two roundabouts of one route are left at their second exits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/OsmFixture.h"
#include "tools/routeturns/RouteTurns.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct Trip {
  const char* name;
  double fromLat, fromLon, toLat, toLon;
};

const Trip kTrips[] = {
    {"Broda to Weitin", 53.5700, 13.2300, 53.5250, 13.2900},
    {"Reitbahnviertel to Oststadt", 53.5700, 13.2600, 53.5530, 13.2930},
    {"through two roundabouts", 53.5620, 13.2500, 53.5700, 13.2800},
};

class GuidanceExtractTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    turns_ = new RouteTurns;
    if (!turns_->Open(ExtractPath("neubrandenburg-2016.osm.bz2"))) ADD_FAILURE() << turns_->Error();
  }
  static void TearDownTestSuite() {
    delete turns_;
    turns_ = nullptr;
  }
  static RouteTurns* turns_;
};

RouteTurns* GuidanceExtractTest::turns_ = nullptr;

TEST_F(GuidanceExtractTest, RoutesAcrossTownGetTheSameManoeuvresWithAColdCache) {
  for (const Trip& t : kTrips) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(turns_->Calculate(GeoCoord(t.fromLat, t.fromLon), GeoCoord(t.toLat, t.toLon))) << turns_->Error();
    ASSERT_TRUE(turns_->Guide(false)) << turns_->Error();
    const std::vector<TurnEntry> warm = turns_->Turns();
    ASSERT_TRUE(turns_->Guide(true)) << turns_->Error();
    EXPECT_EQ(warm, turns_->Turns());
    int counted = 0;
    for (std::size_t i = 0; i < warm.size(); ++i) {
      SCOPED_TRACE(i);
      counted += warm[i].counted ? 1 : 0;
      if (warm[i].kind == 2 || warm[i].kind == 3) {
        ASSERT_LT(i + 1, warm.size());
        EXPECT_EQ(16, warm[i + 1].kind);
        EXPECT_GT(warm[i + 1].routeIndex, warm[i].routeIndex);
        EXPECT_GE(warm[i].exitNumber, 1);
      }
    }
    EXPECT_GE(counted, 3);
  }
}

// Robert-Blum-Straße into Bachstraße, and Torgelower into Ihlenfelder Straße: both the second exit.
TEST_F(GuidanceExtractTest, RoundaboutsAreLeftAtTheExitTheRouteTakes) {
  const Trip& t = kTrips[2];
  ASSERT_TRUE(turns_->Calculate(GeoCoord(t.fromLat, t.fromLon), GeoCoord(t.toLat, t.toLon))) << turns_->Error();
  ASSERT_TRUE(turns_->Guide(false)) << turns_->Error();
  std::vector<int> exits;
  for (const TurnEntry& e : turns_->Turns()) {
    if (e.kind == 2) exits.push_back(e.exitNumber);
  }
  EXPECT_EQ((std::vector<int>{2, 2}), exits);
}

// The lanes of turn:lanes through the compiler, the map data server and the guidance's lane layer:
//
//  row  2:              T
//  row  1:              N      (the routes start half-way along their first road)
//                       |
//  row  0:    W ------- C ------- E      way P -> C: turn:lanes:forward "left|through|right",
//                       |                turn:lanes:backward "left|right"
//  row -1:   PW ------- P ------- PE
//                       |
//  row -2:              S
//                       |
//  row -3:              .
TEST(GuidanceLanesTest, TurnLanesOfAnExtractBecomeTheLaneItemsOfItsTurns) {
  OsmFixture osm;
  osm.Node(1, -1, 1);  // P
  osm.Node(2, 0, 1);   // C
  osm.Node(3, 1, 1);   // N
  osm.Node(4, 0, 0);   // W
  osm.Node(5, 0, 2);   // E
  osm.Node(6, -1, 0);  // PW
  osm.Node(7, -1, 2);  // PE
  osm.Node(8, -2, 1);  // S
  osm.Node(9, 2, 1);   // T
  osm.Node(10, -3, 1);
  osm.Way(40, {1, 2},
          {{"highway", "tertiary"}, {"name", "Lane Road"}, {"turn:lanes:forward", "left|through|right"},
           {"turn:lanes:backward", "left|right"}});
  osm.Way(41, {2, 3, 9}, {{"highway", "tertiary"}, {"name", "Lane Road"}});
  osm.Way(42, {4, 2, 5}, {{"highway", "tertiary"}, {"name", "Upper Street"}});
  osm.Way(43, {6, 1, 7}, {{"highway", "tertiary"}, {"name", "Lower Street"}});
  osm.Way(44, {10, 8, 1}, {{"highway", "tertiary"}, {"name", "Lane Road"}});
  RouteTurns turns;
  ASSERT_TRUE(turns.Open(osm.Write("lanes.osm"))) << turns.Error();
  auto at = [](double row, double column) {
    return GeoCoord(OsmFixture::kLat + row * OsmFixture::kStep, OsmFixture::kLon + column * OsmFixture::kStep);
  };
  struct Case {
    const char* what;
    GeoCoord from, to;
    std::vector<ManoeuvreLaneItem> lanes;  // of the route's turn
  };
  // Lane items: lane number (the left-hand lane highest), the code of the arm the arrow leads to
  // (12 right, 8 straight on, 4 left) and the arrow kind (6 right, 1 through, 3 left).
  const Case cases[] = {
      {"north on Lane Road, right at C", at(-2, 1), at(0, 2), {{0, 12, 6}, {1, 8, 1}, {2, 4, 3}}},
      {"south on Lane Road, right at P", at(1, 1), at(-1, 0), {{2, 4, 3}, {1, 12, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(turns.Calculate(c.from, c.to)) << turns.Error();
    ASSERT_TRUE(turns.Guide()) << turns.Error();
    std::vector<TurnEntry> counted;
    for (const TurnEntry& e : turns.Turns()) {
      if (e.counted) counted.push_back(e);
    }
    ASSERT_EQ(1u, counted.size()) << testing::PrintToString(counted);
    EXPECT_EQ(12, counted[0].exit);
    EXPECT_EQ(c.lanes, counted[0].laneItems);
  }
}

}  // namespace

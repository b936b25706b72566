// The lane layer of a junction, and the manoeuvres that the engine's rules queue for routes
// through junctions drawn on the fake map-data server.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/controller/GuidanceController.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/LaneLayer.h"
#include "guidance/junction/RoundaboutLayer.h"
#include "support/GuidanceControllerTestSupport.h"
#include "support/JunctionTestSupport.h"

namespace {

// An arrow of a lane entry: lane index, arrow kind, direction (second-to-first travel when set)
// and the target link id.
RouteLaneItem ArrowTo(int lane, int kind, bool secondToFirst, std::uint32_t link) {
  RouteLaneItem item;
  item.flagA = secondToFirst ? 0 : 1;
  item.flagB = 1;
  item.codeHigh = static_cast<std::uint8_t>(lane);
  item.codeLow = static_cast<std::uint8_t>(kind);
  item.value = link;
  return item;
}

//        N
//        |
//   W -- C -- E     approach S -> C with lane data on S; exit E
//        |
//        S
TEST(LaneLayerTest, LaneItemsOfTheApproach) {
  struct Case {
    const char* name;
    bool drawnFromCentre;  // the approach is drawn C -> S and driven against its drawing
    std::int16_t maskAB;
    std::int16_t maskBA;
    std::vector<std::pair<int, const char*>> arrows;  // (lane, target arm); "X" an arm without code
    bool exitIsNorth;
    std::vector<LaneArrow> expected;  // links filled below
    std::vector<const char*> expectedArms;
  };
  const std::vector<Case> cases = {
      {"two lanes, the right one shared", false, 0b11, 0, {{0, "W"}, {0, "N"}, {1, "N"}, {1, "E"}}, false,
       {{0, 12, 0, 1}, {0, 8, 0, 1}, {0, 8, 1, 1}, {0, 4, 1, 1}}, {"W", "N", "N", "E"}},
      {"no lane leads to the exit", false, 0b11, 0, {{0, "W"}, {1, "N"}}, false, {}, {}},
      {"an arrow to an arm without code", false, 0b11, 0, {{0, "X"}, {1, "E"}}, false, {}, {}},
      {"empty mask of the travel direction", false, 0, 0b11, {{0, "E"}}, false, {}, {}},
      {"no lane entry", false, 0, 0, {}, false, {}, {}},
      // Driven from the link's second node to its first: lanes count down from the total of both
      // directions.
      {"driven against the drawing", true, 0b1, 0b110, {{1, "W"}, {2, "E"}}, false,
       {{0, 12, 2, 1}, {0, 4, 1, 1}}, {"W", "E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionHarness h;
    const std::uint32_t centre = h.server.AddNode(10000, 10000);
    std::map<std::string, std::uint32_t> arms;
    arms["N"] = h.server.AddLink(NodeAt(h.server, centre, 0, 100), centre);
    arms["E"] = h.server.AddLink(NodeAt(h.server, centre, 90, 100), centre);
    arms["W"] = h.server.AddLink(NodeAt(h.server, centre, 270, 100), centre);
    arms["X"] = h.server.AddLink(NodeAt(h.server, centre, 300, 100), centre);
    const std::uint32_t far = NodeAt(h.server, centre, 180, 100);
    arms["S"] = c.drawnFromCentre ? h.server.AddLink(centre, far) : h.server.AddLink(far, centre);
    if (c.maskAB != 0 || c.maskBA != 0 || !c.arrows.empty()) {
      RouteLaneEntry entry;
      entry.valueA = c.maskAB;
      entry.valueB = c.maskBA;
      for (const auto& [lane, arm] : c.arrows) entry.items.push_back(ArrowTo(lane, 7, c.drawnFromCentre, arms.at(arm)));
      RouteLaneEntry other;  // at the far end of the link: never read
      other.valueA = other.valueB = 0b1111;
      FakeRoad& road = h.server.EditRoad(arms["S"]);
      road.lanes = c.drawnFromCentre ? std::vector<RouteLaneEntry>{entry, other} : std::vector<RouteLaneEntry>{other, entry};
    }
    const std::int32_t approach = c.drawnFromCentre ? Reversed(arms["S"]) : Forward(arms["S"]);
    h.Junction(approach, Reversed(arms["E"]));
    ASSERT_EQ(GuidanceLayer::kCalculated, h.Layer<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute)->Calculate());
    auto* lanes = h.Layer<LaneLayer>(GuidanceLayerKind::kLane);
    lanes->SetArmCode(Reversed(arms["N"]), 8);
    lanes->SetArmCode(Reversed(arms["E"]), 4);
    lanes->SetArmCode(Reversed(arms["W"]), 12);
    lanes->SetArmCode(approach, 0);
    lanes->SetExitCode(4);
    EXPECT_EQ(GuidanceLayer::kCalculated, lanes->Calculate());
    std::vector<LaneArrow> got;
    for (int i = 0; i < lanes->GetLaneCount(); ++i) got.push_back(*lanes->GetLaneItem(i));
    EXPECT_EQ(nullptr, lanes->GetLaneItem(lanes->GetLaneCount()));
    std::vector<LaneArrow> expected = c.expected;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i].link = static_cast<int>(arms.at(c.expectedArms[i]));
      expected[i].arrowKind = 7;
    }
    EXPECT_EQ(expected, got);
  }
}

class ManoeuvreRulesTest : public testing::Test {
 protected:
  ManoeuvreRulesTest() {
    controller.SetLocks(new HeldLock, new HeldLock, new HeldLock);
    EXPECT_EQ(1, controller.Init(&workers, &locks));
    controller.GetContext()->SetLinkInfoSource(&probes);
    controller.GetContext()->SetMapServer(&server);
  }
  ~ManoeuvreRulesTest() override { controller.Shutdown(); }

  std::vector<Manoeuvre> Guide(const std::vector<std::int32_t>& links) {
    route = MakeRoute(7, links, true);
    controller.SetRoute(0, route.get());
    for (int steps = 0; controller.Step() && steps < 1000; ++steps) {
    }
    std::vector<Manoeuvre> queued;
    Manoeuvre m;
    for (int index = 0; controller.GetQueue()->FindFrom(index, &m); index = m.routeIndex + 1) queued.push_back(m);
    return queued;
  }

  FakeMapDataServer server;
  TableLinkInfoSource probes;
  HeldLocks locks;
  ManualWorkerFactory workers;
  GuidanceController controller{GetStandardGuidanceComponents()};
  std::unique_ptr<Route> route;
};

//            N
//            |
//      W --- C --- E      S -> C -> E: a right turn off a road of one class
//            |
//            S
TEST_F(ManoeuvreRulesTest, ATurnIsOneCountedManoeuvreWithItsPictogram) {
  const std::uint32_t c = server.AddNode(10000, 10000);
  const std::uint32_t s = server.AddLink(NodeAt(server, c, 180, 100), c, Named("High Street", 3));
  const std::uint32_t n = server.AddLink(NodeAt(server, c, 0, 100), c, Named("High Street", 3));
  const std::uint32_t e = server.AddLink(c, NodeAt(server, c, 90, 100), Named("Mill Lane", 3));
  server.AddLink(NodeAt(server, c, 270, 100), c, Named("Mill Lane", 3));

  const std::vector<Manoeuvre> queued = Guide({Forward(s), Forward(e)});
  ASSERT_FALSE(queued.empty());
  const Manoeuvre& turn = queued.front();
  EXPECT_EQ(0, turn.routeIndex);
  EXPECT_EQ(1, turn.counted);
  EXPECT_EQ(1, turn.firstOfRoute);
  EXPECT_EQ(ManoeuvreLanes::kJunction, turn.junction.junctionType);
  EXPECT_EQ(12, turn.junction.exitSector);  // 270 degrees clockwise from the approach: the right
  EXPECT_EQ((1u << 0) | (1u << 4) | (1u << 8) | (1u << 12), turn.junction.armMask);
  // Without guidance the driver would keep to High Street, leaving the junction against the
  // link's drawing.
  EXPECT_EQ(Reversed(n), turn.predictedLink);
}

// The same crossing driven straight through: no counted manoeuvre, only a placeholder that notes
// roads on both sides.
TEST_F(ManoeuvreRulesTest, StraightThroughACrossingLeavesAPlaceholder) {
  const std::uint32_t c = server.AddNode(10000, 10000);
  const std::uint32_t s = server.AddLink(NodeAt(server, c, 180, 100), c, Named("High Street", 3));
  const std::uint32_t n = server.AddLink(c, NodeAt(server, c, 0, 100), Named("High Street", 3));
  server.AddLink(NodeAt(server, c, 90, 100), c, Named("Mill Lane", 3));
  server.AddLink(NodeAt(server, c, 270, 100), c, Named("Mill Lane", 3));

  const std::vector<Manoeuvre> queued = Guide({Forward(s), Forward(n)});
  ASSERT_EQ(1u, queued.size());
  EXPECT_EQ(0, queued[0].counted);
  EXPECT_EQ(0, queued[0].routeIndex);
  EXPECT_EQ(3, queued[0].junction.armMask);  // roads on the left and on the right
  EXPECT_EQ(0, controller.GetQueue()->GetCountedCount());
}

//              N
//              |
//         W - R2 - R1 - E      a ring of four one-way links, driven counter-clockwise:
//              R3 - R0         S -> R0 -> R1 -> R2 -> N
//                   |
//                   S
TEST_F(ManoeuvreRulesTest, ARoundaboutIsAnEntryAndAnExit) {
  const std::uint32_t centre = server.AddNode(10000, 10000);
  std::uint32_t ring[4];
  for (int i = 0; i < 4; ++i) ring[i] = NodeAt(server, centre, 180 - 90 * i, 20, 3);  // S, E, N, W
  FakeRoad ringRoad = OneWay(Named("Ring", 3));
  ringRoad.roundabout = true;
  std::uint32_t ringLinks[4];
  for (int i = 0; i < 4; ++i) ringLinks[i] = server.AddLink(ring[i], ring[(i + 1) % 4], ringRoad);
  const std::uint32_t s = server.AddLink(NodeAt(server, ring[0], 180, 100), ring[0], Named("South Road", 3));
  server.AddLink(ring[1], NodeAt(server, ring[1], 90, 100), Named("East Road", 3));
  const std::uint32_t n = server.AddLink(ring[2], NodeAt(server, ring[2], 0, 100), Named("North Road", 3));
  server.AddLink(NodeAt(server, ring[3], 270, 100), ring[3], Named("West Road", 3));

  const std::vector<Manoeuvre> queued = Guide({Forward(s), Forward(ringLinks[0]), Forward(ringLinks[1]), Forward(n)});
  ASSERT_EQ(2u, queued.size());
  EXPECT_EQ(0, queued[0].routeIndex);
  EXPECT_EQ(ManoeuvreLanes::kRoundabout, queued[0].junction.junctionType);
  EXPECT_EQ(8, queued[0].junction.exitSector);  // the exit lies straight ahead of the approach
  EXPECT_EQ(1, queued[0].firstOfRoute);
  const Manoeuvre& leave = queued[1];
  EXPECT_EQ(2, leave.routeIndex);  // the last ring link before the exit
  EXPECT_EQ(ManoeuvreLanes::kJunctionAlt, leave.junction.junctionType);
  EXPECT_EQ(12, leave.junction.exitSector);
  EXPECT_EQ((1u << 0) | (1u << 8) | (1u << 12), leave.junction.armMask);
  EXPECT_EQ(1, leave.counted);
  EXPECT_EQ(0, leave.firstOfRoute);
}

// A laned approach: each lane's arrow gets the pictogram code of its arm.
TEST_F(ManoeuvreRulesTest, ALanedApproachCarriesItsLaneItems) {
  const std::uint32_t c = server.AddNode(10000, 10000);
  const std::uint32_t n = server.AddLink(NodeAt(server, c, 0, 100), c, Named("High Street", 3));
  const std::uint32_t e = server.AddLink(c, NodeAt(server, c, 90, 100), Named("Mill Lane", 3));
  const std::uint32_t w = server.AddLink(NodeAt(server, c, 270, 100), c, Named("Mill Lane", 3));
  FakeRoad laned = Named("High Street", 3);
  RouteLaneEntry entry;
  entry.valueA = 0b111;
  entry.items = {ArrowTo(0, 1, false, w), ArrowTo(1, 2, false, n), ArrowTo(2, 3, false, e)};
  laned.lanes = {entry};
  const std::uint32_t s = server.AddLink(NodeAt(server, c, 180, 100), c, laned);

  const std::vector<Manoeuvre> queued = Guide({Forward(s), Forward(e)});
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ((std::vector<ManoeuvreLaneItem>{{0, 4, 1}, {1, 8, 2}, {2, 12, 3}}), queued[0].junction.GetLaneItems());
}

// Two turns in a row: only the first manoeuvre of the new route is marked and predicts a link.
TEST_F(ManoeuvreRulesTest, OnlyTheFirstJunctionOfARoutePredictsALink) {
  const std::uint32_t c1 = server.AddNode(10000, 10000);
  const std::uint32_t c2 = server.AddNode(10200, 10000);
  const std::uint32_t s1 = server.AddLink(NodeAt(server, c1, 180, 100), c1, Named("High Street", 3));
  server.AddLink(NodeAt(server, c1, 0, 100), c1, Named("High Street", 3));
  server.AddLink(NodeAt(server, c1, 270, 100), c1, Named("Mill Lane", 3));
  const std::uint32_t between = server.AddLink(c1, c2, Named("Mill Lane", 3));
  const std::uint32_t n2 = server.AddLink(c2, NodeAt(server, c2, 0, 100), Named("Park Road", 3));
  server.AddLink(NodeAt(server, c2, 180, 100), c2, Named("Park Road", 3));
  server.AddLink(c2, NodeAt(server, c2, 90, 100), Named("Mill Lane", 3));

  const std::vector<Manoeuvre> queued = Guide({Forward(s1), Forward(between), Forward(n2)});
  ASSERT_EQ(2u, queued.size());
  EXPECT_EQ(1, queued[0].firstOfRoute);
  EXPECT_NE(-1, queued[0].predictedLink);
  EXPECT_EQ(1, queued[1].routeIndex);
  EXPECT_EQ(1, queued[1].counted);
  EXPECT_EQ(0, queued[1].firstOfRoute);
  EXPECT_EQ(-1, queued[1].predictedLink);
  EXPECT_EQ(4, queued[1].junction.exitSector);  // a left turn
}

// An approach already on the ring (the route goes on round it): nothing to walk.
TEST(RoundaboutLayerTest, AnApproachOnTheRingIsDoneAtOnce) {
  JunctionHarness h;
  const std::uint32_t a = h.server.AddNode(10000, 10000, 3);
  const std::uint32_t b = h.server.AddNode(10020, 10020, 3);
  FakeRoad ringRoad = OneWay(Named("Ring", 3));
  ringRoad.roundabout = true;
  const std::uint32_t ring = h.server.AddLink(a, b, ringRoad);
  const std::uint32_t exit = h.server.AddLink(b, NodeAt(h.server, b, 45, 100));
  h.Junction(Forward(ring), Forward(exit));
  auto* layer = h.Layer<RoundaboutLayer>(GuidanceLayerKind::kRoundabout);
  EXPECT_EQ(GuidanceLayer::kCalculated, layer->Calculate());
  EXPECT_FALSE(layer->IsEntering());
  EXPECT_EQ(RoundaboutLayer::kNoExit, layer->GetExitState());
  EXPECT_EQ(0, layer->GetExits().GetCount());
  EXPECT_EQ(0, layer->GetRingLinks().GetCount());
}

}  // namespace

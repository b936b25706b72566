// The lane layer of a junction, the manoeuvres that the engine's rules queue for routes through
// junctions drawn on the fake map-data server, the straight-on test and the fallback placeholder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/HeadingFromDelta.h"
#include "guidance/controller/GuidanceController.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ArmShapeLayer.h"
#include "guidance/junction/LaneLayer.h"
#include "guidance/junction/LinkEnds.h"
#include "guidance/junction/RoundaboutLayer.h"
#include "guidance/rules/CreateLegs.h"
#include "guidance/rules/FilterStraightOn.h"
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

// A node about 1000 m from the centre whose arm the junction layers see in this compass direction:
// they measure an arm from the centre to its shape's middle with a coarse search of a tangent table,
// so the node is moved until that measure gives the degree.
std::uint32_t NodeSeenAt(FakeMapDataServer& server, std::uint32_t centre, int degrees) {
  const MapPoint& c = server.NodePosition(centre);
  for (int hundredths = -200; hundredths <= 200; hundredths += 5) {
    const double radians = (degrees + hundredths / 100.0) * 3.14159265358979323846 / 180.0;
    const int dx = static_cast<int>(std::lround(500 * std::sin(radians)));
    const int dy = static_cast<int>(std::lround(500 * std::cos(radians)));
    if (HeadingFromDelta(dx, dy) == degrees % 360) return server.AddNode(c.x + 2 * dx, c.y + 2 * dy);
  }
  ADD_FAILURE() << "no node is seen at " << degrees << " degrees";
  return centre;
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

  // The context ready for the rules of the junction between two links of a route of its own;
  // null when it is not.
  GuidanceContext* Junction(std::int32_t approach, std::int32_t next) {
    route = MakeRoute(7, {approach, next}, true);
    controller.SetRoute(0, route.get());
    GuidanceContext* context = controller.GetContext();
    return context->PrepareLink(0) == GuidanceContext::kRulesStarted ? context : nullptr;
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

// The straight-on test for a next link L bent off the straight line, with one other arm C: C
// competes when it is about as straight as L. An arm roughly opposite L (150 to 210 degrees away)
// counts as fairly straight once L deviates by 30 degrees or more.
TEST_F(ManoeuvreRulesTest, AnArmOppositeABentNextLinkCompetesFromThirtyDegreesOn) {
  const struct {
    const char* what;
    int next, other;  // compass directions of L and C; the approach comes from the south
    int result;
  } cases[] = {
      {"L 30 degrees off, C opposite", 30, 210, 1},
      {"L 31 degrees off, C opposite", 31, 211, 1},
      {"L 29 degrees off, C opposite", 29, 209, 0},
      {"L 30 degrees off, C 150 degrees from it", 30, 240, 1},
      {"L 30 degrees off, C 149 degrees from it", 30, 241, 0},
      {"L 30 degrees off the other way, C 150 degrees from it", 330, 120, 1},
      {"L 30 degrees off the other way, C 149 degrees from it", 330, 119, 0},
  };
  int east = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case a junction of its own, away from the others.
    east += 5000;
    const std::uint32_t centre = server.AddNode(10000 + east, 10000);
    const std::uint32_t s = server.AddLink(NodeSeenAt(server, centre, 180), centre, Named("High Street"));
    const std::uint32_t l = server.AddLink(centre, NodeSeenAt(server, centre, c.next), Named("Hill Road"));
    const std::uint32_t o = server.AddLink(NodeSeenAt(server, centre, c.other), centre, Named("Mill Lane"));
    GuidanceContext* context = Junction(Forward(s), Forward(l));
    ASSERT_NE(context, nullptr);
    // The directions relative to the approach are those drawn.
    auto* directions = context->LayerAs<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
    ASSERT_EQ(GuidanceLayer::kCalculated, directions->Calculate());
    std::int32_t next = -1;
    std::int32_t other = -1;
    directions->GetDirections().Lookup(ArmKey(Forward(l)), next);
    directions->GetDirections().Lookup(ArmKey(Forward(o)), other);
    EXPECT_EQ((c.next + 180) % 360, next);
    EXPECT_EQ((c.other + 180) % 360, other);
    FilterStraightOn rule(8);
    EXPECT_EQ(c.result, rule.Evaluate(context, Forward(l)));
  }
}

// The fallback rule for a junction driven straight through, S -> C -> N: its placeholder notes on
// which side of the road the other roads leave, walking from the next link's direction sector
// round the compass (the approach met first: the left); roads above class 4 do not count. An arm in
// the sector of the approach or of the next link is judged by the arm shapes; without them it is a
// conflict, which lets a placeholder through only when roads lie on both sides.
TEST_F(ManoeuvreRulesTest, TheFallbackPlaceholderNotesTheSidesOfTheOtherRoads) {
  struct Arm {
    int degrees;
    std::uint8_t sector;
    std::uint8_t roadClass = 3;
  };
  const struct {
    const char* what;
    std::vector<Arm> others;
    bool shapes;
    int mask;  // -1: no placeholder
  } cases[] = {
      {"a road to the east: on the right", {{90, 2}}, false, CreateLegs::kRightBit},
      {"a road to the west: on the left", {{270, 6}}, false, CreateLegs::kLeftBit},
      {"roads on both sides", {{90, 2}, {270, 6}}, false, CreateLegs::kRightBit | CreateLegs::kLeftBit},
      {"a road to the north-east, next to the next link", {{45, 1}}, false, CreateLegs::kRightBit},
      {"a road to the south-west, next to the approach", {{225, 5}}, false, CreateLegs::kLeftBit},
      {"a road to the south-east, next to the approach", {{135, 3}}, false, CreateLegs::kRightBit},
      {"a road of class 5 does not count", {{90, 2, 5}, {270, 6}}, false, CreateLegs::kLeftBit},
      {"a road of class 4 counts", {{90, 2, 4}}, false, CreateLegs::kRightBit},
      {"in the next link's sector without shapes: a conflict", {{20, 0}, {270, 6}}, false, -1},
      {"in the approach's sector without shapes: a conflict", {{200, 4}, {90, 2}}, false, -1},
      {"a conflict with roads on both sides", {{20, 0}, {90, 2}, {270, 6}}, false,
       CreateLegs::kRightBit | CreateLegs::kLeftBit},
      {"in the next link's sector, judged by its shape", {{20, 0}}, true, CreateLegs::kRightBit},
      {"in the approach's sector, judged by its shape", {{200, 4}}, true, CreateLegs::kLeftBit},
  };
  int east = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case a junction of its own, away from the others.
    east += 1000;
    const std::uint32_t centre = server.AddNode(10000 + east, 10000);
    FakeRoad approach = Named("High Street");
    approach.sectorAtSecond = 4;
    const std::uint32_t s = server.AddLink(NodeAt(server, centre, 180, 100), centre, approach);
    FakeRoad next = Named("High Street");
    next.sectorAtFirst = 0;
    const std::uint32_t n = server.AddLink(centre, NodeAt(server, centre, 0, 100), next);
    for (const Arm& arm : c.others) {
      FakeRoad road = Named("Side Road", arm.roadClass);
      road.sectorAtSecond = arm.sector;
      server.AddLink(NodeAt(server, centre, arm.degrees, 100), centre, road);
    }
    GuidanceContext* context = Junction(Forward(s), Forward(n));
    ASSERT_NE(context, nullptr);
    if (c.shapes) {
      ASSERT_EQ(GuidanceLayer::kCalculated, context->LayerAs<ArmShapeLayer>(GuidanceLayerKind::kArmShape)->Calculate());
    }
    ManoeuvreQueue* queue = controller.GetQueue();
    queue->Clear();
    CreateLegs rule(9);
    rule.Execute(context);
    Manoeuvre placeholder;
    if (c.mask < 0) {
      EXPECT_EQ(0, queue->GetCount());
      continue;
    }
    ASSERT_EQ(1, queue->GetCount());
    ASSERT_TRUE(queue->FindFrom(0, &placeholder));
    EXPECT_EQ(0, placeholder.counted);
    EXPECT_EQ(c.mask, placeholder.junction.armMask);
  }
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

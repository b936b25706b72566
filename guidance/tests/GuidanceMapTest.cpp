// Guidance end to end on a map drawn in code: the map writer lays the road network out in blocks,
// the engine's real map file set, block cache and map data server read it, and the guidance
// controller with the engine's standard layers and rules turns a route through it into
// manoeuvres, junction by junction, as the vehicle moves along.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "engine/GeoMath.h"
#include "guidance/context/GuidanceComponents.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/ManoeuvreLanes.h"
#include "support/GuidanceControllerTestSupport.h"
#include "support/RoutingGrid.h"
#include "tools/mapwriter/RoutingNetworkWriter.h"

namespace {

// A manoeuvre as the test compares it.
struct Seen {
  int routeIndex = 0;
  int kind = 0;  // junction kind (ManoeuvreLanes junction type)
  int counted = 0;
  int exit = 0;
  unsigned arms = 0;
  int first = 0;
  std::int32_t predicted = -1;  // the predicted link
  std::vector<ManoeuvreLaneItem> lanes;

  friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << "{index " << s.routeIndex << ", kind " << s.kind << (s.counted ? ", counted" : ", placeholder") << ", exit "
     << s.exit << ", arms 0x" << std::hex << s.arms << std::dec << (s.first ? ", first" : "")
     << ", predicted " << s.predicted;
  for (const ManoeuvreLaneItem& l : s.lanes) os << " " << l;
  return os << "}";
}

// Workers that run only when the test steps them: the controller's and its map data server's.
class SteppedWorkers : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask* task) override {
    tasks.push_back(task);
    return new ManualWorker;
  }
  // One step of every task; true when any had work.
  bool StepAll() {
    bool any = false;
    for (WorkerTask* t : tasks) any = t->Step() || any;
    return any;
  }
  std::vector<WorkerTask*> tasks;
};

// Junction kinds of the node table.
constexpr std::uint8_t kJunctionNode = 1;
constexpr std::uint8_t kRingNode = 3;  // a ring driven counter-clockwise

class GuidanceMapTest : public testing::Test {
 protected:
  ~GuidanceMapTest() override { controller.Shutdown(); }

  int Node(std::int32_t x, std::int32_t y, std::uint8_t kind = 0) {
    const int n = net.AddNode(x, y);
    net.SetNodeKind(n, kind);
    points[n] = MapPoint(x, y);
    return n;
  }

  // A road from node a to node b with the direction sectors of its two ends.
  int Road(int a, int b, const char* name, bool oneWay = false, bool ring = false, bool passOver = false) {
    auto sector = [](const MapPoint& from, const MapPoint& to) {
      return static_cast<std::uint8_t>(((IntPointHeading(from.x, from.y, to.x, to.y) + 22) / 45) % 8);
    };
    RoadSpec road;
    road.kind = 4;
    road.speedOwn = 50;
    road.speedAgainst = oneWay ? 0 : 50;
    road.startSector = sector(points[a], points[b]);
    road.endSector = sector(points[b], points[a]);
    road.name = name;
    road.roundabout = ring;
    road.passOver = passOver;
    return net.AddLink(a, b, 0, road);
  }

  // Writes the map, opens it and hands it to the controller. With a cold cache every block read
  // waits until the test finishes it, so every map-data answer comes later.
  void Open(bool cold = false) {
    ASSERT_TRUE(map.Build(net)) << map.Error();
    map.SetBackgroundReads(cold);
    controller.SetLocks(new HeldLock, new HeldLock, new HeldLock);
    ASSERT_EQ(1, controller.Init(&workers, &locks, map.Cache(), map.Info()));
    ASSERT_NE(nullptr, controller.GetMapServer());
  }

  // Drives the route segment by segment and collects every manoeuvre the controller queues.
  std::vector<Seen> Drive(const std::vector<int>& links) {
    std::vector<std::int32_t> ids;
    for (int l : links) ids.push_back(static_cast<std::int32_t>(net.GetLinkId(l)));
    route = MakeRoute(7, ids, true);
    controller.SetRoute(0, route.get());
    std::map<std::tuple<int, int, int>, Seen> seen;
    for (int position = 0; position < static_cast<int>(links.size()); ++position) {
      controller.SetRoutePosition(position);
      for (int steps = 0; steps < 100000; ++steps) {
        if (workers.StepAll()) continue;
        if (map.PendingReads() == 0) break;
        map.CompleteOne();
      }
      Manoeuvre m;
      for (int index = position; controller.GetQueue()->FindFrom(index, &m); index = m.routeIndex + 1) {
        Seen s;
        s.routeIndex = m.routeIndex;
        s.kind = m.junction.junctionType;
        s.counted = m.counted;
        s.exit = m.junction.exitSector;
        s.arms = m.junction.armMask;
        s.first = m.firstOfRoute;
        s.predicted = m.predictedLink;
        s.lanes = m.junction.GetLaneItems();
        seen[{s.routeIndex, s.kind, s.counted}] = s;
        // Two manoeuvres may share an index (none does here): FindFrom shows the first.
      }
    }
    std::vector<Seen> out;
    for (const auto& [key, s] : seen) out.push_back(s);
    return out;
  }

  RoutingNetworkWriter net;
  std::map<int, MapPoint> points;
  RoutingMap map;
  HeldLocks locks;
  SteppedWorkers workers;
  GuidanceController controller{GetStandardGuidanceComponents()};
  std::unique_ptr<Route> route;
};

//                   W5 ---- J5 ---- E5          J5: lanes on R2 -> J5: left | through | right
//                           |                   (to W5, N5, E5); the route turns right
//                           R2
//                     R3         R1 -- RE       a ring R0 -> R1 -> R2 -> R3 driven counter-
//                   /  RW   R0                  clockwise, entered at R0, left at R2
//                 FL      /
//                    \  /                       J3: a fork; the route takes the right branch
//             W2 ---- J3 ...
//                     |
//             W2' --- J2 --- E2                 J2: straight across
//                     |
//             A ----- J1 --- E1                 J1: the route turns left, off First Street
//                     |
//                     S1
class GuidanceTownTest : public GuidanceMapTest, public testing::WithParamInterface<bool> {};

TEST_P(GuidanceTownTest, ARouteAcrossTownQueuesItsManoeuvresJunctionByJunction) {
  net.SetCellSize(0, 600);  // several blocks: junctions at block borders meet links of other blocks
  const int a = Node(0, 0), j1 = Node(200, 0, kJunctionNode), e1 = Node(400, 0), s1 = Node(200, -200);
  const int j2 = Node(200, 400, kJunctionNode), w2 = Node(0, 400), e2 = Node(400, 400);
  const int j3 = Node(200, 800, kJunctionNode), fl = Node(100, 1000);
  const int r0 = Node(300, 1000, kRingNode), r1 = Node(350, 1050, kRingNode), r2 = Node(300, 1100, kRingNode),
            r3 = Node(250, 1050, kRingNode);
  const int re = Node(550, 1050), rw = Node(50, 1050);
  const int j5 = Node(300, 1500, kJunctionNode), w5 = Node(100, 1500), n5 = Node(300, 1700), e5 = Node(500, 1500);

  const int l0 = Road(a, j1, "First Street");
  const int onFirst = Road(j1, e1, "First Street");
  Road(s1, j1, "Cross Road");
  const int l1 = Road(j1, j2, "Cross Road");
  Road(w2, j2, "Second Street");
  Road(j2, e2, "Second Street");
  const int l2 = Road(j2, j3, "Cross Road");
  Road(j3, fl, "Field Lane");
  const int l3 = Road(j3, r0, "Ring Road");
  const int ring0 = Road(r0, r1, "Circus", true, true);
  const int ring1 = Road(r1, r2, "Circus", true, true);
  Road(r2, r3, "Circus", true, true);
  Road(r3, r0, "Circus", true, true);
  Road(r1, re, "East Road");
  Road(r3, rw, "West Road");
  const int l4 = Road(r2, j5, "Lane Road");
  const int toW5 = Road(j5, w5, "Fifth Street");
  const int toN5 = Road(j5, n5, "Lane Road");
  const int l5 = Road(j5, e5, "Fifth Street");
  // Arrow kinds as the map compiler writes them: 1 through, 3 left, 6 right.
  MapLaneGroup lanes;
  lanes.firstToLast = 0b111;
  lanes.arrows = {{2, false, 3, static_cast<std::uint32_t>(toW5)},
                  {1, false, 1, static_cast<std::uint32_t>(toN5)},
                  {0, false, 6, static_cast<std::uint32_t>(l5)}};
  net.SetLanes(l4, {lanes});
  Open(GetParam());

  const std::vector<Seen> queued = Drive({l0, l1, l2, l3, ring0, ring1, l4, l5});
  const std::vector<Seen> expected = {
      // A left turn off First Street, which the driver would otherwise follow (leaving J1 in the
      // link's own direction). Only the first junction of the route predicts a link.
      {0, ManoeuvreLanes::kJunction, 1, 4, 0x1111, 1, static_cast<std::int32_t>(net.GetLinkId(onFirst)), {}},
      // Straight across: a placeholder that notes roads on both sides.
      {1, 0, 0, 0, 3, 0, -1, {}},
      // The fork's right branch (sector 9), the left one in sector 7.
      {2, ManoeuvreLanes::kJunction, 1, 9, 0x281, 0, -1, {}},
      // Into the roundabout: seen from its centre the approach comes in from the south-west, so
      // the exit to the north lies in sector 7, the west road in 3 and the east road in 11.
      {3, ManoeuvreLanes::kRoundabout, 1, 7, 0x889, 0, -1, {}},
      // Out of it on the last ring link before the exit.
      {5, ManoeuvreLanes::kJunctionAlt, 1, 12, 0x1101, 0, -1, {}},
      // A right turn from the right-hand lane, whose neighbours lead on and to the left.
      {6, ManoeuvreLanes::kJunction, 1, 12, 0x1111, 0, -1, {{0, 12, 6}, {1, 8, 1}, {2, 4, 3}}},
  };
  EXPECT_EQ(expected, queued);
}

// With a warm block cache every map-data request is answered within its call; with a cold one
// every answer reaches its layer later, as a command of the controller.
INSTANTIATE_TEST_SUITE_P(BlockCache, GuidanceTownTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Cold" : "Warm"; });

//                    N
//                    |
//        W1 ------> A1 ------> E1       "Main", a divided road: the north carriageway runs east,
//                    |                  the south one west; each link names its partner on the
//        W2 <------ A2 <------ E2       other carriageway. A1 - A2 lies inside the junction.
//                    |
//                    S                  the route comes from W1 and turns right, across to S
TEST_F(GuidanceMapTest, ACrossingOfADividedRoadIsOneJunction) {
  const int w1 = Node(0, 1020), a1 = Node(200, 1020, kJunctionNode), e1 = Node(400, 1020);
  const int w2 = Node(0, 1000), a2 = Node(200, 1000, kJunctionNode), e2 = Node(400, 1000);
  const int n = Node(200, 1220), s = Node(200, 800);
  const int approach = Road(w1, a1, "Main", true);
  const int onward = Road(a1, e1, "Main", true);
  const int back = Road(a2, w2, "Main", true);
  const int arriving = Road(e2, a2, "Main", true);
  net.SetPartner(approach, back);
  net.SetPartner(back, approach);
  net.SetPartner(onward, arriving);
  net.SetPartner(arriving, onward);
  Road(a1, n, "Side");
  const int inside = Road(a1, a2, "Side", false, false, true);
  const int south = Road(a2, s, "Side");
  Open();

  const std::vector<Seen> queued = Drive({approach, inside, south});
  // One right turn for both nodes; the carriageways count as one road each way, the link inside
  // the junction as no arm.
  const std::vector<Seen> expected = {
      {0, ManoeuvreLanes::kJunction, 1, 12, 0x1111, 1, static_cast<std::int32_t>(net.GetLinkId(onward)), {}},
  };
  EXPECT_EQ(expected, queued);
}

}  // namespace

// What the map compiler writes for the guidance at junctions, read back through the engine's real
// map data server the way the junction layers read it: node kinds of the node table, the link
// attributes of type-8 records (inside a junction, slip road, roundabout ring, the partner of a
// divided road's carriageway) and lane groups from turn:lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/MapRequestResults.h"
#include "engine/mapserver/RouteLinkInfo.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "support/CompiledMap.h"
#include "support/OsmFixture.h"
#include "tools/mapc/JunctionStage.h"
#include "tools/mapc/MapCompiler.h"

namespace {

bool Near(const MapPoint& a, const MapPoint& b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

struct NoCallback : NavJobCallback {
  void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
};

class MapCompilerJunctionTest : public ::testing::Test {
 protected:
  void Compile() {
    MapCompilerOptions options;
    options.inputs = {osm.Write("junctions.osm")};
    options.output = osm.Folder() + "/junctions.psf";
    MapCompiler compiler;
    CompileSummary summary;
    ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
    ASSERT_TRUE(map.Load(options.output));
    for (const std::string& p : map.problems) ADD_FAILURE() << p;
    std::ifstream in(options.output, std::ios::binary);
    stack = std::make_unique<memorymap::MapServerStack>(
        std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(stack->Usable());
  }

  // The id of the link drawn from grid point a to grid point b (0 when there is none).
  std::uint32_t Link(double rowA, double colA, double rowB, double colB) const {
    const MapPoint a = OsmFixture::Point(rowA, colA), b = OsmFixture::Point(rowB, colB);
    for (const CompiledRoad& r : map.roads) {
      if (Near(r.points.front(), a) && Near(r.points.back(), b)) return r.blockId << 8 | r.element;
    }
    ADD_FAILURE() << "no link from (" << rowA << "," << colA << ") to (" << rowB << "," << colB << ")";
    return 0;
  }

  RouteLinkInfo Info(std::uint32_t link, std::uint8_t selector = 0) {
    RouteLinkInfo info;
    int flag = 0, id = 0;
    EXPECT_EQ(0, stack->server.SubmitType8(link, selector, &flag, &info, &callback, &id, 0, 0));
    EXPECT_EQ(0, flag);
    return info;
  }

  // The kind of the node at one end of a link (direction 1 its first node, 0 its last).
  int NodeKind(std::uint32_t link, std::uint8_t direction) {
    int flag = 0, id = 0;
    LinkNodeRecord* node = nullptr;
    EXPECT_EQ(0, stack->server.SubmitLinkRequest(link, direction, &flag, &callback, &id, &node, 0, 0));
    const int kind = node != nullptr && flag == 0 ? node->nodeByte : -1;
    delete node;
    return kind;
  }

  OsmFixture osm;
  CompiledMap map;
  std::unique_ptr<memorymap::MapServerStack> stack;
  NoCallback callback;
};

//  row  1:             4
//                      |                 a crossing of two roads at 2, a road end at 1, 3 and 4;
//  row  0:   1 ------- 2 ------- 3       a slip road 3 -> 5 (primary_link)
//                                 \.
//  row -1:                          5
//
//  row -3:          10                   ring 10 -> 11 -> 12 -> 13 -> 10 (counter-clockwise) with
//  row -2:   21 - 13      11 - 20        arms at 11 and 13
//  row -1:          12
//
//  row -3:                 30 -> 31      ring 30 -> 31 -> 32 -> 33 -> 30 (clockwise), one arm at 32
//  row -4:                 33 <- 32 - 34
//
//  row -6:          52                   ring of two ways, 50 -> 51 -> 52 and 52 -> 53 -> 50
//  row -7:   53          51 - 54         (counter-clockwise), one arm at 51
//  row -8:          50
TEST_F(MapCompilerJunctionTest, NodeKindsRingsAndSlipRoads) {
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  osm.Node(3, 0, 2);
  osm.Node(4, 1, 1);
  osm.Node(5, -1, 3);
  osm.Way(100, {1, 2, 3}, {{"highway", "residential"}, {"name", "Main"}});
  osm.Way(101, {2, 4}, {{"highway", "residential"}, {"name", "Side"}});
  osm.Way(102, {3, 5}, {{"highway", "primary_link"}});
  osm.Node(10, -3, 6);
  osm.Node(11, -2, 7);
  osm.Node(12, -1, 6);
  osm.Node(13, -2, 5);
  osm.Node(20, -2, 8);
  osm.Node(21, -2, 4);
  osm.Way(103, {10, 11, 12, 13, 10}, {{"highway", "tertiary"}, {"junction", "roundabout"}});
  osm.Way(104, {11, 20}, {{"highway", "tertiary"}});
  osm.Way(105, {13, 21}, {{"highway", "tertiary"}});
  osm.Node(30, -3, 10);
  osm.Node(31, -3, 11);
  osm.Node(32, -4, 11);
  osm.Node(33, -4, 10);
  osm.Node(34, -4, 12);
  osm.Way(106, {30, 31, 32, 33, 30}, {{"highway", "tertiary"}, {"junction", "roundabout"}});
  osm.Way(107, {32, 34}, {{"highway", "tertiary"}});
  osm.Node(50, -8, 15);
  osm.Node(51, -7, 16);
  osm.Node(52, -6, 15);
  osm.Node(53, -7, 14);
  osm.Node(54, -7, 17);
  osm.Way(108, {50, 51, 52}, {{"highway", "tertiary"}, {"junction", "roundabout"}});
  osm.Way(109, {52, 53, 50}, {{"highway", "tertiary"}, {"junction", "roundabout"}});
  osm.Way(110, {51, 54}, {{"highway", "tertiary"}});
  Compile();

  struct Case {
    const char* what;
    std::uint32_t link;
    std::uint8_t direction;  // 1 first node, 0 last
    int kind;
  };
  const Case cases[] = {
      {"a crossing", Link(0, 0, 0, 1), 0, 1},
      {"a road end", Link(0, 0, 0, 1), 1, 0},
      {"the end of a way where a slip road goes on", Link(0, 1, 0, 2), 0, 0},
      {"an arm of a counter-clockwise ring", Link(-2, 7, -2, 8), 1, 3},
      {"a ring node without arm", Link(-3, 6, -2, 7), 1, 3},
      {"an arm of a clockwise ring", Link(-4, 11, -4, 12), 1, 4},
      {"an arm of a ring of two ways", Link(-7, 16, -7, 17), 1, 3},
      {"where the two ways of a ring meet", Link(-6, 15, -8, 15), 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.kind, NodeKind(c.link, c.direction));
  }

  const RouteLinkInfo ring = Info(Link(-3, 6, -2, 7));
  EXPECT_EQ(1, ring.roundabout);
  EXPECT_EQ(0, ring.backwardSpeed);  // rings are one-way
  EXPECT_EQ(0, Info(Link(-2, 7, -2, 8)).roundabout);
  EXPECT_EQ(1, Info(Link(0, 2, -1, 3)).elementFlag4);  // the slip road's second attribute flag
  EXPECT_EQ(0, Info(Link(0, 0, 0, 1)).elementFlag4);
}

// A divided road ("Ring") crossed by a road whose short piece between the carriageways lies
// inside the junction:
//
//  row 1.0002:          N1 ------> E0         north carriageway, east-bound
//               W0 ---> N1          \.
//  row 1.0001:  W0       |  (22 m)   E0 ---- 9 (two-way "Ring")
//               W0 <--- N2          /
//  row 1.0:             N2 <------ E0         south carriageway, west-bound
//                        |
//  row 0:                S (the crossing road runs S - N2 - N1 - T, T at row 2)
TEST_F(MapCompilerJunctionTest, DividedRoadsPairTheirCarriagewaysAndPassOverTheCrossing) {
  osm.Node(1, 1.0001, 0);     // W0
  osm.Node(2, 1.0002, 1);     // N1
  osm.Node(3, 1.0, 1);        // N2
  osm.Node(4, 1.0001, 2);     // E0
  osm.Node(5, 1.0001, 3);     // 9
  osm.Node(6, 1.0001, -1);    // west of W0
  osm.Node(7, 0, 1);          // S
  osm.Node(8, 2, 1);          // T
  const OsmFixture::Tags ring = {{"highway", "secondary"}, {"name", "Ring"}, {"oneway", "yes"}};
  osm.Way(200, {1, 2, 4}, ring);
  osm.Way(201, {4, 3, 1}, ring);
  osm.Way(202, {6, 1}, {{"highway", "secondary"}, {"name", "Ring"}});
  osm.Way(203, {4, 5}, {{"highway", "secondary"}, {"name", "Ring"}});
  osm.Way(204, {7, 3, 2, 8}, {{"highway", "residential"}, {"name", "Cross"}});
  Compile();

  const std::uint32_t inside = Link(1.0, 1, 1.0002, 1);
  const std::uint32_t westEast = Link(1.0001, 0, 1.0002, 1), eastWest = Link(1.0, 1, 1.0001, 0);
  const std::uint32_t northEast = Link(1.0002, 1, 1.0001, 2), southWest = Link(1.0001, 2, 1.0, 1);
  EXPECT_EQ(1, Info(inside).passOver);
  EXPECT_EQ(0, Info(Link(0, 1, 1.0, 1)).passOver);
  EXPECT_EQ(0, Info(westEast).passOver);

  struct Pair {
    const char* what;
    std::uint32_t link;
    std::uint32_t partner;
  };
  const Pair pairs[] = {
      {"west of the crossing, east-bound", westEast, eastWest},
      {"west of the crossing, west-bound", eastWest, westEast},
      {"east of the crossing, east-bound", northEast, southWest},
      {"east of the crossing, west-bound", southWest, northEast},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    const RouteLinkInfo info = Info(p.link);
    EXPECT_NE(0, info.linkKind);
    EXPECT_EQ(2, info.attributeKind);  // the partner's full link id
    EXPECT_EQ(p.partner, info.furtherValue);
  }
  // Two-way roads name no partner.
  const RouteLinkInfo twoWay = Info(Link(1.0001, -1, 1.0001, 0));
  EXPECT_EQ(0, twoWay.linkKind);
  EXPECT_EQ(0u, twoWay.furtherValue);
}

// A divided road ("Ring") whose crossing street ("Cross") runs one way over the median at the
// north end of the junction and the other way at its south end, 22 m apart, with a side street
// ("Side") leaving the west carriageway between them (carriageways 20 m apart):
//
//  row  2:            WN     EN
//                     |      ^
//  row  0.2:          W1 <-- E1 <------ (col 2)
//  row  0.1:  Side -- W2     |
//  row  0:            W3 --> E3 ------> (col 2)
//                     v      |
//  row -2:            WS     ES        (west carriageway south-bound, east one north-bound)
//
// Every piece of carriageway between the two crossings lies inside the one junction: otherwise the
// junction splits in two, 22 m apart, and a car going straight on is told to turn onto the road it
// is on.
TEST_F(MapCompilerJunctionTest, CarriagewaysBetweenTwoOneWayCrossingsLieInsideTheJunction) {
  const double west = 0, east = 0.3;
  osm.Node(1, 2, west);      // WN
  osm.Node(2, 0.2, west);    // W1
  osm.Node(3, 0.1, west);    // W2
  osm.Node(4, 0, west);      // W3
  osm.Node(5, -2, west);     // WS
  osm.Node(11, -2, east);    // ES
  osm.Node(12, 0, east);     // E3
  osm.Node(13, 0.2, east);   // E1
  osm.Node(14, 2, east);     // EN
  osm.Node(21, 0.2, 2);
  osm.Node(22, 0, 2);
  osm.Node(23, 0.1, -2);
  const OsmFixture::Tags ring = {{"highway", "secondary"}, {"name", "Ring"}, {"oneway", "yes"}};
  const OsmFixture::Tags cross = {{"highway", "residential"}, {"name", "Cross"}, {"oneway", "yes"}};
  osm.Way(300, {1, 2, 3, 4, 5}, ring);
  osm.Way(301, {11, 12, 13, 14}, ring);
  osm.Way(302, {21, 13, 2}, cross);
  osm.Way(303, {4, 12, 22}, cross);
  osm.Way(304, {3, 23}, {{"highway", "residential"}, {"name", "Side"}});
  Compile();

  struct Case {
    const char* what;
    std::uint32_t link;
    int passOver;
  };
  const Case cases[] = {
      {"the north crossing", Link(0.2, east, 0.2, west), 1},
      {"the south crossing", Link(0, west, 0, east), 1},
      {"the east carriageway between them", Link(0, east, 0.2, east), 1},
      {"the west carriageway to the side street", Link(0.2, west, 0.1, west), 1},
      {"the west carriageway from the side street", Link(0.1, west, 0, west), 1},
      {"the west carriageway before the junction", Link(2, west, 0.2, west), 0},
      {"the west carriageway after it", Link(0, west, -2, west), 0},
      {"the east carriageway after it", Link(0.2, east, 2, east), 0},
      {"the side street", Link(0.1, west, 0.1, -2), 0},
      {"the crossing street beyond", Link(0, east, 0, 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.passOver, Info(c.link).passOver);
  }
}

// Lanes of both directions of a road between two crossings:
//
//  row  1:              N
//                       |
//  row  0:    W ------- C ------- E      way 40 P -> C: turn:lanes:forward "left|through;right",
//                       |                turn:lanes:backward "left|right" (at P, driving south)
//  row -1:   PW ------- P ------- PE
TEST_F(MapCompilerJunctionTest, TurnLanesBecomeLaneGroupsWithTheirArms) {
  osm.Node(1, -1, 1);  // P
  osm.Node(2, 0, 1);   // C
  osm.Node(3, 1, 1);   // N
  osm.Node(4, 0, 0);   // W
  osm.Node(5, 0, 2);   // E
  osm.Node(6, -1, 0);  // PW
  osm.Node(7, -1, 2);  // PE
  osm.Way(40, {1, 2},
          {{"highway", "tertiary"}, {"name", "Approach"}, {"turn:lanes:forward", "left|through;right"},
           {"turn:lanes:backward", "left|right"}});
  osm.Way(41, {2, 3}, {{"highway", "tertiary"}});
  osm.Way(42, {4, 2}, {{"highway", "tertiary"}});
  osm.Way(43, {2, 5}, {{"highway", "tertiary"}});
  osm.Way(44, {6, 1, 7}, {{"highway", "tertiary"}});
  // A one-way road whose lanes cannot all be matched keeps none.
  osm.Node(8, 2, 1);
  osm.Way(45, {8, 3}, {{"highway", "tertiary"}, {"oneway", "yes"}, {"turn:lanes", "left|right"}});
  osm.Node(9, 1, 0);
  osm.Way(46, {3, 9}, {{"highway", "tertiary"}});
  Compile();

  const std::uint32_t approach = Link(-1, 1, 0, 1);
  const std::uint32_t north = Link(0, 1, 1, 1), west = Link(0, 0, 0, 1), east = Link(0, 1, 0, 2);
  const std::uint32_t pWest = Link(-1, 0, -1, 1), pEast = Link(-1, 1, -1, 2);
  const RouteLinkInfo info = Info(approach, 255);
  ASSERT_EQ(1u, info.entries.size());
  const RouteLaneEntry& entry = info.entries[0];
  EXPECT_EQ(0b0011, entry.valueA);  // two lanes driving P -> C
  EXPECT_EQ(0b1100, entry.valueB);  // two lanes driving C -> P
  // Arrow kinds: 1 through, 3 left, 6 right; lane bits from the right-hand lane of P -> C.
  auto arrow = [](int lane, bool backward, int kind, std::uint32_t target) {
    RouteLaneItem item;
    item.flagA = backward ? 0 : 1;
    item.flagB = 1;
    item.codeHigh = static_cast<std::uint8_t>(lane);
    item.codeLow = static_cast<std::uint8_t>(kind);
    item.value = target;
    return item;
  };
  EXPECT_EQ((std::vector<RouteLaneItem>{arrow(1, false, 3, west), arrow(0, false, 1, north), arrow(0, false, 6, east),
                                         arrow(2, true, 3, pEast), arrow(3, true, 6, pWest)}),
            entry.items);
  EXPECT_EQ(entry.items.size(), entry.count);

  EXPECT_TRUE(Info(Link(2, 1, 1, 1), 255).entries.empty());  // "left" at a junction without a left arm
  EXPECT_TRUE(Info(north, 255).entries.empty());
}

TEST(LaneItemsTest, GroupsThatDoNotFitAnItemAreRefused) {
  auto arrows = [](int count, bool distinctTargets) {
    MapLaneGroup g;
    g.firstToLast = 1;
    for (int i = 0; i < count; ++i) g.arrows.push_back({0, false, 1, distinctTargets ? 0x100u + i : 0x100u});
    return g;
  };
  MapLaneGroup farLane;
  farLane.arrows = {{10, false, 1, 0x100}};
  MapLaneGroup farMask;
  farMask.firstToLast = 1u << 10;
  MapLaneGroup badKind;
  badKind.arrows = {{0, false, 16, 0x100}};
  struct Case {
    const char* what;
    MapLaneGroup group;
    bool fits;
  };
  const Case cases[] = {
      {"sixteen arms", arrows(16, true), true},
      {"seventeen arms", arrows(17, true), false},
      {"the largest item", arrows(121, false), true},  // 8 + 4 + 2 x 121 = 254 bytes
      {"an item beyond 255 bytes", arrows(122, false), false},
      {"a lane beyond 9", farLane, false},
      {"a mask beyond lane 9", farMask, false},
      {"an arrow kind beyond 15", badKind, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(c.fits, EncodeLaneItems({c.group}, bytes, error)) << error;
    EXPECT_EQ(c.fits, error.empty());
    // A road with such lanes is refused with the reason, not written half.
    MapBlockWriter w;
    const int a = w.AddNode(0, 0), b = w.AddNode(100, 0);
    RoadSpec road;
    road.lanes = {c.group};
    EXPECT_EQ(c.fits, w.AddRoad(a, b, road) >= 0);
  }
}

TEST(TurnLanesTest, ValuesBecomeArrowKindsLaneByLane) {
  struct Case {
    const char* value;
    std::vector<std::vector<std::uint8_t>> lanes;
  };
  const Case cases[] = {
      {"", {}},
      {"left|through;right", {{kArrowLeft}, {kArrowThrough, kArrowRight}}},
      {"|through|", {{kArrowNone}, {kArrowThrough}, {kArrowNone}}},
      {"none;right|slight_left|sharp_right", {{kArrowRight}, {kArrowSlightLeft}, {kArrowSharpRight}}},
      {"reverse;left| merge_to_right ", {{kArrowLeft, kArrowReverse}, {kArrowMergeToRight}}},
      {"left;left|unknown", {{kArrowLeft}, {kArrowNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.lanes, ParseTurnLanes(c.value));
  }
}

}  // namespace

// The map data server's requests on the fixture town (see support/MapServerFixture.h for the
// drawing): nearest road with and without heading, element points and paths, the links at a node
// (also across a block border), link information, the node at a link end, names, run tables and
// whether blocks lie near a point. Every answer is checked twice: with blocks that the host reads
// at once (the request finishes inside the submit call) and with blocks that arrive later from the
// host (the request is pending and the callback reports its end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/LinkId.h"
#include "support/MapServerFixture.h"

namespace {

using Town = TownMap;

// The parameter of the whole suite. kLater makes Open turn on background reads; kAtOnce leaves the
// harness as it was built.
enum class Delivery { kAtOnce, kLater };

// Gives the readable suffix of a test instance. Whatever is not kAtOnce is called "Later", so a
// third delivery would need its own name here, because googletest wants the suffixes of a suite to
// be unique.
std::string DeliveryName(const testing::TestParamInfo<Delivery>& info) {
  return info.param == Delivery::kAtOnce ? "AtOnce" : "Later";
}

// The direction bit of a link ID. In an answer it says that travel runs against the drawing; the
// requests that get it as input below must answer as if it were absent.
constexpr std::uint32_t kReverse = 1u << 27;

// Fixture that owns one server on the town's map and drives requests through it. Tests hand their
// submission to Run as a lambda and afterwards look at the out parameters, so the same test body
// serves both deliveries.
class MapServerRequestTest : public testing::TestWithParam<Delivery> {
 protected:
  // Builds the town with the given options and replaces the current harness. SetUp has already
  // opened the default town, so a test that needs another one calls Open again before its first
  // request.
  void Open(const Town::Options& options = {}) {
    // Build fills this list while it produces the file image, so AddBlocks may run only after the
    // harness has been constructed from that image.
    std::vector<MapFileWriter::IndexedBlock> blocks;
    harness = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{Town::Build(options, &blocks)});
    harness->AddBlocks(blocks);
    if (GetParam() == Delivery::kLater) harness->h.files.SetBackgroundReads(true);
  }
  void SetUp() override { Open(); }

  MapDataServer& Server() { return harness->server; }

  // Runs one submission: a request that finished at once has no callback; a pending one has
  // exactly one, after the reads it waits for were finished.
  void Run(const std::function<int(int* id)>& submit) {
    // The callback collects calls over the whole test, and many tests call Run in a loop. The
    // counts are therefore compared with the one taken here, not with zero. Variables the
    // submission points to must live until Run returns, because a pending request fills them
    // later.
    const std::size_t before = callback.Count();
    int id = -1;
    // Zero means the request finished inside the call; another value means it is pending and will
    // report through the callback.
    const int result = submit(&id);
    if (result == 0) {
      EXPECT_EQ(Server().FinishRequest(id), 0) << "a finished request is gone";
    } else {
      // An EXPECT, so the wait below still happens after a failure and the request is not left
      // running against the caller's local variables.
      EXPECT_EQ(GetParam(), Delivery::kLater) << "reads at once never leave a request pending";
      // A failing ASSERT leaves Run, not the test that called it; the caller goes on to its own
      // checks.
      ASSERT_TRUE(harness->DriveUntil([&] { return callback.Count() > before; })) << "no callback";
      const auto calls = callback.Calls();
      EXPECT_EQ(calls.back().requestId, id);
      // Each submission in these tests passes 11 and 22 as its last two arguments; the callback
      // must hand both back unchanged and in this order.
      EXPECT_EQ(calls.back().userValue, 11u);
      EXPECT_EQ(calls.back().secondValue, 22u);
    }
    // Give the worker time to take the finished request out, then check nothing is held.
    ASSERT_TRUE(harness->DriveUntil([&] { return Server().GetRequestCount() == 0; }));
    // Counted again after the request is gone: a request that finished at once must not have
    // called back, and a pending one must not have called twice.
    EXPECT_EQ(callback.Count(), before + (result == 0 ? 0 : 1));
    // The caller has not freed its results yet at this point, so this also shows that results do
    // not keep references held.
    EXPECT_EQ(harness->HeldReferences(), 0);
  }

  // Replaced by each Open, which destroys the previous server along with its harness.
  std::unique_ptr<ServerHarness> harness;
  // Shared by all requests of a test; it stays the same object when Open replaces the harness.
  WaitingCallback callback;
};

// Runs each TEST_P below twice, once per delivery, with a fresh fixture each time.
INSTANTIATE_TEST_SUITE_P(Delivery, MapServerRequestTest, testing::Values(Delivery::kAtOnce, Delivery::kLater),
                         DeliveryName);

// One query and the single result it must give.
struct NearestCase {
  const char* what;
  MapPoint point;
  // In degrees; 367 stands for no heading.
  std::int16_t heading;
  std::uint8_t nearestMode;
  std::uint32_t link;  // with the direction bit
  // Index of the matched segment, counted in the drawing's direction even when the link is
  // reversed: heading west on Main Street still gives 0.
  std::uint8_t segment;
};

// The score is the distance plus half the heading difference. At (300,520) North Road is at
// distance 0 but 90 degrees off for a heading of 90, so it scores 45; Bridge Street is 20 away and
// along the heading, so it wins with 20. Main Street's first segment is drawn at about 79 degrees;
// a heading of 270 is 169 off, more than 90, so the two-way road is turned and gets the direction
// bit.
TEST_P(MapServerRequestTest, NearestRoad) {
  const NearestCase cases[] = {
      {"first segment of Main Street", {150, 515}, 367, 0, Town::Link(Town::kP, 0), 0},
      {"second segment of Main Street", {260, 505}, 367, 0, Town::Link(Town::kP, 0), 1},
      {"heading east along Main Street", {150, 515}, 90, 0, Town::Link(Town::kP, 0), 0},
      {"heading west against its drawing", {150, 515}, 270, 0, Town::Link(Town::kP, 0) | kReverse, 0},
      {"one-way against the drawing: always reversed", {400, 400}, 367, 0, Town::Link(Town::kQ, 1) | kReverse, 0},
      {"on North Road without heading", {300, 520}, 367, 0, Town::Link(Town::kP, 1), 0},
      {"heading east: Bridge Street beats the one-way going north", {300, 520}, 90, 0, Town::Link(Town::kP, 2), 0},
      {"heading west: Bridge Street reversed", {300, 520}, 270, 0, Town::Link(Town::kP, 2) | kReverse, 0},
      {"nearest mode", {150, 515}, 367, 1, Town::Link(Town::kP, 0), 0},
      {"the motorway on level 2", {1000, 3004}, 367, 0, Town::Link(Town::kR, 0), 0},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value the server does not answer with, so a flag that was never written fails
    // the check. The other tests do the same.
    int flag = -1;
    NearestRoadResultArray* results = nullptr;
    Run([&](int* id) {
      return Server().SubmitNearestRoad(c.point, c.heading, c.nearestMode, &flag, &results, &callback, id, 11, 22);
    });
    EXPECT_EQ(flag, 0);
    ASSERT_NE(results, nullptr);
    NearestRoadResult expected;
    expected.linkId = c.link;
    expected.segmentIndex = c.segment;
    // Compares whole arrays, so a second result would fail as well as a wrong one.
    EXPECT_EQ(*results, NearestRoadResultArray{expected});
    // The server allocates the array and the caller frees it; the call also resets the caller's
    // pointer to null.
    MapDataServer::FreeResultArray(results);
    EXPECT_EQ(results, nullptr);
  }
}

TEST_P(MapServerRequestTest, NearestRoadFarFromEveryBlockFallsBackToTheNearestBlocks) {
  // Nothing lies within 250 units on any level; the retry on level 0 takes the nearest blocks.
  int flag = -1;
  NearestRoadResultArray* results = nullptr;
  Run([&](int* id) { return Server().SubmitNearestRoad({-4950, -4000}, 367, 0, &flag, &results, &callback, id, 11, 22); });
  EXPECT_EQ(flag, 0);
  ASSERT_NE(results, nullptr);
  // The fallback also gives one road, not a list of all that the nearest blocks contain.
  ASSERT_EQ(results->size(), 1u);
  // The far road, 1000 units away, is nearer than every road of the town.
  EXPECT_EQ(link_id::BlockId((*results)[0].linkId), Town::kS);
  MapDataServer::FreeResultArray(results);
}

// The point lies by Main Street, where the default town gives a match. Without level 0 the flag
// becomes 1, yet the array still exists, is empty and has to be freed.
TEST_P(MapServerRequestTest, NearestRoadWithoutAnyBlockOnLevel0FindsNothing) {
  Open({.withLevel0 = false});
  int flag = -1;
  NearestRoadResultArray* results = nullptr;
  Run([&](int* id) { return Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &callback, id, 11, 22); });
  EXPECT_EQ(flag, 1);
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->empty());
  MapDataServer::FreeResultArray(results);
}

// Asks for the points of one polyline of an element. An answer may fail at two stages: an unknown
// element leaves the polyline count untouched, while a known element without the requested
// polyline still reports how many it has.
TEST_P(MapServerRequestTest, ElementPoints) {
  const std::vector<MapPoint> mainStreet{{100, 500}, {200, 520}, {300, 500}};
  struct Case {
    const char* what;
    std::uint32_t element;
    std::uint8_t polyline;
    // Without a node a null pointer is passed, and the found byte then keeps its initial 9. With a
    // node it becomes 1 if the element starts there, otherwise 0.
    std::optional<std::uint32_t> node;
    int flag;
    // The 77 of the unknown element is the initial value below, meaning the server did not write
    // it.
    std::uint32_t polylines;
    std::uint8_t found;
    std::vector<MapPoint> points;
  };
  const Case cases[] = {
      {"Main Street", Town::Link(Town::kP, 0), 0, std::nullopt, 0, 1, 9, mainStreet},
      {"starting at a", Town::Link(Town::kP, 0), 0, Town::Link(Town::kP, 0), 0, 1, 1, mainStreet},
      {"not starting at b", Town::Link(Town::kP, 0), 0, Town::Link(Town::kP, 1), 0, 1, 0, mainStreet},
      {"second polyline", Town::Link(Town::kP, 3), 1, std::nullopt, 0, 2, 9, {{500, 750}, {600, 760}, {650, 720}, {700, 700}}},
      {"Bridge Street ends in another block", Town::Link(Town::kP, 2), 0, std::nullopt, 0, 1, 9, {{300, 500}, {400, 500}}},
      {"a polyline that is not there", Town::Link(Town::kP, 0), 3, std::nullopt, 1, 1, 9, {}},
      {"an element of no block", Town::Link(0x777, 0), 0, std::nullopt, 1, 77, 9, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = -1;
    std::uint8_t found = 9;
    std::uint32_t polylines = 77;
    MapPointList* points = nullptr;
    Run([&](int* id) {
      return Server().SubmitElementPoints(c.element, c.node ? &*c.node : nullptr, &found, &flag, &points, &polylines,
                                          c.polyline, &callback, id, 11, 22);
    });
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(polylines, c.polylines);
    EXPECT_EQ(found, c.found);
    // A list is handed out even when the flag is 1; it is empty and must be freed like the others.
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(*points, c.points);
    MapDataServer::FreeElementLists(points);
  }

  // Points are appended to a list the caller already has.
  int flag = -1;
  // One point is already in the list and Main Street adds three, which makes 4. The list lives on
  // the stack, so it must not go to FreeElementLists. The null arguments show that the found byte
  // and the polyline count are optional.
  MapPointList mine{{1, 2}};
  MapPointList* holder = &mine;
  Run([&](int* id) {
    return Server().SubmitElementPoints(Town::Link(Town::kP, 0), nullptr, nullptr, &flag, &holder, nullptr, 0,
                                        &callback, id, 11, 22);
  });
  EXPECT_EQ(holder, &mine);
  EXPECT_EQ(mine.size(), 4u);
}

// Asks for an element's path, whole or one polyline, in either direction. The element has two
// polylines, p0 and p1, that meet at (500,750).
TEST_P(MapServerRequestTest, ElementPath) {
  const std::vector<MapPoint> p0{{300, 700}, {400, 750}, {500, 750}};
  const std::vector<MapPoint> p1{{500, 750}, {600, 760}, {650, 720}, {700, 700}};
  // The meeting point stays in the path twice, once from each polyline, so the whole path has 3 +
  // 4 = 7 points.
  std::vector<MapPoint> whole = p0;
  whole.insert(whole.end(), p1.begin(), p1.end());
  const auto reversed = [](std::vector<MapPoint> v) {
    std::reverse(v.begin(), v.end());
    return v;
  };
  // Nodes and elements are numbered by the same scheme. As a node, c is the first end of the
  // element; g is the element itself and, used as a node, also its last end.
  const std::uint32_t c = Town::Link(Town::kP, 2), g = Town::Link(Town::kP, 3);
  struct Case {
    const char* what;
    // With orient set, the node decides the direction: the first end clears reverse, the last end
    // sets it, and a node at neither end leaves it as given. The polyline index first counts in
    // the direction of travel, so reversed index 0 of two is p1 mirrored and index 1 is p0
    // mirrored.
    std::uint8_t reverse, orient, whole, first;
    std::optional<std::uint32_t> node;
    std::vector<MapPoint> points;
  };
  const Case cases[] = {
      {"whole element", 0, 0, 1, 0, std::nullopt, whole},
      {"whole element reversed: 3 + 4 points from the back", 1, 0, 1, 0, std::nullopt, reversed(whole)},
      {"first polyline", 0, 0, 0, 0, std::nullopt, p0},
      {"first polyline reversed is the mirrored one", 1, 0, 0, 0, std::nullopt, reversed(p1)},
      {"second polyline reversed", 1, 0, 0, 1, std::nullopt, reversed(p0)},
      {"oriented from the last node", 0, 1, 1, 0, g, reversed(whole)},
      {"oriented from the first node clears reverse", 1, 1, 1, 0, c, whole},
      {"orientation by a node of neither end keeps reverse", 1, 1, 1, 0, Town::Link(Town::kP, 1), reversed(whole)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int flag = -1;
    MapPointList* points = nullptr;
    std::uint16_t count = 0;
    std::uint32_t polylines = 0;
    std::uint8_t found = 9;
    Run([&](int* id) {
      return Server().SubmitElementPath(g, k.node ? &*k.node : nullptr, &found,
                                        k.reverse, k.orient, k.whole, &flag, &points, &count, &polylines, k.first,
                                        &callback, id, 11, 22);
    });
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(polylines, 2u);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(*points, k.points);
    EXPECT_EQ(count, k.points.size());
    // The byte tells whether the node is the element's first end, so it is 0 for the last end too,
    // although that node does orient the path. Without a node it is not checked.
    if (k.node) {
      EXPECT_EQ(found, *k.node == c ? 1 : 0);
    }
    MapDataServer::FreeElementLists(points);
  }
}

// Asks for the links at one end of a link, the turn weight for each and the node's ID. The
// arriving link is itself in the list, and its position there is the slot that selects the mask
// bit.
TEST_P(MapServerRequestTest, LinkShape) {
  const std::uint32_t e0 = Town::Link(Town::kP, 0), e1 = Town::Link(Town::kP, 1), e2 = Town::Link(Town::kP, 2),
                      e3 = Town::Link(Town::kP, 3), q0 = Town::Link(Town::kQ, 0), q1 = Town::Link(Town::kQ, 1);
  struct Case {
    const char* what;
    std::uint32_t link;
    // 1 takes the node at the link's start, 0 the node at its end.
    std::uint8_t direction;
    std::vector<std::uint32_t> links;
    // In the order of links. Arriving on e1 at b means slot 1: bit 1 is set in 0b110 but not in
    // 0b001 or 0b000, which gives 100, 50, 50. Arriving on e0 tests bit 0, which only slot 1 has,
    // so the result is 50, 100, 50.
    std::vector<std::uint8_t> weights;
    std::uint32_t node;
  };
  // b's turn masks (weight mode 1): slot 0 0b110, slot 1 0b001, slot 2 0b000; link k gets 100 when
  // bit (arriving slot) of its mask is set.
  const Case cases[] = {
      {"arriving on e0 at b", e0, 0, {e0, e1, e2}, {50, 100, 50}, Town::Link(Town::kP, 1)},
      {"arriving on e1 at b", e1, 1, {e0, e1, e2}, {100, 50, 50}, Town::Link(Town::kP, 1)},
      {"arriving on e2 at b (position 2)", e2, 1, {e0, e1, e2}, {100, 50, 50}, Town::Link(Town::kP, 1)},
      {"the direction bit does not matter", e2 | kReverse, 1, {e0, e1, e2}, {100, 50, 50}, Town::Link(Town::kP, 1)},
      {"end node in the next block (mode 0)", e2, 0, {q0, q1, e2}, {100, 100, 100}, Town::kNodeX},
      {"mode 2 gives no weights", e1, 0, {e1, e3}, {}, Town::Link(Town::kP, 2)},
      {"a node without turn masks allows every turn", q1, 1, {q1}, {100}, Town::Link(Town::kQ, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = -1;
    IdList* links = nullptr;
    ByteArray* weights = nullptr;
    std::uint32_t node = 0;
    Run([&](int* id) {
      return Server().SubmitLinkShape(c.link, c.direction, &links, &weights, &node, &flag, &callback, id, 11, 22);
    });
    EXPECT_EQ(flag, 0);
    ASSERT_NE(links, nullptr);
    // The weight list exists even for a node that has no weights; it is then empty.
    ASSERT_NE(weights, nullptr);
    // Both lists are copied into vectors so that a failure prints the whole contents next to the
    // expected ones.
    std::vector<std::uint32_t> gotLinks;
    for (int i = 0; i < links->GetSize(); ++i) gotLinks.push_back((*links)[i]);
    std::vector<std::uint8_t> gotWeights;
    for (int i = 0; i < weights->GetSize(); ++i) gotWeights.push_back((*weights)[i]);
    EXPECT_EQ(gotLinks, c.links);
    EXPECT_EQ(gotWeights, c.weights);
    EXPECT_EQ(node, c.node);
    // Frees both lists together and sets both pointers to null.
    MapDataServer::FreeLinkShapeResults(links, weights);
    EXPECT_EQ(links, nullptr);
    EXPECT_EQ(weights, nullptr);
  }
}

// Asks for the record of the node at one end of a link. Bridge Street belongs to P but ends at a
// node stored in Q, so its answer needs both blocks and must equal the one for South Lane, which
// belongs to Q itself.
TEST_P(MapServerRequestTest, LinkNode) {
  struct Case {
    const char* what;
    std::uint32_t link;
    std::uint8_t direction;
    LinkNodeRecord node;  // stored coordinates: P's origin is (100,500), Q's (400,300)
  };
  // Relative to P's origin: (100,500) + (200,0) = (300,500), where Main Street ends.
  const LinkNodeRecord b{Town::Link(Town::kP, 1), 4, 200, 0};
  // Relative to Q's origin, although Bridge Street is asked for by its ID in P: (400,300) +
  // (0,200) = (400,500), the last point of Bridge Street.
  const LinkNodeRecord x{Town::kNodeX, 3, 0, 200};
  const Case cases[] = {
      {"start of Main Street", Town::Link(Town::kP, 0), 1, {Town::Link(Town::kP, 0), 0, 0, 0}},
      {"end of Main Street", Town::Link(Town::kP, 0), 0, b},
      {"end of Bridge Street, read from the next block", Town::Link(Town::kP, 2), 0, x},
      {"the same with the direction bit", Town::Link(Town::kP, 2) | kReverse, 0, x},
      {"end of South Lane", Town::Link(Town::kQ, 1), 0, x},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = -1;
    LinkNodeRecord* node = nullptr;
    Run([&](int* id) { return Server().SubmitLinkRequest(c.link, c.direction, &flag, &callback, id, &node, 11, 22); });
    EXPECT_EQ(flag, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(*node, c.node);
    MapDataServer::FreeResultArray(node);
  }
}

// Compares the complete information record of one element, asked for as a whole and by polyline.
// The request carries the direction bit, yet speeds, nodes and sectors are expected in the stored
// order, not swapped.
TEST_P(MapServerRequestTest, LinkInfo) {
  RouteLinkInfo all;
  all.flagByte0 = 1;
  all.length = 1234;
  all.elementFlag4 = 1;
  all.roundabout = 1;
  all.byte10 = 1;
  all.attributeKind = 1;
  all.roadClass = 5;
  all.linkKind = 3;
  all.upperKind = 2;
  all.forwardSpeed = 60;
  all.backwardSpeed = 30;
  all.firstNodeSector = 6;
  all.secondNodeSector = 1;
  all.value16 = 9;
  all.attributeByte = 0x2A;
  all.passOver = 1;
  all.extraFlag = 1;
  all.extraValue = 0xDEADBEEF;
  all.firstNode = Town::Link(Town::kP, 2);
  all.secondNode = Town::Link(Town::kP, 3);
  all.entries = {{2, 3, -2, {{1, 1, 5, 1, 0x12345}, {0, 0, 2, 0, 3}}}, {1, 1, 2, {{1, 0, 4, 4, 1}}}};
  // The records for single polylines are derived from the one for all: the lane entries are
  // dropped and the lane byte is filled instead.
  RouteLinkInfo first = all;
  first.entries.clear();
  first.laneByte = 7;
  // Copied after the entries were cleared, so it has none either; the four fields set below are
  // the whole difference between the two polylines.
  RouteLinkInfo second = first;
  second.linkKind = 0;
  second.upperKind = 0;
  second.passOver = 0;
  second.laneByte = 255;
  struct Case {
    const char* what;
    std::uint8_t selector;
    int flag;
    RouteLinkInfo info;
  };
  const Case cases[] = {
      {"every polyline: the lane entries of all, no item value", MapDataServer::kAllPolylines, 0, all},
      {"the first polyline: its item of type 1", 0, 0, first},
      {"the second polyline", 1, 0, second},
      {"a polyline the element does not have", 2, 1, RouteLinkInfo()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = -1;
    // Built anew for each case, so the failing one, which expects a default record, cannot see
    // values of an earlier answer.
    RouteLinkInfo info;
    Run([&](int* id) {
      return Server().SubmitType8(Town::Link(Town::kP, 3) | kReverse, c.selector, &flag, &info, &callback, id, 11, 22);
    });
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(info, c.info);
    // Looking up an item must give null when there are no lane entries, as for a single polyline,
    // and an item when there are.
    EXPECT_EQ(info.GetItemAt(0, 1) != nullptr, !c.info.entries.empty());
  }
}

// The same element as in LinkInfo, whose sectors are 6 and 1 there; in a mirrored block they must
// come out as 1 and 6.
TEST_P(MapServerRequestTest, LinkInfoSectorsOfAMirroredBlock) {
  Open({.mirroredSectors = true});
  int flag = -1;
  RouteLinkInfo info;
  Run([&](int* id) { return Server().SubmitType8(Town::Link(Town::kP, 3), 0, &flag, &info, &callback, id, 11, 22); });
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(info.firstNodeSector, 1);
  EXPECT_EQ(info.secondNodeSector, 6);
}

// Checks two requests whose answers are copies that the caller keeps as plain objects, with no
// free call.
TEST_P(MapServerRequestTest, NamesAndRunTables) {
  struct Case {
    std::uint32_t element;
    int flag;
    const char* name;
  };
  const Case cases[] = {
      {Town::Link(Town::kP, 0), 0, "Main Street"},
      {Town::Link(Town::kP, 2) | kReverse, 0, "Bridge Street"},
      {Town::Link(Town::kQ, 1), 0, "South Lane"},
      {Town::Link(0x777, 1), 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    int flag = -1;
    MapNameRecordCopy record;
    Run([&](int* id) { return Server().SubmitElementScan(c.element, &flag, &record, &callback, id, 11, 22); });
    EXPECT_EQ(flag, c.flag);
    std::uint8_t code = 0;
    if (c.name == nullptr) {
      // An element of no block leaves the record unbound, so its name must not be asked for.
      EXPECT_FALSE(record.IsBound());
    } else {
      ASSERT_TRUE(record.IsBound());
      const MapNameRecordCopy copy = record;  // the copy reads its own bytes
      // Drops the source first, so the name read next can come only from the copy.
      record = MapNameRecordCopy();
      ASSERT_NE(copy.GetPrimaryName(&code), nullptr);
      EXPECT_STREQ(copy.GetPrimaryName(&code), c.name);
    }
  }

  int flag = -1;
  RunTableCopy table;
  Run([&](int* id) { return Server().SubmitType7(Town::Link(Town::kP, 1), &flag, &table, &callback, id, 11, 22); });
  EXPECT_EQ(flag, 0);
  // Items of steps 2 and 3, then the end: entries 2 and 5.
  for (std::uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // A negative offset means there is no item at that index. The steps add up: the first item is
    // at 2, the next at 2 + 3 = 5.
    EXPECT_EQ(table.ItemOffset(i) >= 0, i == 2 || i == 5);
  }
  EXPECT_EQ(table.ItemOffset(5) - table.ItemOffset(2), 3) << "a short item is 3 bytes";
}

// Tells whether a block lies near a point. The limit is close to 10000 units: 12999 - 3000 = 9999
// is still found, while 20000 - 3000 = 17000 is not. Finding nothing is a valid answer, so the
// flag stays 0 in that case too.
TEST_P(MapServerRequestTest, BlockSearch) {
  struct Case {
    MapPoint point;
    std::uint8_t found;
  };
  const Case cases[] = {
      {{1000, 3000}, 1},   // the motorway block on level 2
      {{1000, 12999}, 1},  // 9999 units north of it
      {{1000, 20000}, 0},  // too far; levels 0 and 1 are not searched
      {{400, 500}, 1},     // near P and Q, and within 10000 of the motorway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    int flag = -1;
    std::uint8_t found = 0;
    Run([&](int* id) { return Server().SubmitBlockSearch(c.point, &flag, &found, &callback, id, 11, 22); });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(flag, 0);
  }
}

// The point is the one that finds the motorway block in the default town. That block is on level
// 2, which a map with levels 0 and 1 does not have.
TEST_P(MapServerRequestTest, BlockSearchOnTwoLevelsSearchesNothing) {
  Open({.levelCount = 2});
  int flag = -1;
  std::uint8_t found = 0;
  Run([&](int* id) { return Server().SubmitBlockSearch({1000, 3000}, &flag, &found, &callback, id, 11, 22); });
  EXPECT_EQ(found, 0);
}

// Repeats two queries whose answers are known from the uncompressed town. The first reads a road
// in P; the second follows Bridge Street to its node in Q, so compressed blocks must also work
// when one answer needs two of them.
TEST_P(MapServerRequestTest, CompressedBlocksAnswerTheSame) {
  Open({.compress = true});
  int flag = -1;
  NearestRoadResultArray* results = nullptr;
  Run([&](int* id) { return Server().SubmitNearestRoad({260, 505}, 367, 0, &flag, &results, &callback, id, 11, 22); });
  ASSERT_NE(results, nullptr);
  ASSERT_EQ(results->size(), 1u);
  EXPECT_EQ((*results)[0].linkId, Town::Link(Town::kP, 0));
  EXPECT_EQ((*results)[0].segmentIndex, 1);
  MapDataServer::FreeResultArray(results);

  LinkNodeRecord* node = nullptr;
  Run([&](int* id) { return Server().SubmitLinkRequest(Town::Link(Town::kP, 2), 0, &flag, &callback, id, &node, 11, 22); });
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->nodeId, Town::kNodeX);
  MapDataServer::FreeResultArray(node);
}

}  // namespace

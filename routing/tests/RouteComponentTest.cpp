// The query sequences of the route components, read the way the router stepper reads them: the
// first query that Reset leaves, then one query per Next until it answers false.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/map/MapFileEntry.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "routing/blocks/TraceRegistryComponent.h"
#include "routing/blocks/TrafficAreaComponent.h"
#include "support/MapTestHost.h"

namespace {

struct Query {
  std::int32_t kind;
  std::int32_t level;
  std::int32_t count;  // -1: not compared (area and block queries)
  friend bool operator==(const Query&, const Query&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Query& q) {
    return os << "{kind " << q.kind << ", level " << q.level << ", count " << q.count << "}";
  }
};

std::vector<Query> Sequence(RouteComponentBase& c, int limit = 100) {
  std::vector<Query> out;
  auto take = [&] {
    const bool counted = c.kind == RouteComponentBase::kNearest || c.kind == RouteComponentBase::kCorridorSquare;
    out.push_back({c.kind, c.level, counted ? c.count : -1});
  };
  take();
  while (c.Next() && static_cast<int>(out.size()) < limit) take();
  return out;
}

class RouteComponentTest : public testing::Test {
 protected:
  void SetUp() override {
    info.levelCount = 6;
    info.firstTotal = 40;
    registry.SetMapFilesInfo(&info);
  }
  MapFilesInfo info;
  RoutingBlockRegistry registry;
};

TEST_F(RouteComponentTest, DestinationAreaSequenceByVehicleAndWidening) {
  const std::uint32_t targets[] = {(2u << 29) | (0x400005u << 8) | 3, (0u << 29) | (0x7u << 8) | 1};
  struct Case {
    const char* what;
    std::int32_t naviMode;
    bool widening;
    std::vector<Query> expected;
  } cases[] = {
      {"car", RouteOptions::kCar, false,
       {{4, 0, 50}, {1, 1, 20}, {1, 2, 20}, {1, 3, 10}, {1, 4, 10}, {1, 5, 10}, {2, 2, -1}, {2, 0, -1}}},
      {"pedestrian", RouteOptions::kPedestrian, false,
       {{4, 0, 50}, {1, 1, 20}, {1, 2, 30}, {1, 3, 50}, {1, 4, 100}, {1, 5, 100}, {2, 2, -1}, {2, 0, -1}}},
      {"car widened: whole level 0 first, 20 more on the two top levels", RouteOptions::kCar, true,
       {{3, 0, -1}, {1, 1, 20}, {1, 2, 20}, {1, 3, 10}, {1, 4, 30}, {1, 5, 30}, {2, 2, -1}, {2, 0, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestinationAreaComponent d(&registry);
    d.SetDestination(MapPoint(5000, 7000));
    d.SetTargets(targets, 2);
    RouteOptions options;
    options.naviMode = c.naviMode;
    d.Reset(&options, c.widening);
    ASSERT_NE(d.point, nullptr);
    EXPECT_EQ(*d.point, MapPoint(5000, 7000));
    EXPECT_EQ(Sequence(d), c.expected);
  }
}

TEST_F(RouteComponentTest, RetryOnceForMissingBlocksAndMotorVehicleChains) {
  struct Case {
    std::int32_t naviMode;
    bool widening;
    bool wholeLevels;
    int status;
    bool retry;
  } cases[] = {
      {RouteOptions::kCar, false, false, 3, true},        {RouteOptions::kCar, false, false, 4, true},
      {RouteOptions::kBicycle, false, false, 4, false},   {RouteOptions::kBicycle, false, false, 3, true},
      {RouteOptions::kCar, false, false, 7, false},       {RouteOptions::kCar, true, false, 3, false},
      {RouteOptions::kCar, false, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.naviMode << " widening " << c.widening << " whole " << c.wholeLevels
                                    << " status " << c.status);
    RouteOptions options;
    options.naviMode = c.naviMode;
    options.wholeLevelFlag = c.wholeLevels ? 1 : 0;
    DestinationAreaComponent d(&registry);
    CorridorComponent s(&registry);
    d.Reset(&options, c.widening);
    s.Reset(&options, c.widening);
    EXPECT_EQ(d.ShouldRetry(c.status), c.retry);
    EXPECT_EQ(s.ShouldRetry(c.status), c.retry);
  }
}

TEST_F(RouteComponentTest, WholeLevelFlagQueriesEveryLevelWhole) {
  RouteOptions options;
  options.wholeLevelFlag = 1;
  info.levelCount = 3;
  DestinationAreaComponent d(&registry);
  d.Reset(&options, false);
  EXPECT_EQ(Sequence(d), (std::vector<Query>{{3, 0, -1}, {3, 1, -1}, {3, 2, -1}}));
  CorridorComponent s(&registry);
  s.SetStart(0, {MapPoint(0, 0)}, 0, 0);
  s.SetDestination(MapPoint(900000, 0));
  s.Reset(&options, false);
  EXPECT_TRUE(s.GetSquares().empty());
  EXPECT_EQ(Sequence(s), (std::vector<Query>{{3, 0, -1}, {3, 1, -1}, {3, 2, -1}}));
}

TEST_F(RouteComponentTest, MoreThanSixLevelsStopAfterLevelZero) {
  info.levelCount = 7;
  RouteOptions options;
  DestinationAreaComponent d(&registry);
  const std::uint32_t target = (0x9u << 8) | 2;
  d.SetTargets(&target, 1);
  d.Reset(&options, true);
  // Widening touches no level: there are no levels in use.
  EXPECT_EQ(Sequence(d), (std::vector<Query>{{3, 0, -1}, {2, 0, -1}}));
  EXPECT_EQ(d.GetLevelCountFor(4), 10);
}

TEST_F(RouteComponentTest, CorridorSequenceWithFurtherStartPointsAndSquares) {
  info.levelCount = 4;
  RouteOptions options;
  options.useTollRoads = false;
  CorridorComponent s(&registry);
  s.SetStart(7, {MapPoint(0, 0), MapPoint(1000, 0)}, 0, 0);
  s.SetDestination(MapPoint(100000, 0));
  s.Reset(&options, false);
  ASSERT_EQ(s.GetSquares().size(), 1u);
  EXPECT_EQ(s.GetSquares()[0], CorridorComponent::RectAroundPoint(50000, 0));
  // Around the first point levels 1-3; around the second point the motor-vehicle counts of
  // levels 2 and 3 (levels 0 and 1 have none); then the square on level 1.
  EXPECT_EQ(Sequence(s), (std::vector<Query>{{4, 0, 50}, {1, 1, 20}, {1, 2, 20}, {1, 3, 10}, {1, 2, 10}, {1, 3, 10}, {0, 1, -1}}));
  // Pedestrians have no further-point queries.
  options.naviMode = RouteOptions::kPedestrian;
  s.Reset(&options, false);
  EXPECT_EQ(Sequence(s), (std::vector<Query>{{4, 0, 50}, {1, 1, 20}, {1, 2, 30}, {1, 3, 50}, {0, 1, -1}}));
}

TEST_F(RouteComponentTest, CorridorSquaresByDistance) {
  struct Case {
    const char* what;
    std::int32_t destX;
    bool avoidToll;
    bool widening;
    std::vector<MapPoint> centres;
  } cases[] = {
      {"30000: none", 30000, false, false, {}},
      {"exactly 40000: none", 40000, false, false, {}},
      {"100000: the middle", 100000, false, false, {MapPoint(50000, 0)}},
      {"exactly 180000: the middle", 180000, false, false, {MapPoint(90000, 0)}},
      {"400000: both ends", 400000, false, false, {MapPoint(95000, 0), MapPoint(305000, 0)}},
      // n = 1 + (400000 - 95000) / 179000 = 2 further squares every 200000 from the first.
      {"400000 avoiding tolls", 400000, true, false,
       {MapPoint(95000, 0), MapPoint(305000, 0), MapPoint(295000, 0), MapPoint(495000, 0)}},
      {"400000 widened", 400000, false, true,
       {MapPoint(95000, 0), MapPoint(305000, 0), MapPoint(295000, 0), MapPoint(495000, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RouteOptions options;
    options.useTollRoads = !c.avoidToll;
    CorridorComponent s(&registry);
    s.SetStart(0, {MapPoint(0, 0)}, 0, 0);
    s.SetDestination(MapPoint(c.destX, 0));
    s.Reset(&options, c.widening);
    std::vector<IntRect> expected;
    for (const MapPoint& m : c.centres) expected.push_back(CorridorComponent::RectAroundPoint(m.x, m.y));
    EXPECT_EQ(s.GetSquares(), expected);
  }
  EXPECT_EQ(CorridorComponent::RectAroundPoint(10, 20), IntRect(-89990, 90020, 90010, -89980));
}

// Block totals from damaged headers and routes whose ends lie about 2^32 apart: the expected
// block counts are summed without overflow, the hash maps are sized no larger than the limit, and
// the corridor squares stay within the coordinate range.
TEST_F(RouteComponentTest, HugeTotalsAndFarEndsStayWithinTheLimits) {
  const int kMost = CachedRouteComponent::kMaxExpectedBlocks;
  for (std::int32_t total : {0x7FFFFFFF, 0x10000000, -0x7FFFFFFF - 1}) {
    SCOPED_TRACE(total);
    info.firstTotal = total;
    RouteOptions options;
    options.useTollRoads = false;
    CorridorComponent start(&registry);
    start.SetStart(0, {MapPoint(-2147483647 - 1, -2147483647 - 1)}, 0, 0);
    start.SetDestination(MapPoint(2147483647, 2147483647));
    start.Reset(&options, true);
    DestinationAreaComponent target(&registry);
    target.SetDestination(MapPoint(2147483647, 2147483647));
    target.Reset(&options, true);
    EXPECT_GE(start.GetExpectedBlocks(), 0);
    EXPECT_LE(start.GetExpectedBlocks(), kMost);
    EXPECT_LE(target.GetExpectedBlocks(), kMost);
    EXPECT_FALSE(start.GetSquares().empty());
    for (const IntRect& r : start.GetSquares()) EXPECT_LE(r.left, r.right);
  }
  CorridorComponent component(&registry);
  component.SizeCache(0x7FFFFFFF);
  EXPECT_EQ(component.GetExpectedBlocks(), kMost);
  component.SizeCache(-5);
  EXPECT_EQ(component.GetExpectedBlocks(), 0);
  registry.SizeFor(0x7FFFFFFF);  // sized for the limit, not for 2.5 GB of buckets
}

TEST_F(RouteComponentTest, EmptyCorridorSquareIsTriedThreeTimesLarger) {
  info.levelCount = 2;
  RouteOptions options;
  options.naviMode = RouteOptions::kPedestrian;
  CorridorComponent s(&registry);
  s.SetStart(0, {MapPoint(0, 0)}, 0, 0);
  s.SetDestination(MapPoint(0, 100000));
  s.Reset(&options, false);
  ASSERT_TRUE(s.Next());  // level 1 around the start
  ASSERT_TRUE(s.Next());  // the only square
  ASSERT_EQ(s.kind, RouteComponentBase::kInRect);
  ASSERT_NE(s.area, nullptr);
  std::vector<std::int32_t> widths{s.area->right - s.area->left};
  // Every try finds nothing (the stepper raises the count).
  for (int i = 0; i < 3; ++i) {
    ++s.cursor.emptyCount;
    ASSERT_TRUE(s.Next());
    ASSERT_NE(s.area, nullptr);
    widths.push_back(s.area->right - s.area->left);
    EXPECT_EQ((s.area->left + s.area->right) / 2, 0);
    EXPECT_EQ((s.area->top + s.area->bottom) / 2, 50000);
  }
  EXPECT_EQ(widths, (std::vector<std::int32_t>{180000, 540000, 1620000, 4860000}));
  ++s.cursor.emptyCount;
  EXPECT_FALSE(s.Next());  // after the fourth empty result the (only) square is given up
}

TEST_F(RouteComponentTest, TrafficAreaQueriesItsRectanglesThenTheBlocksOfItsLinks) {
  info.levelCount = 5;
  const std::uint32_t heldBlock = 0x200011, otherBlock = 0x12;
  TrafficAreaComponent t(MapPoint(10, 10), {IntRect(0, 100, 100, 0), IntRect(200, 300, 300, 200)},
                         {(heldBlock << 8) | 4, (otherBlock << 8) | 1 | (1u << 27), (otherBlock << 8) | 2}, &registry);
  RouteOptions options;
  t.Reset(&options, false);
  EXPECT_EQ(t.GetCacheBuckets(), 25u);  // 20 blocks
  // The component holds the first link's block already.
  TestMemoryPool memory;
  RoutingBlockPool pool(&memory);
  RoutingBlock* held = pool.Take();
  BlockRef ref;
  ref.blockId = heldBlock;
  held->InitForUse(&memory, ref);
  ASSERT_TRUE(t.Hold(held));
  std::vector<const IntRect*> areas{t.area};
  std::vector<Query> seq{{t.kind, t.level, -1}};
  std::vector<std::uint32_t> blocks;
  while (t.Next()) {
    seq.push_back({t.kind, t.level, -1});
    if (t.kind == 0) areas.push_back(t.area);
    if (t.kind == 2) blocks.push_back(t.blockId);
  }
  EXPECT_EQ(seq, (std::vector<Query>{{0, 0, -1}, {0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {0, 0, -1}, {0, 1, -1}, {0, 2, -1}, {0, 3, -1}, {2, 0, -1}, {2, 0, -1}}));
  ASSERT_EQ(areas.size(), 8u);
  EXPECT_EQ(*areas[0], IntRect(0, 100, 100, 0));
  EXPECT_EQ(*areas[7], IntRect(200, 300, 300, 200));
  // The second and third links share a block: the component is asked for it for each link that
  // it does not hold yet (the stepper records it after the first).
  EXPECT_EQ(blocks, (std::vector<std::uint32_t>{otherBlock, otherBlock}));
  t.Reset(&options, false);  // lets go of the held block
  EXPECT_EQ(t.GetHeldCount(), 0);
}

TEST_F(RouteComponentTest, TraceRegistrySequenceAroundItsPoints) {
  info.levelCount = 5;
  TraceRegistryComponent t(&registry);
  t.SetPoints({MapPoint(0, 0), MapPoint(500, 0), MapPoint(900, 0)});
  RouteOptions options;
  t.Reset(&options, false);
  EXPECT_EQ(t.GetId(), 1000);
  // 6 + 8 + 8 + 8 + 10 around the first point; 3 points x (4 + 4) for motor vehicles.
  EXPECT_EQ(t.GetExpectedBlocks(), 40 + 3 * 8);
  EXPECT_EQ(Sequence(t), (std::vector<Query>{{1, 0, 6}, {1, 1, 8}, {1, 2, 8}, {1, 3, 8}, {1, 4, 10}, {1, 3, 4}, {1, 4, 4}, {1, 3, 4}, {1, 4, 4}}));
  options.naviMode = RouteOptions::kBicycle;
  t.Reset(&options, false);
  EXPECT_EQ(t.GetExpectedBlocks(), 40);
  EXPECT_EQ(Sequence(t).size(), 5u);
}

TEST_F(RouteComponentTest, BlockHeldByTwoComponentsStaysUntilBothLetGo) {
  TestMemoryPool memory;
  RoutingBlockPool pool(&memory);
  registry.SetPool(&pool);
  RoutingBlock* block = pool.Take();
  BlockRef ref;
  ref.blockId = 0x30;
  block->InitForUse(&memory, ref);
  registry.Insert(0x30, block);
  RouteOptions options;
  DestinationAreaComponent a(&registry);
  CorridorComponent b(&registry);
  a.Reset(&options, false);
  b.Reset(&options, false);
  ASSERT_TRUE(a.Hold(block));
  EXPECT_FALSE(a.Hold(block));  // once per component
  ASSERT_TRUE(b.Hold(block));
  EXPECT_EQ(block->shareCount, 3);
  a.Reset(&options, false);
  EXPECT_EQ(registry.Find(0x30), block);
  EXPECT_EQ(block->shareCount, 2);
  b.Reset(&options, false);
  EXPECT_EQ(registry.Find(0x30), nullptr);
  EXPECT_EQ(registry.GetCount(), 0);
  registry.SetPool(nullptr);
}

// Letting go of every block gives them to the registry in the order a walk of the component's
// map gives (bucket by bucket, the latest held first), also after the map was sized anew while
// it held blocks; the bucket table stays for the next calculation.
TEST_F(RouteComponentTest, LetGoAllGivesTheBlocksBackInTheWalkOrderOfItsMap) {
  TestMemoryPool memory;
  RoutingBlockPool pool(&memory);
  registry.SetPool(&pool);
  RouteOptions options;
  DestinationAreaComponent component(&registry);
  component.Reset(&options, false);
  struct Case {
    const char* what;
    int resizeAfter;  // SizeCache(7) after this many holds; -1: never
  } cases[] = {{"held", -1}, {"sized anew while holding", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    component.SizeCache(10);  // 13 buckets: ids 13 apart share one
    const std::uint32_t buckets = component.GetCacheBuckets();
    const std::uint32_t ids[] = {1, 14, 27, 2, 40, 15, 3, 0x200001, 5, 18, 31, 6, 19};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
      if (static_cast<int>(i) == c.resizeAfter) component.SizeCache(7);
      RoutingBlock* block = pool.Take();
      BlockRef ref;
      ref.blockId = ids[i];
      block->InitForUse(&memory, ref);
      registry.Insert(ids[i], block);
      ASSERT_TRUE(component.Hold(block));
    }
    std::vector<RoutingBlock*> walk;
    MapPosition position = component.GetHeldCount() > 0 ? kMapStart : nullptr;
    while (RoutingBlock* b = component.GetNextHeld(position)) walk.push_back(b);
    const std::uint32_t heldBuckets = component.GetCacheBuckets();
    component.LetGoAll();
    EXPECT_EQ(component.GetHeldCount(), 0);
    EXPECT_EQ(component.GetCacheBuckets(), heldBuckets);
    EXPECT_EQ(registry.GetCount(), 0);
    // The pool hands the returned blocks out again last returned first.
    std::vector<RoutingBlock*> returned;
    for (std::size_t i = 0; i < walk.size(); ++i) returned.insert(returned.begin(), pool.Take());
    EXPECT_EQ(returned, walk);
    for (RoutingBlock* b : returned) pool.Return(b);
    if (c.resizeAfter < 0) {
      EXPECT_EQ(heldBuckets, buckets);
    }
  }
  registry.SetPool(nullptr);
}

}  // namespace

// After every calculation the registry resets the labels of its blocks: every block registered at
// that time, whichever blocks left it before (the registry lists its blocks apart from its map, and
// a block that leaves takes the place of another in that list) or were registered anew under the
// id of one that was there.
TEST_F(RouteComponentTest, RegistryResetsTheLabelsOfEveryBlockStillRegistered) {
  TestMemoryPool memory;
  RoutingBlockPool pool(&memory);
  registry.SetPool(&pool);
  registry.SizeFor(4);  // 5 buckets: several blocks share one
  std::vector<RoutingBlock*> blocks;
  auto add = [&](std::uint32_t id, bool labelled) {
    RoutingBlock* block = pool.Take();
    BlockRef ref;
    ref.blockId = id;
    block->InitForUse(&memory, ref);
    if (labelled) {
      EXPECT_TRUE(block->ResetLabels());
      block->labels[7] = 1234;
    }
    block->labelBase = 99;
    registry.Insert(id, block);
    return block;
  };
  for (std::uint32_t id = 1; id <= 8; ++id) blocks.push_back(add(id, id % 3 != 0));
  registry.Remove(blocks[0]);  // the first listed
  registry.Remove(blocks[7]);  // the last listed
  registry.Remove(blocks[3]);
  RoutingBlock* replaced = blocks[5];
  RoutingBlock* again = add(6, true);  // registered anew under the id of blocks[5]
  EXPECT_EQ(registry.GetCount(), 5);
  registry.ResetLabels();
  std::vector<RoutingBlock*> walked;
  MapPosition position = kMapStart;
  while (RoutingBlock* b = registry.GetNext(position)) walked.push_back(b);
  EXPECT_EQ(walked.size(), 5u);
  for (RoutingBlock* b : walked) {
    SCOPED_TRACE(b->blockId);
    EXPECT_NE(b, replaced);
    EXPECT_EQ(b->labelBase, RoutingBlock::kNoBase);
    if (b->labels != nullptr) {
      EXPECT_EQ(b->labels[7], RoutingBlock::kNoLabel);
    }
  }
  EXPECT_EQ(registry.Find(6), again);
  EXPECT_EQ(replaced->labelBase, 99) << "no longer registered";
  registry.Clear();
  EXPECT_EQ(registry.GetCount(), 0);
  add(2, true);
  registry.ResetLabels();
  EXPECT_EQ(registry.Find(2)->labels[7], RoutingBlock::kNoLabel);
  pool.Return(replaced);
  registry.Clear();
  registry.SetPool(nullptr);
}

// The route trace registry: link entries of blocks in group 0 (collected, 512 entries each),
// groups 1-62 (created on demand, 256 blocks each) and group 63 (route points); the time floor,
// the level statistics, and the block collector filling group 0 from a fixture map.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/LinkId.h"
#include "engine/map/MapIndexPage.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/TraceBlockCollector.h"
#include "support/RoutingGrid.h"

namespace {

std::uint32_t RouteTraceRegistryLink(std::uint32_t blockId, std::uint32_t element, bool reversed = false) {
  return (blockId << 8) | element | (reversed ? link_id::kDirectionBit : 0);
}

// A network of blocks without data: enough for the registry, which only needs to know which
// blocks the calculation registered.
class RouteTraceRegistryTest : public testing::Test {
 protected:
  RoutingBlock* AddState(std::uint32_t blockId, IntRect bounds = IntRect()) {
    RoutingBlock* b = blockPool.Take();
    BlockRef ref;
    ref.blockId = blockId;
    ref.bounds = bounds;
    b->InitForUse(&memory, ref);
    network.Insert(blockId, b);
    return b;
  }
  BlockRefEx* Collected(std::uint32_t blockId, IntRect bounds = IntRect()) {
    BlockRefEx* b = refPool.Take();
    b->blockId = blockId;
    b->bounds = bounds;
    b->state = network.Find(blockId);
    return b;
  }

  TestMemoryPool memory{64u * 1024 * 1024};
  RoutingBlockPool blockPool{&memory};
  RoutingBlockRegistry network{nullptr, &blockPool};
  BlockRefExPool refPool{64, 32};
  std::unique_ptr<RouteTraceRegistry> trace = std::make_unique<RouteTraceRegistry>(&network, &refPool, &memory);
  RouteOptions options;
};

TEST_F(RouteTraceRegistryTest, BlocksGetGroupsOfAtMost256FromGroupOne) {
  trace->SetRoutePoints(nullptr, 0, &options);
  EXPECT_EQ(trace->GetMapBuckets(), 181u);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < 300; ++i) ids.push_back(AddState(0x100 + i)->blockId);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    TraceLinkEntry* e = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(ids[i], 7, i % 2 == 1));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->Group(), i < 256 ? 1u : 2u) << i;
    EXPECT_EQ(e->blockPosition, i % 256) << i;
    EXPECT_EQ(e->Cost(), TraceLinkEntry::kNoCost);
    EXPECT_FALSE(e->HasValue());
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::uint32_t link = RouteTraceRegistryLink(ids[i], 7, i % 2 == 1);
    TraceLinkEntry* e = trace->FindLinkEntry(link);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(trace->GetLinkId(e), link);
    EXPECT_EQ(trace->GetBlockOf(e)->blockId, ids[i]);
    EXPECT_EQ(trace->FindLinkEntry(link ^ link_id::kDirectionBit), nullptr);  // the other direction is another link
    EXPECT_EQ(trace->GetOrCreateLinkEntry(link), e);                           // found, not created again
  }
  EXPECT_EQ(trace->GetGroup(0)->size(), 0u);
  EXPECT_EQ(trace->GetGroup(63)->size(), 0u);
  EXPECT_EQ(trace->GetGroup(3), nullptr);
}

TEST_F(RouteTraceRegistryTest, EntriesOfOneBlockAreFoundAmongOtherBlocksEntries) {
  trace->SetRoutePoints(nullptr, 0, &options);
  AddState(0x10);
  AddState(0x20);
  TraceLinkEntry* a1 = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x10, 1));
  TraceLinkEntry* b1 = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x20, 1));
  TraceLinkEntry* a2 = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x10, 200, true));
  TraceLinkEntry* b2 = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x20, 1, true));
  ASSERT_TRUE(a1 && b1 && a2 && b2);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x10, 1)), a1);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x10, 200, true)), a2);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x20, 1)), b1);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x20, 1, true)), b2);
  EXPECT_EQ(a2->DirectedIndex(), 456u);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x10, 2)), nullptr);
  const BlockRefEx* blockA = trace->GetBlockOf(a1);
  EXPECT_EQ(blockA->entryCount, 2);
  // The following entry is the trace's to set and the route leg's to follow.
  a1->next = b1;
  EXPECT_EQ(trace->GetLinkId(trace->FindLinkEntry(RouteTraceRegistryLink(0x10, 1))->next), RouteTraceRegistryLink(0x20, 1));
  // A block the network does not have gets no entry.
  EXPECT_EQ(trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x30, 1)), nullptr);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x30, 1)), nullptr);
}

TEST_F(RouteTraceRegistryTest, RoutePointLinksUseGroupZeroEntriesOrGroup63) {
  AddState(0x40);
  AddState(0x41);
  // Block 0x42 is not in the network: its route point is skipped.
  const TraceRoutePoint points[] = {
      {30, 2, RouteTraceRegistryLink(0x40, 5)}, {70, 2, RouteTraceRegistryLink(0x40, 5, true)}, {100, 1, RouteTraceRegistryLink(0x41, 9)}, {100, 1, RouteTraceRegistryLink(0x42, 1)}, {0, 1, RouteTraceRegistryLink(0x41, 10)},
  };
  trace->SetRoutePoints(points, 5, &options);
  ASSERT_TRUE(trace->AddToGroup0(Collected(0x40)));
  ASSERT_TRUE(trace->AllocateGroup0Entries());
  trace->RegisterRoutePointLinks();

  TraceLinkEntry* onGroup0 = trace->FindLinkEntry(RouteTraceRegistryLink(0x40, 5, true));
  ASSERT_NE(onGroup0, nullptr);
  EXPECT_EQ(onGroup0->Group(), 0u);
  EXPECT_EQ(onGroup0, &(*trace->GetGroup(0))[0]->ownEntries[256 + 5]);
  EXPECT_EQ(onGroup0->Cost(), 0u);  // the collected blocks' entries start at cost and time 0
  EXPECT_EQ(onGroup0->time, 0);
  EXPECT_EQ(trace->GetGroup(63)->size(), 1u);
  TraceLinkEntry* p1 = trace->FindLinkEntry(RouteTraceRegistryLink(0x41, 9));
  TraceLinkEntry* p2 = trace->FindLinkEntry(RouteTraceRegistryLink(0x41, 10));
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->Group(), 63u);
  EXPECT_EQ(trace->GetBlockOf(p2)->entryCount, 2);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x42, 1)), nullptr);
  // Links reached later in a route-point block join group 63's entry array.
  TraceLinkEntry* later = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x41, 11));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->Group(), 63u);
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x41, 11)), later);
  // Every directed index of a collected block has its entry.
  EXPECT_EQ(trace->FindLinkEntry(RouteTraceRegistryLink(0x40, 255, true))->DirectedIndex(), 511u);
  trace->ClearBlockStates();
  EXPECT_EQ((*trace->GetGroup(0))[0]->state, nullptr);
  EXPECT_NE((*trace->GetGroup(63))[0]->state, nullptr);  // group 63 keeps its states
}

TEST_F(RouteTraceRegistryTest, GroupZeroTakesEachBlockOnceAndAtMost256) {
  trace->SetRoutePoints(nullptr, 0, &options);
  for (std::uint32_t i = 0; i < 257; ++i) AddState(0x1000 + i);
  BlockRefEx* first = Collected(0x1000);
  ASSERT_TRUE(trace->AddToGroup0(first));
  BlockRefEx* again = Collected(0x1000);
  EXPECT_FALSE(trace->AddToGroup0(again));
  refPool.Return(again);
  for (std::uint32_t i = 1; i < 256; ++i) ASSERT_TRUE(trace->AddToGroup0(Collected(0x1000 + i)));
  BlockRefEx* overflow = Collected(0x1000 + 256);
  EXPECT_FALSE(trace->AddToGroup0(overflow));
  refPool.Return(overflow);
  EXPECT_EQ(trace->GetGroup(0)->size(), 256u);
  // The block that did not fit still gets a group of its own on demand.
  TraceLinkEntry* e = trace->GetOrCreateLinkEntry(RouteTraceRegistryLink(0x1000 + 256, 0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Group(), 1u);
}

TEST_F(RouteTraceRegistryTest, EveryFirstGroupEntryStartsAtItsLinkWithTheCostAndTimeAsked) {
  // Entries are written a word at a time: a fault would show as a neighbouring element, the other
  // direction, another position or stray cost bits in some entry of a block.
  // Deferred entries are made when first looked at, the same as they would have been made at once.
  struct Case {
    std::uint32_t cost;
    std::uint16_t time;
    bool deferred;
  };
  std::uint32_t first = 0x700;  // each case its own blocks
  for (const Case c : {Case{0, 0, false}, Case{TraceLinkEntry::kNoCost, TraceLinkEntry::kNoTime, false}, Case{0x1234567, 0xABCD, false},
                       Case{TraceLinkEntry::kNoCost, TraceLinkEntry::kNoTime, true}, Case{0x1234567, 0xABCD, true}}) {
    first += 0x10;
    RouteTraceRegistry registry(&network, &refPool, &memory);
    registry.SetRoutePoints(nullptr, 0, &options);
    for (std::uint32_t i = 0; i < 3; ++i) {
      AddState(first + i);
      ASSERT_TRUE(registry.AddToGroup0(Collected(first + i)));
    }
    if (c.deferred) {
      const std::size_t arrays = memory.BlockCount();
      for (std::uint32_t i = 0; i < 3; ++i) registry.DeferBlockEntries(i, c.cost, c.time);
      EXPECT_EQ(memory.BlockCount(), arrays);
      // Looking one entry up makes its block's entries, and only those.
      ASSERT_NE(registry.FindLinkEntry(RouteTraceRegistryLink(first + 1, 9)), nullptr);
      EXPECT_EQ(memory.BlockCount(), arrays + 1);
      EXPECT_EQ(registry.OwnEntriesAt(1), registry.FindLinkEntry(RouteTraceRegistryLink(first + 1, 0)));
    } else if (c.cost == 0 && c.time == 0) {
      ASSERT_TRUE(registry.AllocateGroup0Entries());  // the starting values unless asked for others
    } else {
      ASSERT_TRUE(registry.AllocateGroup0Entries(c.cost, c.time));
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
      for (std::uint32_t j = 0; j < RouteTraceRegistry::kDirectedLinks; ++j) {
        const std::uint32_t link = RouteTraceRegistryLink(first + i, j & 0xFF, j > 0xFF);
        const TraceLinkEntry* e = registry.FindLinkEntry(link);
        ASSERT_NE(e, nullptr) << i << " " << j;
        EXPECT_EQ(e->DirectedIndex(), j);
        EXPECT_EQ(e->Group(), 0u);
        EXPECT_EQ(e->blockPosition, i);
        EXPECT_EQ(e->Cost(), c.cost);
        EXPECT_EQ(e->time, c.time);
        EXPECT_EQ(e->next, nullptr);
        EXPECT_EQ(registry.GetLinkId(e), link);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_F(RouteTraceRegistryTest, FailedEntryAllocationLeavesTheRemainingBlocksWithout) {
  TestMemoryPool tight(2 * 512 * sizeof(TraceLinkEntry) + 100);
  RouteTraceRegistry small(&network, &refPool, &tight);
  small.SetRoutePoints(nullptr, 0, &options);
  for (std::uint32_t i = 0; i < 3; ++i) {
    AddState(0x500 + i);
    ASSERT_TRUE(small.AddToGroup0(Collected(0x500 + i)));
  }
  EXPECT_FALSE(small.AllocateGroup0Entries());
  EXPECT_NE(small.FindLinkEntry(RouteTraceRegistryLink(0x500, 3)), nullptr);
  EXPECT_NE(small.FindLinkEntry(RouteTraceRegistryLink(0x501, 3)), nullptr);
  EXPECT_EQ(small.FindLinkEntry(RouteTraceRegistryLink(0x502, 3)), nullptr);
  EXPECT_EQ(small.GetOrCreateLinkEntry(RouteTraceRegistryLink(0x502, 3)), nullptr);
}

TEST_F(RouteTraceRegistryTest, DeferredEntriesThatCannotBeAllocatedAreNone) {
  TestMemoryPool tight(512 * sizeof(TraceLinkEntry) + 100);
  RouteTraceRegistry small(&network, &refPool, &tight);
  small.SetRoutePoints(nullptr, 0, &options);
  for (std::uint32_t i = 0; i < 3; ++i) {
    AddState(0x580 + i);
    ASSERT_TRUE(small.AddToGroup0(Collected(0x580 + i)));
  }
  ASSERT_TRUE(small.AllocateBlockEntries(0, 0, 0));
  small.DeferBlockEntries(0, 7, 7);  // a block with entries keeps them
  small.DeferBlockEntries(1, 7, 7);
  EXPECT_EQ(small.FindLinkEntry(RouteTraceRegistryLink(0x580, 3))->Cost(), 0u);
  EXPECT_EQ(small.FindLinkEntry(RouteTraceRegistryLink(0x581, 3)), nullptr);
  EXPECT_EQ(small.OwnEntriesAt(1), nullptr);
  EXPECT_EQ(small.GetOrCreateLinkEntry(RouteTraceRegistryLink(0x581, 3)), nullptr);
  EXPECT_EQ(small.FindLinkEntry(RouteTraceRegistryLink(0x582, 3)), nullptr);  // never deferred nor allocated
  tight.SetCapacity(4 * 512 * sizeof(TraceLinkEntry));
  EXPECT_EQ(small.FindLinkEntry(RouteTraceRegistryLink(0x581, 3)), nullptr);  // tried once
}

TEST_F(RouteTraceRegistryTest, TimeFloorByVehicleAndDistance) {
  struct Case {
    std::int32_t naviMode;
    std::int64_t distance;
    std::int32_t floor;
  } cases[] = {
      {RouteOptions::kCar, 0, 4},          {RouteOptions::kCar, 1999999, 4},       {RouteOptions::kCar, 2000000, 8},
      {RouteOptions::kCar, 3999999, 8},    {RouteOptions::kCar, 4000000, 16},      {RouteOptions::kMotorcycle, 5000000, 16},
      {RouteOptions::kPedestrian, 10, 16}, {RouteOptions::kBicycle, 1500000, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.naviMode << " distance " << c.distance);
    options.naviMode = c.naviMode;
    trace->SetTimeFloor(&options, c.distance);
    EXPECT_EQ(trace->minimumTime, c.floor);
  }
}

TEST_F(RouteTraceRegistryTest, LevelSpreadOfTheCollectedBlocks) {
  trace->SetRoutePoints(nullptr, 0, &options);
  struct Block {
    std::uint32_t id;
    IntRect bounds;
  } blocks[] = {
      {MapBlockId::Make(0, 1), IntRect(0, 2000, 2000, 0)},          // centre (1000, 1000)
      {MapBlockId::Make(0, 2), IntRect(4000, 2000, 6000, 0)},       // centre (5000, 1000)
      {MapBlockId::Make(0, 3), IntRect(0, 0, 0, 0)},                // no bounds: left out
      {MapBlockId::Make(2, 4), IntRect(-3001, 11, -2999, 9)},       // centre (-3000, 10)
      {MapBlockId::Make(6, 5), IntRect(100, 200, 300, 100)},        // level 6: no statistics
      {MapBlockId::Make(7, 6), IntRect(100, 200, 300, 100)},        // level 7: left out
  };
  for (const Block& b : blocks) {
    AddState(b.id, b.bounds);
    ASSERT_TRUE(trace->AddToGroup0(Collected(b.id, b.bounds)));
  }
  trace->ComputeLevelSpread();
  EXPECT_EQ(trace->levelCentre[0], MapPoint(3000, 1000));
  EXPECT_EQ(trace->levelCentre[2], MapPoint(-3000, 10));
  EXPECT_EQ(trace->levelCentre[1], MapPoint(0, 0));
  // Both level-0 blocks lie 2000 from their mean centre (up to the latitude scale near y = 1000).
  EXPECT_NEAR(trace->levelSpread[0], 2000, 2);
  EXPECT_EQ(trace->levelSpread[2], 0);
  EXPECT_EQ(trace->levelSpread[1], 0);
}

// Level 0 and level 7: 6 x 6 nodes 1000 apart, a block per node (36 blocks on each level).
class TraceBlockCollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    net.SetCellSize(0, 1000);
    net.SetCellSize(7, 1000);
    const Grid g = AddGrid(net, {.cols = 6, .rows = 6, .spacing = 1000});
    AddGrid(net, {.cols = 6, .rows = 6, .spacing = 1000, .level = 7}, &g);
    ASSERT_TRUE(map.Build(net, 1)) << map.Error();
    network.SetMapFilesInfo(map.Info());
    for (std::uint32_t level : {0u, 7u}) {
      for (const BlockRef& r : map.BlockRefs(level)) {
        RoutingBlock* b = blockPool.Take();
        b->InitForUse(map.Pool(), r);
        network.Insert(r.blockId, b);
      }
    }
    collector.SetLock(map.CalcLock());
    collector.SetBlockCache(map.Cache());
    ASSERT_TRUE(collector.Bind());
  }
  int Collect(RouteTraceRegistry& trace) {
    for (int i = 0; i < 1000; ++i) {
      const int r = collector.CollectBlocks(&trace);
      if (r == 0 || r == 4) return r;
      if (r == 3) map.Drive();
    }
    return -1;
  }
  // The ids of the first group of a trace collected around the point.
  std::vector<std::uint32_t> Group(const MapPoint& point) {
    RouteTraceRegistry trace(&network, collector.GetPool(), map.Pool());
    trace.SetTracePoints({point});
    trace.SetRoutePoints(nullptr, 0, &options);
    EXPECT_EQ(Collect(trace), 0);
    std::vector<std::uint32_t> ids;
    for (const BlockRefEx* b : *trace.GetGroup(0)) ids.push_back(b->blockId);
    return ids;
  }

  RoutingNetworkWriter net;
  RoutingMap map;
  RoutingBlockPool blockPool{map.Pool()};
  RoutingBlockRegistry network{nullptr, &blockPool};
  TraceBlockCollector collector{&network};
  RouteOptions options;
};

TEST_F(TraceBlockCollectorTest, CollectsTheNearestBlocksAndAtLeastTenOnLevel7) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "pages arrive later" : "pages at once");
    map.SetBackgroundReads(later);
    collector.SetBlockCache(map.Cache());  // nothing remembered from the case before
    RouteTraceRegistry trace(&network, collector.GetPool(), map.Pool());
    trace.SetTracePoints({MapPoint(2500, 2500)});
    trace.SetRoutePoints(nullptr, 0, &options);
    ASSERT_EQ(Collect(trace), 0);
    std::set<std::uint32_t> level0, level7;
    for (const BlockRefEx* b : *trace.GetGroup(0)) {
      ASSERT_NE(b->state, nullptr);
      (MapBlockId::Level(b->blockId) == 0 ? level0 : level7).insert(b->blockId);
    }
    // Six on level 0 (the component's count), ten on level 7 (the collector's minimum there).
    EXPECT_EQ(level0.size(), 6u);
    EXPECT_EQ(level7.size(), 10u);
    // The block under the point and the four that lie 500 away.
    for (const auto& [x, y] : {std::pair{2000, 2000}, {3000, 2000}, {1000, 2000}, {2000, 3000}, {2000, 1000}}) {
      EXPECT_TRUE(level0.count(net.GetBlockIdAt(0, x, y))) << x << "," << y;
    }
    ASSERT_TRUE(trace.AllocateGroup0Entries());
    const std::uint32_t someLink = (*trace.GetGroup(0))[0]->blockId << 8 | 1;
    EXPECT_NE(trace.FindLinkEntry(someLink), nullptr);
    EXPECT_FALSE(collector.IsBusy());
  }
}

// The index's answers around a point are remembered: the next trace around it is collected
// without asking the block cache for index pages, block for block the same; another block cache
// forgets them.
TEST_F(TraceBlockCollectorTest, AnswersAroundAPointAreRememberedForTheMapInUse) {
  auto* cacheLock = static_cast<TestLock*>(map.CacheLock());
  auto pagesAsked = [&](const MapPoint& point, std::vector<std::uint32_t>* ids) {
    const int before = cacheLock->locks;
    *ids = Group(point);
    return cacheLock->locks - before;
  };
  std::vector<std::uint32_t> first, again;
  EXPECT_GT(pagesAsked(MapPoint(2500, 2500), &first), 0);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(pagesAsked(MapPoint(2500, 2500), &again), 0) << "remembered";
  EXPECT_EQ(again, first);
  EXPECT_GT(pagesAsked(MapPoint(4500, 500), &again), 0) << "another point";
  EXPECT_NE(again, first);
  collector.SetBlockCache(map.Cache());
  EXPECT_GT(pagesAsked(MapPoint(2500, 2500), &again), 0) << "forgotten with the block cache";
  EXPECT_EQ(again, first);
}

TEST_F(TraceBlockCollectorTest, BlocksTheNetworkDoesNotHaveAreLeftOut) {
  network.Clear();
  RouteTraceRegistry trace(&network, collector.GetPool(), map.Pool());
  trace.SetTracePoints({MapPoint(2500, 2500)});
  trace.SetRoutePoints(nullptr, 0, &options);
  ASSERT_EQ(Collect(trace), 0);
  EXPECT_TRUE(trace.GetGroup(0)->empty());
}

TEST_F(TraceBlockCollectorTest, WithoutPointsThereIsNothingToCollect) {
  RouteTraceRegistry trace(&network, collector.GetPool(), map.Pool());
  trace.SetRoutePoints(nullptr, 0, &options);
  EXPECT_EQ(collector.CollectBlocks(&trace), 0);
  EXPECT_EQ(collector.CollectBlocks(nullptr), 4);
}

}  // namespace

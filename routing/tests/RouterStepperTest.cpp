// The router stepper on a fixture grid: each query kind registers the blocks it should (level-0
// queries repeated on level 7), the neighbours of the blocks found are registered too, index
// pages that arrive later make the stepper wait and wake the calculator, and the start and
// destination components of the search seeds gather the blocks around both ends, also widened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <set>
#include <vector>

#include "engine/LinkId.h"
#include "engine/map/MapIndexPage.h"
#include "routing/RouteCalcRequester.h"
#include "routing/RouteCalcStatusSink.h"
#include "routing/RouteOptions.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/CachedRouteComponent.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RouterStepper.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/SearchSeedSetup.h"
#include "routing/blocks/TrafficAreaComponent.h"
#include "support/RoutingGrid.h"

namespace {

using IdSet = std::set<std::uint32_t>;

// Runs a fixed list of queries.
class ScriptedComponent : public CachedRouteComponent {
 public:
  struct Step {
    std::int32_t kind;
    std::int32_t level;
    std::int32_t count = 0;
    IntRect area{};
    MapPoint at{};
    std::uint32_t block = 0;
  };
  ScriptedComponent(RoutingBlockRegistry* registry, std::vector<Step> steps) : CachedRouteComponent(5, registry), steps_(std::move(steps)) {}
  void Reset(const RouteOptions* options, bool widening) override {
    CachedRouteComponent::Reset(options, widening);
    index_ = 0;
    Apply();
  }
  bool Next() override {
    if (++index_ >= steps_.size()) return false;
    Apply();
    return true;
  }
  void WithoutArea() { area = nullptr; }

 private:
  void Apply() {
    const Step& s = steps_[index_];
    Query(s.kind, s.level, s.count);
    area = &steps_[index_].area;
    point = &steps_[index_].at;
    blockId = s.block;
  }
  std::vector<Step> steps_;
  std::size_t index_ = 0;
};

class CountingWake : public WorkerWakeTarget {
 public:
  void WakeWorker() override { ++wakes; }
  std::atomic<int> wakes{0};
};

class RecordingSink : public RouteCalcStatusSink {
 public:
  void ReportStatus(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

// Level 0: 9 x 9 nodes 10000 apart, two-way roads between neighbours, blocks of 20000 (5 x 5).
// Level 1: roads along rows and columns 0, 4 and 8 between every fourth node, blocks of 40000.
// Level 7: one road beside the first level-0 road.
class RouterStepperTest : public testing::Test {
 protected:
  static constexpr std::int32_t kSpacing = 10000;

  void SetUp() override {
    net.SetCellSize(0, 20000);
    net.SetCellSize(1, 40000);
    net.SetCellSize(7, 20000);
    grid = AddGrid(net, {.cols = 9, .rows = 9, .spacing = kSpacing});
    for (int r : {0, 4, 8}) {
      net.AddLink(grid.Node(0, r), grid.Node(4, r), 1, {});
      net.AddLink(grid.Node(4, r), grid.Node(8, r), 1, {});
      net.AddLink(grid.Node(r, 0), grid.Node(r, 4), 1, {});
      net.AddLink(grid.Node(r, 4), grid.Node(r, 8), 1, {});
    }
    net.AddLink(grid.Node(0, 0), grid.Node(1, 0), 7, {});
    ASSERT_TRUE(map.Build(net, 2)) << map.Error();
    loader.SetBlockCache(map.Cache());
    loader.SetLock(map.CalcLock());
    ASSERT_TRUE(loader.CreateList(map.Pool()));
    registry.SetMapFilesInfo(map.Info());
    stepper.SetLock(map.CalcLock());
    stepper.SetAllocator(map.Pool());
    stepper.SetBlockCache(map.Cache());
    stepper.SetWakeTarget(&wake);
    stepper.SetStatusSink(&sink);
    ASSERT_TRUE(stepper.Init());
    ASSERT_EQ(registry.GetPool(), stepper.GetPool());
  }
  void TearDown() override { loader.DestroyList(); }

  int Run(CachedRouteComponent& c, const std::uint32_t* blockId = nullptr) {
    for (int i = 0; i < 10000; ++i) {
      const int r = stepper.Step(&c, blockId);
      if (r == 1 && stepper.GetNeighbourMode() == RouterStepper::kResolving) ++stepsAmidNeighbours;
      if (r == 0 || r == 4) return r;
      if (r == 3) {
        ++waits;
        map.Drive();
      }
    }
    return -1;
  }

  IdSet Meeting(std::uint32_t level, const IntRect& r) const {
    IdSet out;
    for (const auto& [id, bounds] : net.GetBlocks()) {
      if (MapBlockId::Level(id) == level && bounds.Intersects(r)) out.insert(id);
    }
    return out;
  }
  IdSet Level(std::uint32_t level) const { return Meeting(level, IntRect(-1000000, 1000000, 1000000, -1000000)); }
  IdSet WithNeighbours(const IdSet& direct) const {
    IdSet out = direct;
    for (std::uint32_t id : direct) {
      for (std::uint32_t n : net.GetNeighbours(id)) out.insert(n);
    }
    return out;
  }
  static IdSet Held(const CachedRouteComponent& c) {
    IdSet out;
    MapPosition p = kMapStart;
    while (RoutingBlock* b = c.GetNextHeld(p)) out.insert(b->blockId);
    return out;
  }
  IdSet Registered() const {
    IdSet out;
    MapPosition p = kMapStart;
    while (RoutingBlock* b = registry.GetNext(p)) out.insert(b->blockId);
    return out;
  }
  std::uint32_t CellBlock(int c, int r) const { return net.GetBlockIdAt(0, c * 20000 + 1, r * 20000 + 1); }

  RoutingNetworkWriter net;
  Grid grid;
  RoutingMap map;
  RoutingBlockLoader loader;
  RoutingBlockRegistry registry{&loader};
  RouterStepper stepper{&registry};
  CountingWake wake;
  RecordingSink sink;
  RouteOptions options;
  int waits = 0;
  int stepsAmidNeighbours = 0;  // steps that returned while neighbours were still being looked up
};

TEST_F(RouterStepperTest, EachQueryKindRegistersItsBlocksAndTheirNeighbours) {
  const IntRect inner(45000, 47000, 47000, 45000);
  const IntRect nearOrigin(1000, 3000, 3000, 1000);
  struct Case {
    const char* what;
    ScriptedComponent::Step step;
    IdSet direct;
  } cases[] = {
      {"kind 0 on level 1", {0, 1, 0, inner}, Meeting(1, inner)},
      {"kind 0 on level 0, then level 7", {0, 0, 0, nearOrigin}, [&] {
         IdSet s = Meeting(0, nearOrigin);
         for (std::uint32_t id : Meeting(7, nearOrigin)) s.insert(id);
         return s;
       }()},
      {"kind 1: the nearest block of level 0 and of level 7", {1, 0, 1, {}, MapPoint(65000, 65000)},
       {CellBlock(3, 3), *Level(7).begin()}},
      {"kind 2: the block of an object", {2, 0, 0, {}, {}, CellBlock(2, 4)}, {CellBlock(2, 4)}},
      {"kind 3: the whole of level 1", {3, 1}, Level(1)},
  };
  // The second time each query is answered from what the stepper remembers of the first.
  for (const char* time : {"first time", "asked again"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(time);
      ASSERT_FALSE(c.direct.empty());
      ScriptedComponent component(&registry, {c.step});
      component.Reset(&options, false);
      ASSERT_EQ(Run(component), 0);
      EXPECT_EQ(Held(component), WithNeighbours(c.direct));
      EXPECT_EQ(Registered(), WithNeighbours(c.direct));
      EXPECT_EQ(component.level, c.step.level);  // level 7 went back to 0
      EXPECT_FALSE(stepper.IsActive());
      // Every neighbour's lookup was answered at once: they were all looked up in one step.
      EXPECT_EQ(stepsAmidNeighbours, 0);
    }
  }
  EXPECT_EQ(registry.GetCount(), 0);  // every component let go when it went
}

TEST_F(RouterStepperTest, NeighboursAcrossBlockBordersAreTheBlocksThatShareNodes) {
  // The block of cell (2, 2) meets the four blocks beside it (shared nodes on the borders) and
  // the level-1 block whose roads start at its nodes.
  const std::uint32_t centre = CellBlock(2, 2);
  IdSet expected{CellBlock(1, 2), CellBlock(3, 2), CellBlock(2, 1), CellBlock(2, 3)};
  for (std::uint32_t id : net.GetNeighbours(centre)) {
    if (MapBlockId::Level(id) == 1) expected.insert(id);
  }
  const std::vector<std::uint32_t> written = net.GetNeighbours(centre);
  EXPECT_EQ(IdSet(written.begin(), written.end()), expected);
  ScriptedComponent component(&registry, {{2, 0, 0, {}, {}, centre}});
  component.Reset(&options, false);
  ASSERT_EQ(Run(component), 0);
  expected.insert(centre);
  EXPECT_EQ(Held(component), expected);
  // A neighbour is registered with its index data: its routing data can be loaded.
  RoutingBlock* right = registry.Find(CellBlock(3, 2));
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(loader.Acquire(right, nullptr, nullptr));
  EXPECT_GT(right->GetLinkCount(), 0u);
  loader.Release(right);
}

TEST_F(RouterStepperTest, PagesThatArriveLaterMakeTheStepperWaitAndWakeTheCalculator) {
  map.SetBackgroundReads(true);
  const IntRect inner(45000, 47000, 47000, 45000);
  ScriptedComponent component(&registry, {{0, 1, 0, inner}, {1, 0, 2, {}, MapPoint(5000, 5000)}});
  component.Reset(&options, false);
  EXPECT_EQ(stepper.Step(&component, nullptr), 3);
  EXPECT_TRUE(stepper.IsPending());
  EXPECT_EQ(stepper.Step(&component, nullptr), 3);  // nothing arrived yet
  map.Drive();
  EXPECT_GE(wake.wakes.load(), 1);
  EXPECT_FALSE(stepper.IsPending());
  ASSERT_EQ(Run(component), 0);
  EXPECT_GT(waits, 0);
  IdSet direct = Meeting(1, inner);
  EXPECT_TRUE(std::includes(Held(component).begin(), Held(component).end(), direct.begin(), direct.end()));
  EXPECT_TRUE(Held(component).count(CellBlock(0, 0)));
}

// The calculator's pattern across threads: a worker steps until the stepper waits, then sleeps
// until it is woken; the host completes the reads on its own thread while the worker sleeps (the
// block cache calls its waiters under its own lock, so the host does not complete reads while the
// worker may be inside a cache call).
class SleepingWorker : public WorkerWakeTarget {
 public:
  void WakeWorker() override {
    std::lock_guard<std::mutex> guard(mutex_);
    woken_ = true;
    asleep = false;
    wake_.notify_one();
  }
  bool Sleep() {
    std::unique_lock<std::mutex> guard(mutex_);
    asleep = !woken_;
    const bool ok = wake_.wait_for(guard, std::chrono::seconds(10), [this] { return woken_; });
    woken_ = false;
    asleep = false;
    return ok;
  }
  std::atomic<bool> asleep{false};

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

TEST_F(RouterStepperTest, ReadsCompletedOnTheHostsThreadWakeTheWorker) {
  SleepingWorker worker;
  stepper.SetWakeTarget(&worker);
  map.SetBackgroundReads(true);
  const IntRect inner(45000, 47000, 47000, 45000);
  ScriptedComponent component(&registry, {{0, 1, 0, inner}, {1, 0, 3, {}, MapPoint(5000, 5000)}, {2, 0, 0, {}, {}, CellBlock(4, 4)}});
  component.Reset(&options, false);
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::thread calc([&] {
    for (int i = 0; i < 10000; ++i) {
      const int r = stepper.Step(&component, nullptr);
      if (r == 0 || r == 4) {
        result = r;
        break;
      }
      if (r == 3 && !worker.Sleep()) break;
    }
    done = true;
  });
  std::thread host([&] {
    while (!done) {
      if (worker.asleep && map.PendingReads() > 0) {
        map.CompleteOne();
      } else {
        std::this_thread::yield();
      }
    }
  });
  calc.join();
  host.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(component.Holds(CellBlock(4, 4)));
  EXPECT_TRUE(component.Holds(CellBlock(0, 0)));
  for (std::uint32_t id : Meeting(1, inner)) EXPECT_TRUE(component.Holds(id)) << id;
}

TEST_F(RouterStepperTest, TrafficAreaRegistersTheBlocksOfItsAreaOnEachLevelAndOfItsLinks) {
  const IntRect area(21000, 29000, 29000, 21000);
  const std::uint32_t farLink = net.GetLinkId(grid.H(7, 8));
  TrafficAreaComponent traffic(MapPoint(25000, 25000), {area}, {farLink, farLink | link_id::kDirectionBit}, &registry);
  traffic.Reset(&options, false);
  ASSERT_EQ(Run(traffic), 0);
  IdSet direct = Meeting(0, area);
  for (std::uint32_t id : Meeting(1, area)) direct.insert(id);
  for (std::uint32_t id : Meeting(7, area)) direct.insert(id);
  direct.insert(link_id::BlockId(farLink));
  EXPECT_EQ(Held(traffic), WithNeighbours(direct));
}

TEST_F(RouterStepperTest, EmptyAreaRaisesTheEmptyCountAndRegistersNothing) {
  const IntRect far(500000, 510000, 510000, 500000);
  ScriptedComponent component(&registry, {{0, 1, 0, far}});
  component.Reset(&options, false);
  ASSERT_EQ(Run(component), 0);
  EXPECT_EQ(component.cursor.emptyCount, 1);
  EXPECT_EQ(registry.GetCount(), 0);
}

TEST_F(RouterStepperTest, LevelZeroWholeLevelIsEnumeratedOnceAndReused) {
  ScriptedComponent first(&registry, {{3, 0}});
  first.Reset(&options, false);
  ASSERT_EQ(Run(first), 0);
  const std::vector<RoutingBlock*> list = stepper.GetLevel0List();
  EXPECT_EQ(list.size(), Level(0).size());
  // Asked again (the blocks are still registered): the list is reused without reading the index.
  map.SetBackgroundReads(true);
  ScriptedComponent second(&registry, {{3, 0}});
  second.Reset(&options, false);
  waits = 0;
  ASSERT_EQ(Run(second), 0);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(stepper.GetLevel0List(), list);
  for (std::uint32_t id : Level(0)) EXPECT_TRUE(second.Holds(id)) << id;
  // Once its blocks left the registry, the list is not used again.
  map.SetBackgroundReads(false);
  first.Reset(&options, false);
  second.Reset(&options, false);
  ScriptedComponent third(&registry, {{3, 0}});
  third.Reset(&options, false);
  ASSERT_EQ(Run(third), 0);
  EXPECT_EQ(stepper.GetLevel0List().size(), Level(0).size());
  for (std::uint32_t id : Level(0)) EXPECT_TRUE(third.Holds(id)) << id;
}

TEST_F(RouterStepperTest, ObjectIndexAnswersAndNeighbourListsAreRememberedForTheMapInUse) {
  const std::uint32_t id = CellBlock(1, 1);
  {
    ScriptedComponent first(&registry, {{2, 0, 0, {}, {}, id}});
    first.Reset(&options, false);
    ASSERT_EQ(Run(first), 0);
  }
  // The same query again takes the block's parts and its neighbours' from memory, beside a
  // query whose blocks are read (and arrive later).
  map.SetBackgroundReads(true);
  {
    ScriptedComponent again(&registry, {{2, 0, 0, {}, {}, id}, {2, 0, 0, {}, {}, CellBlock(3, 3)}});
    again.Reset(&options, false);
    ASSERT_EQ(Run(again), 0);
    EXPECT_EQ(Held(again), WithNeighbours({id, CellBlock(3, 3)}));
  }
  map.SetBackgroundReads(false);

  // Another map whose blocks carry the same ids elsewhere: nothing remembered from the first map
  // is used on it.
  RoutingNetworkWriter other;
  other.SetCellSize(0, 20000);
  other.SetCellSize(1, 40000);
  AddGrid(other, {.cols = 5, .rows = 5, .spacing = kSpacing});
  RoutingMap otherMap;
  ASSERT_TRUE(otherMap.Build(other, 2)) << otherMap.Error();
  ASSERT_EQ(otherMap.RefOf(id).blockId, id) << "the other map has a block with the same id";
  ASSERT_NE(otherMap.RefOf(id).attributeKey, map.RefOf(id).attributeKey);
  IdSet expected{id};
  for (std::uint32_t n : other.GetNeighbours(id)) expected.insert(n);
  ASSERT_NE(expected, WithNeighbours({id}));
  registry.SetMapFilesInfo(otherMap.Info());
  stepper.SetBlockCache(otherMap.Cache());
  loader.SetBlockCache(otherMap.Cache());
  {
    ScriptedComponent moved(&registry, {{2, 0, 0, {}, {}, id}});
    moved.Reset(&options, false);
    ASSERT_EQ(Run(moved), 0);
    EXPECT_EQ(Held(moved), expected);
    MapPosition p = kMapStart;
    while (RoutingBlock* b = moved.GetNextHeld(p)) {
      EXPECT_EQ(b->attributeKey, otherMap.RefOf(b->blockId).attributeKey) << b->blockId;
    }
  }
  registry.SetMapFilesInfo(map.Info());
  stepper.SetBlockCache(map.Cache());
  loader.SetBlockCache(map.Cache());
}

TEST_F(RouterStepperTest, AnAnswerThatMissedIndexPagesIsNotRemembered) {
  const IntRect inner(45000, 47000, 47000, 45000);
  const ScriptedComponent::Step query{0, 1, 0, inner};
  map.SetBackgroundReads(true);
  {
    ScriptedComponent failed(&registry, {query});
    failed.Reset(&options, false);
    ASSERT_EQ(stepper.Step(&failed, nullptr), 3);
    map.CompleteOne(MapFileList::kBadIndex);  // the index's root page cannot be read (the file stays open)
    ASSERT_EQ(Run(failed), 0);
    EXPECT_NE(Held(failed), WithNeighbours(Meeting(1, inner)));
  }
  map.SetBackgroundReads(false);
  ScriptedComponent again(&registry, {query});
  again.Reset(&options, false);
  ASSERT_EQ(Run(again), 0);
  EXPECT_EQ(Held(again), WithNeighbours(Meeting(1, inner)));
}

TEST_F(RouterStepperTest, RefusedQueries) {
  ScriptedComponent noArea(&registry, {{0, 1}});
  noArea.Reset(&options, false);
  noArea.WithoutArea();
  EXPECT_EQ(stepper.Step(&noArea, nullptr), 4);
  ScriptedComponent unknown(&registry, {{9, 1}});
  unknown.Reset(&options, false);
  EXPECT_EQ(stepper.Step(&unknown, nullptr), 4);
  ScriptedComponent squareWithoutSeeds(&registry, {{4, 0}});
  squareWithoutSeeds.Reset(&options, false);
  EXPECT_EQ(stepper.Step(&squareWithoutSeeds, nullptr), 4);
  EXPECT_EQ(stepper.Step(nullptr, nullptr), 4);
  EXPECT_FALSE(stepper.IsActive());
}

TEST(RouterStepperSquareTest, QuarterWayWithTwoThirdsOfTheDistance) {
  struct Case {
    MapPoint a, b;
    IntRect square;
  } cases[] = {
      {MapPoint(0, 0), MapPoint(90000, 0), IntRect(22500 - 60000, 60000, 22500 + 60000, -60000)},
      {MapPoint(0, 0), MapPoint(3000, 0), IntRect(750 - 10000, 10000, 750 + 10000, -10000)},
      {MapPoint(90000, 0), MapPoint(0, 0), IntRect(67500 - 60000, 60000, 67500 + 60000, -60000)},
      // Rounded toward zero: centre (0, 7500), half side 20000.
      {MapPoint(0, 0), MapPoint(0, 30000), IntRect(-20000, 27500, 20000, -12500)},
      // Ends of a damaged map about 2^32 apart: the square is held to the coordinate range.
      {MapPoint(-2147483647 - 1, 0), MapPoint(2147483647, 0), IntRect(-2147483647 - 1, 2147483647, 1789569705, -2147483647 - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
    EXPECT_EQ(RouterStepper::CorridorSquare(c.a, c.b), c.square);
  }
}

class SearchSeedsTest : public RouterStepperTest {
 protected:
  void SetUp() override {
    RouterStepperTest::SetUp();
    start.id = 3;
    start.positions = {MapPoint(5000, 5000)};
    targets = {net.GetLinkId(grid.H(7, 7)), net.GetLinkId(grid.H(7, 7)) | link_id::kDirectionBit};
  }
  SearchSeedInput Input(int retry, MapPoint destination = MapPoint(75000, 75000)) {
    SearchSeedInput in;
    in.start = &start;
    in.destination = destination;
    in.targetLinks = targets.data();
    in.targetCount = targets.size();
    in.options = &options;
    in.retry = retry;
    return in;
  }
  int RunBoth(SearchSeedSetup& seeds, const std::uint32_t* blockId = nullptr) {
    const int a = Run(*seeds.GetStartComponent(), blockId);
    if (a != 0) return a;
    return Run(*seeds.GetTargetComponent(), blockId);
  }

  RoutePointsHolder start;
  std::vector<std::uint32_t> targets;
};

TEST_F(SearchSeedsTest, StartAndDestinationComponentsGatherBothEnds) {
  SearchSeedSetup seeds(&stepper, &registry);
  seeds.Setup(Input(0));
  ASSERT_NE(seeds.GetStartComponent(), nullptr);
  EXPECT_EQ(seeds.GetStartComponent()->GetId(), -1);
  EXPECT_EQ(seeds.GetTargetComponent()->GetId(), -2);
  EXPECT_EQ(seeds.GetStartComponent()->kind, 4);
  // Sized for both: each expects the map's block count plus 20 on level 1.
  const std::uint32_t expected = static_cast<std::uint32_t>(2 * (net.GetBlocks().size() + 20)) * 12 / 10;
  EXPECT_EQ(registry.GetBucketCount(), expected | 1u);
  ASSERT_EQ(RunBoth(seeds), 0);

  const IdSet startHeld = Held(*seeds.GetStartComponent());
  const IdSet targetHeld = Held(*seeds.GetTargetComponent());
  const IntRect fromStart = RouterStepper::CorridorSquare(MapPoint(5000, 5000), MapPoint(75000, 75000));
  const IntRect fromDestination = RouterStepper::CorridorSquare(MapPoint(75000, 75000), MapPoint(5000, 5000));
  for (std::uint32_t id : Meeting(0, fromStart)) EXPECT_TRUE(startHeld.count(id)) << id;
  for (std::uint32_t id : Meeting(7, fromStart)) EXPECT_TRUE(startHeld.count(id)) << id;
  for (std::uint32_t id : Meeting(0, fromDestination)) EXPECT_TRUE(targetHeld.count(id)) << id;
  EXPECT_TRUE(startHeld.count(CellBlock(0, 0)));
  EXPECT_TRUE(targetHeld.count(CellBlock(4, 4)));
  EXPECT_TRUE(targetHeld.count(CellBlock(3, 3)));  // the block of the target links
  // Level 1 around each end.
  EXPECT_TRUE(startHeld.count(net.GetBlockIdAt(1, 1, 1)));
  EXPECT_TRUE(targetHeld.count(net.GetBlockIdAt(1, 79999, 79999)));
}

TEST_F(SearchSeedsTest, WideningFetchesWholeLevelZeroForBothEnds) {
  SearchSeedSetup seeds(&stepper, &registry);
  seeds.Setup(Input(0));
  ASSERT_EQ(RunBoth(seeds), 0);
  ASSERT_TRUE(seeds.GetTargetComponent()->ShouldRetry(3));
  seeds.Release();
  seeds.Setup(Input(1));
  EXPECT_EQ(seeds.GetStartComponent()->kind, 3);
  EXPECT_FALSE(seeds.GetTargetComponent()->ShouldRetry(3));
  ASSERT_EQ(RunBoth(seeds), 0);
  for (std::uint32_t id : Level(0)) {
    EXPECT_TRUE(seeds.GetStartComponent()->Holds(id)) << id;
    EXPECT_TRUE(seeds.GetTargetComponent()->Holds(id)) << id;
  }
}

TEST_F(SearchSeedsTest, MissingBlockOfARoutePointReportsStatusThree) {
  SearchSeedSetup seeds(&stepper, &registry);
  // 20000 apart: the start's square reaches 13333 around (10000, 5000). The block of cell
  // (4, 4) lies outside it: the kind-4 query of the start component cannot register it.
  seeds.Setup(Input(0, MapPoint(25000, 5000)));
  const std::uint32_t far = CellBlock(4, 4);
  EXPECT_EQ(Run(*seeds.GetStartComponent(), &far), 4);
  EXPECT_EQ(sink.statuses, (std::vector<int>{3}));
  EXPECT_FALSE(stepper.IsActive());
  const std::uint32_t near = CellBlock(0, 0);
  sink.statuses.clear();
  seeds.Setup(Input(0, MapPoint(25000, 5000)));
  EXPECT_EQ(Run(*seeds.GetStartComponent(), &near), 0);
  EXPECT_TRUE(sink.statuses.empty());
}

TEST_F(SearchSeedsTest, ReleaseKeepsTheDataButClearsTheLabels) {
  SearchSeedSetup seeds(&stepper, &registry);
  seeds.Setup(Input(0));
  ASSERT_EQ(RunBoth(seeds), 0);
  RoutingBlock* b = registry.Find(CellBlock(0, 0));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(loader.Acquire(b, nullptr, nullptr));
  loader.Release(b);
  ASSERT_TRUE(b->ResetLabels());
  b->labels[3] = 77;
  b->labelBase = 10;
  const int count = registry.GetCount();
  seeds.Release();
  EXPECT_EQ(registry.GetCount(), count);
  EXPECT_EQ(registry.Find(CellBlock(0, 0)), b);
  EXPECT_TRUE(b->HasData());
  EXPECT_EQ(b->labelBase, RoutingBlock::kNoBase);
  EXPECT_EQ(b->labels[3], RoutingBlock::kNoLabel);
  // The next calculation's set-up reuses both components.
  CorridorComponent* startComponent = seeds.GetStartComponent();
  seeds.Setup(Input(0));
  EXPECT_EQ(seeds.GetStartComponent(), startComponent);
}


// A calculation's set-up keeps the blocks of the one before for its components: those it finds
// again are taken up (the same blocks, as a fresh set-up would have registered them, with nothing
// of the calculation before in them), and the end of the hand-over lets the others go.
TEST_F(SearchSeedsTest, TheNextCalculationTakesUpTheBlocksOfTheOneBeforeAndLetsTheOthersGo) {
  SearchSeedSetup seeds(&stepper, &registry);
  seeds.Setup(Input(0));
  ASSERT_EQ(RunBoth(seeds), 0);
  const IdSet before = Registered();
  RoutingBlock* b = registry.Find(CellBlock(0, 0));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(loader.Acquire(b, nullptr, nullptr));
  ASSERT_TRUE(b->CreateSpeedTable());
  ASSERT_TRUE(b->LowerSpeed(2, false, 5));
  loader.Release(b);
  ASSERT_TRUE(b->ResetLabels());
  b->labels[3] = 77;
  b->labelBase = 10;
  b->word2 = 5;
  seeds.Release();
  loader.ReleaseUnused();

  // The destination moves next to the start: the blocks around the old one are not found again.
  const MapPoint near(25000, 5000);
  seeds.Setup(Input(0, near));
  EXPECT_EQ(Registered(), before) << "kept while the new components gather theirs";
  EXPECT_TRUE(registry.IsKept(b));
  EXPECT_EQ(registry.FindInUse(CellBlock(0, 0)), nullptr);
  EXPECT_EQ(b->speedTable, nullptr);
  EXPECT_EQ(b->word2, 0u);
  EXPECT_EQ(b->shareCount, 1);
  EXPECT_EQ(b->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(b->labels, nullptr);
  EXPECT_EQ(b->labelBase, RoutingBlock::kNoBase);
  ASSERT_EQ(RunBoth(seeds), 0);
  registry.EndHandOver();
  EXPECT_EQ(registry.Find(CellBlock(0, 0)), b) << "taken up again, not registered anew";
  EXPECT_FALSE(registry.IsKept(b));
  const IdSet startHeld = Held(*seeds.GetStartComponent());
  const IdSet targetHeld = Held(*seeds.GetTargetComponent());
  IdSet held = startHeld;
  held.insert(targetHeld.begin(), targetHeld.end());
  EXPECT_EQ(Registered(), held) << "every block left that no component took up";
  EXPECT_NE(Registered(), before);
  std::vector<BlockRef> refs;
  for (std::uint32_t id : held) refs.push_back(*registry.Find(id));

  // The same calculation with nothing to hand over registers the same blocks, the same way.
  seeds.Release();
  registry.Clear();
  seeds.Setup(Input(0, near));
  ASSERT_EQ(RunBoth(seeds), 0);
  registry.EndHandOver();
  EXPECT_EQ(Held(*seeds.GetStartComponent()), startHeld);
  EXPECT_EQ(Held(*seeds.GetTargetComponent()), targetHeld);
  ASSERT_EQ(Registered(), held);
  std::size_t k = 0;
  for (std::uint32_t id : held) {
    const RoutingBlock* fresh = registry.Find(id);
    EXPECT_TRUE(static_cast<const BlockRef&>(*fresh) == refs[k++]) << id;
  }
}

// A block that is only kept from the calculation before is not one of this calculation's: the
// start component's square that misses the route point's block still fails.
TEST_F(SearchSeedsTest, AKeptBlockDoesNotStandInForTheBlockOfARoutePoint) {
  SearchSeedSetup seeds(&stepper, &registry);
  seeds.Setup(Input(0));
  ASSERT_EQ(RunBoth(seeds), 0);
  const std::uint32_t far = CellBlock(4, 4);
  ASSERT_NE(registry.Find(far), nullptr);
  seeds.Release();
  seeds.Setup(Input(0, MapPoint(25000, 5000)));
  EXPECT_EQ(Run(*seeds.GetStartComponent(), &far), 4);
  EXPECT_EQ(sink.statuses, (std::vector<int>{3}));
}

}  // namespace

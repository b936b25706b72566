// The road layer on fixture maps written by the map file writer: its levels by scale, the runs it
// cuts from the polylines of a view (clipping, shared node points, tolerance, labels by the name
// part's category), rolled-back lines when the lists fill, and the loading protocol with reads
// that finish later (answers 3, the ready listener, cancelling a moved view).
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "engine/layers/MapQueryProvider3.h"
#include "support/LayerTestKit.h"
#include "tools/mapwriter/MapFileWriter.h"

using namespace layerkit;

namespace {

// Every block of the fixture is in Germany (name category 49: numbers drop their letter).
//
//   y
//   2800                 (2000,2800)----(2600,2800)        view top 2500
//   2400                 (2000,2400)    (2600,2400)         Ring Path (kind 7) leaves the view
//   2000   C(1000,2000)       |              |              and comes back
//          |  Lindenweg       |              E(2600,1200)
//   1000   A(1000,1000) -- Main Street, B96 -- B(2000,1000) ---- toll link (kind 0 -> 12) ---- D(4000,1000)
//
//   View: (0, 2500, 3000, 0).
struct RoadLayerFixture {
  static constexpr std::uint32_t kBase = 300;
  static MapBlockParts Town(bool twoBranchElement = false) {
    MapBlockWriter b(10);
    b.SetNameCategory(49);
    const int a = b.AddNode(1000, 1000), bb = b.AddNode(2000, 1000), c = b.AddNode(1000, 2000),
              d = b.AddNode(4000, 1000), e = b.AddNode(2600, 1200);
    b.AddRoad(a, bb, {.kind = 2, .lineAttribute = 1, .name = "MAIN STREET", .numbers = {{2, 255, "B96"}}},
              {MapPoint(1500, 1000)});
    b.AddRoad(a, c, {.kind = 4, .tunnel = true, .name = "LINDENWEG"});
    b.AddRoad(bb, d, {.kind = 0, .toll = true, .name = "ZUBRINGER"});
    b.AddRoad(bb, e, {.kind = 7, .name = "RING PATH"},
              {MapPoint(2000, 2400), MapPoint(2000, 2800), MapPoint(2600, 2800), MapPoint(2600, 2400)});
    if (twoBranchElement) {
      // One element of two polylines that both start at node A: west to (400,1000), south to (1000,400).
      MapElementSpec fork;
      fork.kind = 5;
      fork.firstNode = a;
      fork.lastNode = c;
      fork.entry.SetLength(600);
      MapPolylineSpec west, south;
      west.points = {MapPoint(1000, 1000), MapPoint(700, 1000), MapPoint(400, 1000)};
      west.lastIsNode = false;
      south.points = {MapPoint(1000, 1000), MapPoint(1000, 400)};
      south.lastIsNode = false;
      fork.polylines = {west, south};
      b.AddElement(fork);
    }
    MapBlockParts parts;
    EXPECT_TRUE(b.Build(parts)) << b.Error();
    return parts;
  }
  static std::vector<std::uint8_t> File(bool twoBranchElement = false, bool compress = false,
                                        std::vector<MapFileWriter::IndexedBlock>* blocks = nullptr) {
    MapFileWriter w;
    w.SetRegion(3, 0);
    w.AddCountry(49);
    w.SetLevelCount(6);
    w.SetLevelThresholds({20000, 10000, 0});
    w.SetBlockIdBase(kBase);
    MapBlockOptions options;
    options.compressGeometry = options.compressAttributes = options.compressNames = compress;
    EXPECT_NE(w.AddMapBlock(0, Town(twoBranchElement), options), MapFileWriter::kNoBlockId);
    if (blocks != nullptr) *blocks = w.Blocks();
    return w.Build();
  }
};

// A run as the render engine sees it.
struct DrawnRun {
  int kind;
  int attribute;
  int flags;
  std::string label;
  std::vector<MapListPoint> points;
  friend bool operator==(const DrawnRun&, const DrawnRun&) = default;
};

std::ostream& operator<<(std::ostream& os, const DrawnRun& r) {
  os << "{kind " << r.kind << " attr " << r.attribute << " flags " << r.flags << " label '" << r.label << "'";
  for (const MapListPoint& p : r.points) os << " " << p;
  return os << "}";
}

std::vector<DrawnRun> Runs(const Output& out) {
  std::vector<DrawnRun> runs;
  for (std::uint32_t i = 0; i < out.lists.features.GetCount(); ++i) {
    const MapFeature& f = out.lists.features[i];
    std::string label;
    if (f.LabelKind() == MapFeature::kNumberLabel) {
      const std::uint8_t* r = out.pool.numberLabels.Get(static_cast<std::uint32_t>(f.label));
      label = "#" + std::to_string(r[1]) + "/" + std::to_string(r[2]) + ":" + LabelText(r, 2);
    } else if (f.LabelKind() == MapFeature::kNameLabel) {
      label = LabelText(out.pool.nameLabels.Get(static_cast<std::uint32_t>(f.label)), 0);
    }
    runs.push_back({f.kind, f.lineAttribute, f.flags & ~MapFeature::kKindMask, label, RunPoints(out.lists, f)});
  }
  return runs;
}

class RoadLayerTest : public ::testing::Test {
 protected:
  explicit RoadLayerTest(bool twoBranchElement = false) : stack({RoadLayerFixture::File(twoBranchElement, false, &blocks)}) {}
  void SetUp() override {
    ASSERT_TRUE(stack.Usable());
    layer.Bind(&stack.cache, stack.Info(), &stack.locks);
    layer.Activate();
    layer.SetListener(&ready);
  }
  int Query(const IntRect& rect, std::uint16_t scale = 50, std::uint16_t unitsPerPixel = 1, std::uint16_t level = 0) {
    return layer.QueryType1(rect, LayerViewParams{unitsPerPixel, scale}, level, &out.lists);
  }

  // References the cache holds for the parts of the fixture's block.
  int HeldParts() const {
    int held = 0;
    for (const auto& b : blocks) {
      held += stack.cache.GetReferenceCount(b.geometry.Key(0)) + stack.cache.GetReferenceCount(b.names.Key(0));
      held += stack.cache.GetReferenceCount(BlockKey(0, b.attributes.offset, stack.Info()->largestBlockSize));
    }
    return held;
  }

  const IntRect view{0, 2500, 3000, 0};
  std::vector<MapFileWriter::IndexedBlock> blocks;
  MapStack stack;
  MapQueryProvider3 layer;
  ReadyRecorder ready;
  Output out;
};

TEST(RoadLayerLevelsTest, LevelsAndTheirScaleRange) {
  struct Case {
    std::uint16_t scale;
    std::uint32_t levelCount;
    LevelList levels;
    std::uint16_t minScale, maxScale;
  };
  const Case cases[] = {
      {35, 5, {0, 1, 2, 3}, 35, 39},
      {5, 6, {0, 1, 2, 3, 4, 5}, 5, 9},
      {5, 5, {0, 1, 2, 3, 4}, 5, 19},
      {250, 6, {0, 1}, 250, 299},
      {9999, 6, {0}, 9999, 9999},
      {10000, 6, {}, 0, 0},  // the overview map's scales
      {50, 0, {}, 0, 0},     // no levels in the files
      {50, 7, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " level count " << c.levelCount);
    MapFilesInfo files;
    files.levelCount = c.levelCount;
    MapQueryProvider3 layer;
    Locks locks;
    layer.Bind(nullptr, &files, &locks);
    layer.Activate();
    LevelList levels{99};
    std::uint16_t minScale = 1, maxScale = 1;
    layer.GetLevels(1, LayerViewParams{1, c.scale}, minScale, maxScale, levels);
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(minScale, c.minScale);
    EXPECT_EQ(maxScale, c.maxScale);
    layer.GetLevels(8, LayerViewParams{1, c.scale}, minScale, maxScale, levels);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(minScale + maxScale, 0);
  }
}

TEST_F(RoadLayerTest, LevelTableOfTheFilesLimitsTheScale) {
  // Thresholds 20000, 10000, 0: the overview map takes over from 10000.
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  layer.GetLevels(1, LayerViewParams{1, 9999}, minScale, maxScale, levels);
  EXPECT_EQ(levels, LevelList{0});
  layer.GetLevels(1, LayerViewParams{1, 10000}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
  layer.Deactivate();
  layer.GetLevels(1, LayerViewParams{1, 50}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
}

TEST_F(RoadLayerTest, ViewBecomesClippedRunsWithLabels) {
  ASSERT_EQ(Query(view), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  const std::vector<DrawnRun> expected = {
      // The preferred number B96 of a German road shows without its letter; code 1 is the name
      // part's category, code 2 the number's kind.
      {2, 1, 0, "#49/2:96", {{1000, 1000}, {1500, 1000}, {2000, 1000}}},
      {4, 0, MapFeature::kElementFlag, "Lindenweg", {{1000, 1000}, {1000, 2000}}},
      // Kind 0 with the toll bit draws as kind 12, which carries no street name.
      {12, 0, 0, "", {{2000, 1000}, {4000, 1000}}},
      // The path leaves the view to the north: two runs.
      // (the map file writer adds (2000,1700): a delta holds at most 127 steps)
      {7, 0, 0, "Ring Path", {{2000, 1000}, {2000, 1700}, {2000, 2400}, {2000, 2800}}},
      {7, 0, 0, "Ring Path", {{2600, 2800}, {2600, 2400}, {2600, 1200}}},
  };
  EXPECT_EQ(Runs(out), expected);
  // Both runs of the path share one label record.
  EXPECT_EQ(out.lists.features[3].label, out.lists.features[4].label);
  EXPECT_EQ(out.pool.nameLabels.GetCount(), 2u);
  EXPECT_EQ(ready.calls, 0);  // delivered in the query itself
  EXPECT_EQ(HeldParts(), 0);
}

TEST_F(RoadLayerTest, TolerancePassesOverPointsWithinAPixel) {
  // 600 units per pixel: the via point (1500,1000) lies within a pixel of A in x and y: skipped.
  ASSERT_EQ(Query(view, 50, 600), MapQueryProvider::kQueryFinished);
  const std::vector<DrawnRun> runs = Runs(out);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0].points, (std::vector<MapListPoint>{{1000, 1000}, {2000, 1000}}));
}

TEST_F(RoadLayerTest, AViewWithoutRoadsDeliversNothing) {
  ASSERT_EQ(Query(IntRect(-9000, -8000, -8000, -9000)), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.features.GetCount(), 0u);
  EXPECT_EQ(out.lists.points.GetCount(), 0u);
}

TEST_F(RoadLayerTest, LevelCodeNotServedAndStateOff) {
  const int readsBefore = stack.files.reads;
  EXPECT_EQ(Query(view, 250, 1, 2), MapQueryProvider::kQueryFinished);  // scale 250 serves levels 0 and 1
  EXPECT_EQ(stack.files.reads, readsBefore);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  layer.Deactivate();
  EXPECT_EQ(Query(view), MapQueryProvider::kQueryOff);
  EXPECT_EQ(out.lists.features.GetCount(), 0u);
  MapQueryProvider3 unbound;
  unbound.Activate();
  EXPECT_EQ(unbound.QueryType1(view, LayerViewParams{1, 50}, 0, &out.lists), MapQueryProvider::kQueryFinished);
}

TEST_F(RoadLayerTest, ListsThatFillKeepOnlyWholeLines) {
  struct Case {
    std::uint32_t points;
    std::uint32_t features;
    std::size_t runs;  // lines that fit completely
  };
  // Main Street takes 3 points and 1 run, Lindenweg 1 more point (A is shared within an element
  // only, so it is stored again) ...
  const Case cases[] = {{2, 10, 0}, {3, 10, 1}, {4, 10, 1}, {5, 10, 2}, {100, 1, 1}, {100, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, " << c.features << " features");
    Output small(c.points, c.features);
    ASSERT_EQ(layer.QueryType1(view, LayerViewParams{1, 50}, 0, &small.lists), MapQueryProvider::kQueryFinished);
    EXPECT_EQ(Runs(small).size(), c.runs);
    // No run references a point beyond the list.
    for (std::uint32_t i = 0; i < small.lists.features.GetCount(); ++i) {
      EXPECT_LT(static_cast<std::uint32_t>(small.lists.features[i].lastPoint), small.lists.points.GetCount());
    }
  }
}

TEST_F(RoadLayerTest, FullLabelTableLeavesRunsWithoutLabels) {
  Output noLabels(1000, 100, 10, 0);
  ASSERT_EQ(layer.QueryType1(view, LayerViewParams{1, 50}, 0, &noLabels.lists), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(noLabels.lists.features.GetCount(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(noLabels.lists.features[i].LabelKind(), 0) << noLabels.lists.features[i];
  }
}

class RoadLayerForkTest : public RoadLayerTest {
 protected:
  RoadLayerForkTest() : RoadLayerTest(true) {}
};

TEST_F(RoadLayerForkTest, PolylinesOfOneElementShareTheirNodePoint) {
  ASSERT_EQ(Query(view), MapQueryProvider::kQueryFinished);
  std::vector<const MapFeature*> fork;
  for (std::uint32_t i = 0; i < out.lists.features.GetCount(); ++i) {
    if (out.lists.features[i].kind == 5) fork.push_back(&out.lists.features[i]);
  }
  ASSERT_EQ(fork.size(), 2u);
  EXPECT_EQ(fork[0]->firstPoint, fork[1]->firstPoint);
  EXPECT_EQ(out.lists.points[static_cast<std::uint32_t>(fork[0]->firstPoint)], (MapListPoint{1000, 1000}));
  EXPECT_EQ(RunPoints(out.lists, *fork[1]), (std::vector<MapListPoint>{{1000, 1000}, {1000, 400}}));
}

// Reads that finish later: the layer answers 3 until everything is there.
class RoadLayerLoadingTest : public RoadLayerTest {
 protected:
  void SetUp() override {
    RoadLayerTest::SetUp();
    stack.files.SetDeferred(true);
  }
};

TEST_F(RoadLayerLoadingTest, LoadsThenDeliversOnTheNextQuery) {
  ASSERT_EQ(Query(view), MapQueryProvider::kQueryLoading);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateLoading);
  // The same view again starts nothing new.
  const std::size_t pending = stack.files.Pending();
  EXPECT_EQ(Query(view), MapQueryProvider::kQueryLoading);
  EXPECT_EQ(stack.files.Pending(), pending);
  EXPECT_EQ(out.lists.features.GetCount(), 0u);

  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 1);
  EXPECT_EQ(ready.last, &layer);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateReady);
  EXPECT_EQ(Query(view), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Runs(out).size(), 5u);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  EXPECT_EQ(HeldParts(), 0);
  out.Clear();
  // The blocks are cached now: the next view is delivered at once.
  EXPECT_EQ(Query(IntRect(0, 2600, 3000, 0)), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Runs(out).size(), 5u);
}

TEST_F(RoadLayerLoadingTest, AMovedViewCancelsAndStartsAgain) {
  ASSERT_EQ(Query(IntRect(0, 1500, 1500, 0)), MapQueryProvider::kQueryLoading);
  ASSERT_EQ(Query(view), MapQueryProvider::kQueryLoading);
  EXPECT_EQ(ready.calls, 0);
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 1);
  EXPECT_EQ(Query(view), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Runs(out).size(), 5u);
}

TEST_F(RoadLayerLoadingTest, CancelAndDeactivateWithdrawTheWork) {
  ASSERT_EQ(Query(view), MapQueryProvider::kQueryLoading);
  layer.Cancel();
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 0);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);

  ASSERT_EQ(Query(view), MapQueryProvider::kQueryLoading);
  layer.Deactivate();
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 0);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateOff);
  // Cancelling a layer that is off leaves it off.
  layer.Cancel();
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateOff);
  EXPECT_EQ(HeldParts(), 0);
}

TEST_F(RoadLayerLoadingTest, ReadsFinishedOnAnotherThreadWhileTheViewMoves) {
  // The host's reader thread delivers pages and blocks (under the block cache's lock) while the
  // render thread queries: both must take the locks in one order. A tiny memory budget lets no
  // released block stay, so every view reads again.
  stack.budget.SetBudget(1);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      if (!stack.files.CompleteOne()) std::this_thread::yield();
    }
  });
  const IntRect views[] = {view, IntRect(0, 1500, 1500, 0), IntRect(500, 2500, 3000, 500)};
  int delivered = 0;
  for (int i = 0; i < 300; ++i) {
    const IntRect& rect = views[i % 3];
    out.Clear();
    int answer = Query(rect);
    for (int spins = 0; answer == MapQueryProvider::kQueryLoading && spins < 1000000; ++spins) {
      if (layer.GetState() == MapQueryProvider::kStateReady) answer = Query(rect);
      else std::this_thread::yield();
    }
    ASSERT_EQ(answer, MapQueryProvider::kQueryFinished);
    if (rect == view) {
      EXPECT_EQ(Runs(out).size(), 5u);
      ++delivered;
    }
    if (i % 7 == 0) layer.Cancel();
  }
  stop = true;
  reader.join();
  EXPECT_EQ(delivered, 100);
  EXPECT_EQ(HeldParts(), 0);
}

TEST(RoadLayerCompressedTest, CompressedBlocksDecodeAlike) {
  MapStack stack({RoadLayerFixture::File(false, true)});
  ASSERT_TRUE(stack.Usable());
  MapQueryProvider3 layer;
  layer.Bind(&stack.cache, stack.Info(), &stack.locks);
  layer.Activate();
  Output out;
  ASSERT_EQ(layer.QueryType1(IntRect(0, 2500, 3000, 0), LayerViewParams{1, 50}, 0, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Runs(out).size(), 5u);
}

}  // namespace

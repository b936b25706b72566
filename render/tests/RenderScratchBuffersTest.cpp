/*
 * Checks the lists that hold one frame's map records and texts: how their sizes follow the pixel
 * area, how they are emptied group by group, and how records written by a layer are read back.
 * Each test makes a counting pool first and then a set on top of it, so the pool outlives the set.
 * Layer queries append through GetOutput(), whose labels pointer leads to the same text lists as
 * GetBlockSet(); the tests read the results through the set's getters and the checked readers such
 * as ReadLineShape. Because queries append, a rebuild needs ClearGroup before the next delivery.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/MapQueryProvider.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/tests/support/LayerTestKit.h"
#include "render/RenderRecords.h"
#include "render/RenderScratchBuffers.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/OverviewBlockWriter.h"

namespace {

// A memory pool that counts what it hands out.
class RenderScratchBuffersCountingPool : public MemoryPoolAdapter {
 public:
  // The first counter grows with each block handed out and is not lowered by Free, while the
  // second follows the blocks still held. Together they tell a kept block from one that was given
  // back and taken again.
  void* Allocate(std::size_t size) override {
    ++allocations;
    ++live;
    return ::operator new(size);
  }
  // Resizing is refused with null and leaves both counters alone, so blocks come from Allocate
  // only.
  void* Reallocate(void*, std::size_t) override { return nullptr; }
  void Free(void* block) override {
    // Without this return a null would lower the live count for a block that was never counted.
    if (block == nullptr) return;
    --live;
    ::operator delete(block);
  }
  int allocations = 0;
  int live = 0;
};

// A pixel rectangle of width x height from (0, 0).
IntRect Pixels(int width, int height) { return IntRect(0, height - 1, width - 1, 0); }

// Turns a text into the byte record the text lists take. The first byte is read as the length of
// the whole record, itself included, so exactly that many bytes are copied. A text that does not
// fit is reported, but the function still returns, since ASSERT macros cannot be used where a
// value is returned.
std::vector<std::uint8_t> NameRecord(const std::string& text) {
  PascalString s;
  EXPECT_TRUE(s.Assign(text));
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Data()[0]);
}

// Fills one record of every list and one text of every text list.
void FillEverything(RenderScratchBuffers& set) {
  // The results of Next() are used without a check, so the set must have room in every list. A 10
  // x 10 set would not do: its traffic and item box lists have capacity 0.
  LayerQueryOutput& out = *set.GetOutput();
  *out.points.Next() = {1, 2};
  *out.points.Next() = {3, 4};
  MapFeature* road = out.features.Next();
  // A road of two points: it starts at index 0, ends at index 1, and both indexes refer to the
  // points added just above.
  road->firstPoint = 0;
  road->lastPoint = 1;
  road->secondPoint = 1;
  *out.routePoints.Next() = {5, 6};
  *out.routeRuns.Next() = RouteRun{};
  *out.areaPoints.Next() = FlaggedPoint::Make(7, 8, false, true);
  out.areas.Next()->pointCount = 1;
  out.areaItems.Next()->label = 0;
  out.items.Next()->key = 42;
  out.trafficItems.Next()->eventCode = 7;
  LabelPool& texts = *set.GetBlockSet();
  for (LabelTable* table : {&texts.numberLabels, &texts.nameLabels, &texts.symbolLabels, &texts.itemLabels}) {
    // The index 0 shows that each list was empty before. The record is a temporary that lives
    // until the end of this statement, so its pointer is good only during the call. A failure here
    // leaves this helper, not the calling test.
    ASSERT_EQ(table->Add(NameRecord("Text").data()), 0);
  }
  set.placement.shields.emplace_back();
  set.placement.roadNames.emplace_back();
  // Every group gets an area and zoom limits that differ from the cleared state, so that a reset
  // can be seen.
  for (int g = 0; g < RenderScratchBuffers::kGroupCount; ++g) {
    set.Group(g).area = IntRect(0, 10, 10, 0);
    set.Group(g).lowerZoom = 1;
    set.Group(g).upperZoom = 100;
  }
}

// The used counts of every list and text list, in a fixed order.
std::vector<std::uint32_t> Counts(RenderScratchBuffers& set) {
  const LayerQueryOutput& out = *set.GetOutput();
  const LabelPool& texts = *set.GetBlockSet();
  // The expected rows in the ClearGroup test rely on this order, so an entry added or moved here
  // must be added or moved in every row there. The casts are needed because a braced list does not
  // allow narrowing from size_t.
  return {out.features.GetCount(),    out.points.GetCount(),        texts.numberLabels.GetCount(),
          texts.nameLabels.GetCount(), out.routeRuns.GetCount(),    out.routePoints.GetCount(),
          out.areas.GetCount(),       out.areaPoints.GetCount(),    texts.symbolLabels.GetCount(),
          out.areaItems.GetCount(),   out.items.GetCount(),         texts.itemLabels.GetCount(),
          out.trafficItems.GetCount(),
          static_cast<std::uint32_t>(set.placement.shields.size()),
          static_cast<std::uint32_t>(set.placement.roadNames.size())};
}

}  // namespace

TEST(RenderScratchBuffersTest, CapacitiesFollowThePixelArea) {
  struct Case {
    int width, height;
    std::uint32_t c, f, l, e;
    std::uint32_t lineRecords, routeSegments, areaRecords, itemBoxes, listD;
    int shields, poiIcons;
  };
  // In these rows f is two fifths of c, kept between 1024 and 65535: 10000 gives 4000, 100 would
  // give 40 and is raised to 1024, 640000 would give 256000 and is cut to 65535. l is a third of f
  // but at least 512, so 1024 gives 512 rather than 341. e is c / 512 rounded down, which makes
  // 19, 0 and 1250.
  const Case cases[] = {
      {100, 100, 10000, 4000, 1333, 19, 2000, 666, 1000, 39, 39, 1, 3},
      {10, 10, 100, 1024, 512, 0, 512, 256, 256, 0, 32, 1, 1},
      {800, 800, 640000, 65535, 21845, 1250, 32767, 10922, 16383, 2500, 2500, 20, 157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    RenderScratchBuffersCountingPool pool;
    RenderScratchBuffers set(&pool, Pixels(c.width, c.height));
    ASSERT_TRUE(set.HasPools());
    const RenderScratchBuffers::Sizes& s = set.GetSizes();
    EXPECT_EQ(s.c, c.c);
    EXPECT_EQ(s.f, c.f);
    EXPECT_EQ(s.l, c.l);
    EXPECT_EQ(s.e, c.e);
    // Record lists are smaller than their point lists: with f = 4000 there are 2000 line records
    // and 1000 area records, and with l = 1333 there are 666 route segments.
    EXPECT_EQ(set.GetLineRecords()->GetCapacity(), c.lineRecords);
    EXPECT_EQ(set.GetLinePoints()->GetCapacity(), c.f);
    EXPECT_EQ(set.GetRoutePoints()->GetCapacity(), c.l);
    EXPECT_EQ(set.GetRouteSegments()->GetCapacity(), c.routeSegments);
    EXPECT_EQ(set.GetAreaPoints()->GetCapacity(), c.f);
    EXPECT_EQ(set.GetAreaRecords()->GetCapacity(), c.areaRecords);
    EXPECT_EQ(set.GetAreaItemBoxes()->GetCapacity(), c.e);
    EXPECT_EQ(set.GetItemBoxes()->GetCapacity(), c.itemBoxes);
    EXPECT_EQ(set.GetTrafficRecords()->GetCapacity(), c.e);
    const LabelPool& texts = *set.GetBlockSet();
    // Three text lists share the capacity e and may have no room at all, while the item texts keep
    // at least 32 places: at 10 x 10 there are 32 of them beside 0 item boxes.
    EXPECT_EQ(texts.numberLabels.GetCapacity(), c.e);
    EXPECT_EQ(texts.nameLabels.GetCapacity(), c.e);
    EXPECT_EQ(texts.symbolLabels.GetCapacity(), c.e);
    EXPECT_EQ(texts.itemLabels.GetCapacity(), c.listD);
    EXPECT_EQ(set.GetLimits().shields, c.shields);
    EXPECT_EQ(set.GetLimits().poiIcons, c.poiIcons);
    EXPECT_EQ(set.GetLimits().namedIcons, c.shields);
    EXPECT_EQ(set.GetLimits().roadNames, c.shields);
    // Initial values: item boxes without text, line records without label.
    EXPECT_EQ((*set.GetLineRecords())[0].label, -1);
    if (c.itemBoxes > 0) {
      EXPECT_EQ((*set.GetItemBoxes())[0].label, -1);
    }
    EXPECT_EQ(set.GetOutput()->labels, set.GetBlockSet());
    // No text block is taken before a text arrives.
    EXPECT_EQ(pool.allocations, 0);
  }
}

TEST(RenderScratchBuffersTest, ZeroPixelAreaMakesNoPools) {
  // 65536 x 65536 pixels: the unsigned 32-bit area wraps to 0.
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, IntRect(0, 65535, 65535, 0));
  EXPECT_EQ(set.GetSizes().c, 0u);
  EXPECT_FALSE(set.HasPools());
  EXPECT_EQ(set.GetLineRecords(), nullptr);
  EXPECT_EQ(set.GetBlockSet(), nullptr);
  EXPECT_EQ(set.GetOutput(), nullptr);
  // Clearing must also work on a set that has no lists, where every getter returns null.
  set.ClearGroup(0);
  EXPECT_EQ(pool.allocations, 0);
}

TEST(RenderScratchBuffersTest, ClearGroupEmptiesItsOwnListsOnly) {
  // Counts in the order of Counts(): road records, road points, list A, list B, route runs, route
  // points, area records, area points, list C, area item boxes, item boxes, list D, traffic, then
  // the placed shields (their texts are in list A: they go with the road data) and road names
  // (placed anew each frame from the candidates, kept between frames).
  struct Case {
    int group;
    std::vector<std::uint32_t> counts;
  };
  // Groups 0 to 4 empty the road, route, area, item and traffic lists in turn. The numbers 5 and
  // -1 name no group with lists, so those rows keep every count.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}}, {1, {1, 2, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {2, {1, 2, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1}}, {3, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1}},
      {4, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}}, {5, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {-1, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    RenderScratchBuffersCountingPool pool;
    // Large enough for at least one record in each list, as FillEverything requires.
    RenderScratchBuffers set(&pool, Pixels(200, 200));
    FillEverything(set);
    set.ClearGroup(c.group);
    EXPECT_EQ(Counts(set), c.counts);
    for (int g = 0; g < RenderScratchBuffers::kGroupCount; ++g) {
      const bool cleared = g == c.group;
      // Clearing a group also forgets the area and zoom limits it was filled for, and those of the
      // other groups must stay as they were.
      EXPECT_EQ(set.Group(g).area, cleared ? IntRect() : IntRect(0, 10, 10, 0)) << g;
      EXPECT_EQ(set.Group(g).lowerZoom, cleared ? 0 : 1) << g;
    }
    // Emptied lists give their records their initial values again.
    if (c.group == 3) {
      // The list is empty now, but its storage can still be read: the key 42 written before has to
      // be gone.
      EXPECT_EQ((*set.GetItemBoxes())[0].key, 0u);
    }
    if (c.group == 0) {
      EXPECT_EQ((*set.GetLinePoints())[0], (MapListPoint{0, 0}));
    }
  }
}

namespace {

// A layer that delivers a fixed road, route and traffic set, as the providers do.
class FixtureLayer : public MapQueryProvider {
 public:
  int QueryType1(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput* out) override {
    // Taken before the points are appended, so the road's indexes stay right when the list already
    // holds others: a second call without clearing starts at 3 and refers to points 3, 4 and 5.
    const std::uint32_t first = out->points.GetCount();
    for (int i = 0; i < 3; ++i) *out->points.Next() = {100 * i, roadY};
    MapFeature* f = out->features.Next();
    f->firstPoint = static_cast<std::int16_t>(first);
    f->secondPoint = static_cast<std::int16_t>(first + 1);
    f->lastPoint = static_cast<std::int16_t>(first + 2);
    // The number of points between the first and the last, starting at secondPoint. One of them
    // makes a road of three points.
    f->appendedPoints = 1;
    f->kind = 4;
    f->lineAttribute = 2;
    // Looks the name up before adding it, so roads of the same name share one text. SetKind16
    // stores the index and also marks the road as named; a label set without that mark yields no
    // text.
    f->SetKind16(out->labels->nameLabels.FindOrAdd(NameRecord("Friedrich-Engels-Ring").data()));
    return kQueryFinished;
  }
  int QueryType2(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput* out) override {
    RouteRun* run = out->routeRuns.Next();
    run->firstPoint = static_cast<std::int16_t>(out->routePoints.GetCount());
    *out->routePoints.Next() = {10, 20};
    *out->routePoints.Next() = {30, 40};
    // The last index is inclusive, hence the -1: with two points in an empty list the run goes
    // from 0 to 1.
    run->lastPoint = static_cast<std::int16_t>(out->routePoints.GetCount() - 1);
    // Two values share this field: the low four bits hold 2 and the bits above them 0x5A, together
    // 0x5A2. ReadRouteRecord has to split them again.
    run->attributes = static_cast<std::uint16_t>((0x5A << 4) | 2);
    run->nameType = 3;
    run->flags = RouteRun::kUpcomingManoeuvre | RouteRun::kPassOver;
    run->manoeuvre = 1;
    return kQueryFinished;
  }
  int QueryType16(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput* out) override {
    TrafficItem* t = out->trafficItems.Next();
    t->heading = 270;
    t->flag = 1;
    t->x = 1234;
    t->y = -5678;
    t->eventCode = 101;
    return kQueryFinished;
  }
  void GetLevels(int, const LayerViewParams&, std::uint16_t&, std::uint16_t&, LevelList&) override {}
  std::uint32_t GetId() const override { return 99; }
  // Tests change this between deliveries to tell newly written road points from old ones.
  int roadY = 0;
};

}  // namespace

TEST(RenderScratchBuffersTest, RecordsReadBackWithTheirFields) {
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, Pixels(300, 300));
  FixtureLayer layer;
  const IntRect view(0, 100, 100, 0);
  ASSERT_EQ(layer.QueryType1(view, {}, 0, set.GetOutput()), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(layer.QueryType2(view, {}, 0, set.GetOutput()), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(layer.QueryType16(view, {}, 0, set.GetOutput()), MapQueryProvider::kQueryFinished);

  const MapFeature& road = (*set.GetLineRecords())[0];
  LineShape shape;
  // The used count is passed along so that the reader can reject indexes beyond the points
  // delivered. ASSERT stops the test here, as the shape must not be used after a failed read.
  ASSERT_TRUE(ReadLineShape(road, set.GetLinePoints()->GetCount(), shape));
  ASSERT_EQ(shape.PointCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*set.GetLinePoints())[static_cast<std::uint32_t>(shape.IndexAt(i))].x, 100 * i);
  EXPECT_EQ(RoadRecordClass(road), 4);
  EXPECT_EQ(RoadRecordKind(road), 2);
  EXPECT_EQ(layerkit::LabelText(RoadText(*set.GetBlockSet(), road), 0), "Friedrich-Engels-Ring");

  const RouteRun& run = (*set.GetRouteSegments())[0];
  ASSERT_TRUE(CheckRouteRange(run, set.GetRoutePoints()->GetCount()));
  const RouteRecordFields fields = ReadRouteRecord(run);
  EXPECT_EQ(fields.manoeuvreType, 2);
  EXPECT_EQ(fields.kind, 0x5A);
  EXPECT_EQ(fields.routeClass, 3);
  // The two flag bits set by the layer, 0x02 and 0x08, must come through unchanged.
  EXPECT_EQ(fields.flags, 0x02 | 0x08);
  EXPECT_EQ(fields.arrowStyle, 1);
  EXPECT_EQ((*set.GetRoutePoints())[static_cast<std::uint32_t>(run.lastPoint)], (MapListPoint{30, 40}));

  const TrafficItem& traffic = (*set.GetTrafficRecords())[0];
  EXPECT_EQ(traffic.heading, 270);
  EXPECT_EQ(traffic.flag, 1);
  EXPECT_EQ(traffic.x, 1234);
  EXPECT_EQ(traffic.y, -5678);
  EXPECT_EQ(traffic.eventCode, 101u);
  // The layer leaves this field alone, so its initial value shows.
  EXPECT_EQ(traffic.priority, 0);
}

TEST(RenderScratchBuffersTest, RoadRebuildKeepsTheRoutePoints) {
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, Pixels(300, 300));
  FixtureLayer layer;
  const IntRect view(0, 100, 100, 0);
  layer.QueryType2(view, {}, 0, set.GetOutput());
  layer.QueryType1(view, {}, 0, set.GetOutput());
  set.ClearGroup(RenderScratchBuffers::kGroupRoad);
  layer.roadY = 77;
  layer.QueryType1(view, {}, 0, set.GetOutput());
  // Delivered twice, the road points grow from the earlier 3 to 6. If they ran into the storage of
  // the route points, the checks below would find those changed.
  layer.QueryType1(view, {}, 0, set.GetOutput());
  EXPECT_EQ(set.GetLinePoints()->GetCount(), 6u);
  EXPECT_EQ((*set.GetLinePoints())[0].y, 77);
  ASSERT_EQ(set.GetRoutePoints()->GetCount(), 2u);
  EXPECT_EQ((*set.GetRoutePoints())[0], (MapListPoint{10, 20}));
  EXPECT_EQ((*set.GetRoutePoints())[1], (MapListPoint{30, 40}));
}

TEST(RenderScratchBuffersTest, DeliveringTheSameViewAgainTakesNoNewBlock) {
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, Pixels(300, 300));
  FixtureLayer layer;
  layer.QueryType1(IntRect(0, 100, 100, 0), {}, 0, set.GetOutput());
  const int afterFirst = pool.allocations;
  EXPECT_EQ(afterFirst, 1);  // one text block for list B
  for (int round = 0; round < 3; ++round) {
    set.ClearGroup(RenderScratchBuffers::kGroupRoad);
    layer.QueryType1(IntRect(0, 100, 100, 0), {}, 0, set.GetOutput());
    EXPECT_EQ(set.GetBlockSet()->nameLabels.GetCount(), 1u);
  }
  // Compares blocks ever handed out, not blocks held, so giving the text block back on each clear
  // and taking another would be noticed too.
  EXPECT_EQ(pool.allocations, afterFirst);
}

TEST(RenderScratchBuffersTest, BadIndexesReadNothing) {
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, Pixels(300, 300));
  FixtureLayer layer;
  layer.QueryType1(IntRect(0, 100, 100, 0), {}, 0, set.GetOutput());
  const std::uint32_t used = set.GetLinePoints()->GetCount();  // 3
  struct LineCase {
    std::int16_t first, second, last;
    std::uint8_t appended;
    bool good;
  };
  // Three points are in use, so valid indexes are 0 to 2. In {0, 2, 2, 2} the first and last
  // points are fine, but the two between them would be 2 and 3, and 3 is out of range.
  const LineCase lines[] = {
      {0, 1, 2, 1, true},   {0, 1, 2, 0, true},    {-1, 1, 2, 1, false}, {0, 1, 3, 1, false},
      {0, 2, 2, 2, false},  {0, -5, 2, 3, false},  {0, 1, -1, 0, false}, {0, 32767, 2, 255, false},
      {0, 0, 2, 255, false}, {3, 1, 2, 0, false},
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " " << c.last << " " << int(c.appended));
    MapFeature f;
    f.firstPoint = c.first;
    f.secondPoint = c.second;
    f.lastPoint = c.last;
    f.appendedPoints = c.appended;
    LineShape shape;
    EXPECT_EQ(ReadLineShape(f, used, shape), c.good);
  }
  struct AreaCase {
    std::int16_t first, count;
    bool good;
  };
  // The range must end within the three points: 0 + 3 fits, 1 + 3 reaches past the end. Negative
  // starts and counts are refused as well.
  for (const AreaCase& c : {AreaCase{0, 3, true}, AreaCase{1, 3, false}, AreaCase{-1, 2, false}, AreaCase{0, -2, false},
                            AreaCase{32767, 1, false}}) {
    MapAreaItem a;
    a.firstPoint = c.first;
    a.pointCount = c.count;
    int first = 0, count = 0;
    EXPECT_EQ(ReadAreaRange(a, 3, first, count), c.good) << c.first << " " << c.count;
  }
  struct RouteCase {
    std::int16_t first, last;
    bool good;
  };
  // Both ends are inclusive and two points are in use, so 0 to 1 is the whole list, 0 to 2 goes
  // one too far, and a run that ends before it starts is refused.
  for (const RouteCase& c : {RouteCase{0, 1, true}, RouteCase{1, 0, false}, RouteCase{-1, 1, false}, RouteCase{0, 2, false}}) {
    RouteRun r;
    r.firstPoint = c.first;
    r.lastPoint = c.last;
    EXPECT_EQ(CheckRouteRange(r, 2), c.good) << c.first << " " << c.last;
  }
  // Texts: -1, the used count and beyond, and any index into the empty list D give nothing.
  const LabelPool& texts = *set.GetBlockSet();
  MapFeature named;
  named.SetKind16(0);
  EXPECT_NE(RoadText(texts, named), nullptr);
  // The road name list holds one text, so index 1 is the first one past its end.
  for (const std::int16_t index : {std::int16_t{-1}, std::int16_t{1}, std::int16_t{32767}, std::int16_t{-32768}}) {
    named.label = index;
    EXPECT_EQ(RoadText(texts, named), nullptr) << index;
    MapItem item;
    item.label = index;
    EXPECT_EQ(ItemBoxText(texts, item), nullptr);
    EXPECT_EQ(AreaItemBoxText(texts, item), nullptr);
  }
  MapItem item;
  item.label = 0;
  EXPECT_EQ(ItemBoxText(texts, item), nullptr);
  MapFeature unnamed;
  unnamed.label = 0;
  EXPECT_EQ(RoadText(texts, unnamed), nullptr);  // no name or number flag
}

namespace {

// An overview level with one labelled and one plain symbol over a square of water.
std::vector<std::uint8_t> OverviewFile() {
  // Builds a small map file in memory: one road in a block of level 0 and the overview block on
  // level 2.
  OverviewBlockWriter block(10);
  block.SetNameCategories({49});
  block.AddArea({0, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}});
  block.AddSymbol({60001, {900, 900}, "", false});
  block.AddSymbol({60005, {500, 800}, "SCHWERIN", true});
  std::vector<std::uint8_t> level;
  IntRect bounds;
  // EXPECT rather than ASSERT, because this function returns a value; the block's own error text
  // is added to the failure.
  EXPECT_TRUE(block.Build(level, bounds)) << block.Error();
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(1);
  w.SetLevelThresholds({20000, 5000, 1000, 200});
  MapBlockWriter roads;
  const int a = roads.AddNode(0, 0), b = roads.AddNode(10, 0);
  roads.AddRoad(a, b, {});
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts));
  w.AddMapBlock(0, parts);
  EXPECT_TRUE(w.AddOverviewBlock(2, level, IntRect(0, 6000, 6000, 0)));
  return w.Build();
}

}  // namespace

TEST(RenderScratchBuffersTest, OverviewSymbolsLandInTheAreaItemBoxes) {
  layerkit::MapStack stack({OverviewFile()});
  ASSERT_TRUE(stack.Usable());
  MapQueryProvider2 overview(0);
  // The layer is given pointers into the stack, which is declared first and so is destroyed after
  // the layer. Binding and activating come before the query.
  overview.Bind(&stack.cache, stack.Info(), &stack.locks);
  overview.Activate();
  RenderScratchBuffersCountingPool pool;
  RenderScratchBuffers set(&pool, Pixels(300, 300));
  // The queried area covers the water square and both symbols, which lie at (900, 900) and (500,
  // 800).
  ASSERT_EQ(overview.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, MapQueryProvider2::kLevelCode,
                                 set.GetOutput()),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(set.GetItemBoxes()->GetCount(), 0u);
  ASSERT_EQ(set.GetAreaItemBoxes()->GetCount(), 2u);
  // The labelled symbol is expected first although the file builder adds it second. Its number
  // 60005 comes back as the key base plus 5.
  const MapItem& schwerin = (*set.GetAreaItemBoxes())[0];
  EXPECT_EQ(schwerin.key, MapItem::kOverviewSymbolKeyBase + 5);
  EXPECT_EQ(layerkit::LabelText(AreaItemBoxText(*set.GetBlockSet(), schwerin), 1), "Schwerin");
  // The plain symbol was written with an empty name and takes no text, which is why the symbol
  // text list holds one entry for two symbols.
  EXPECT_EQ(AreaItemBoxText(*set.GetBlockSet(), (*set.GetAreaItemBoxes())[1]), nullptr);
  EXPECT_EQ(set.GetBlockSet()->symbolLabels.GetCount(), 1u);
  // The water square, readable through its range.
  ASSERT_EQ(set.GetAreaRecords()->GetCount(), 1u);
  int first = 0, count = 0;
  ASSERT_TRUE(ReadAreaRange((*set.GetAreaRecords())[0], set.GetAreaPoints()->GetCount(), first, count));
  EXPECT_EQ(count, 4);
  const FlaggedPoint& last = (*set.GetAreaPoints())[static_cast<std::uint32_t>(first + count - 1)];
  EXPECT_EQ(last.X(), 100);
  EXPECT_EQ(last.Y(), 300);
  // Emptying the area group empties list C, keeping its block.
  const int blocks = pool.allocations;
  set.ClearGroup(RenderScratchBuffers::kGroupArea);
  EXPECT_EQ(set.GetAreaItemBoxes()->GetCount(), 0u);
  EXPECT_EQ(set.GetBlockSet()->symbolLabels.GetCount(), 0u);
  // As many blocks are still held as had ever been handed out before the clear, so emptying the
  // group gave none back.
  EXPECT_EQ(pool.live, blocks);
}

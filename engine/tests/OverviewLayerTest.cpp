// The overview layers on fixture maps: the overview level of a scale for both instances, the
// areas with their edge flags, the lines with their name labels, the point symbols in type order,
// loading with reads that finish later, and blocks whose offsets and counts do not fit.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/layers/FlaggedPoint.h"
#include "engine/layers/MapLevelTable.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/OverviewBlock.h"
#include "engine/map/MapBytes.h"
#include "support/LayerTestKit.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/OverviewBlockWriter.h"

using namespace layerkit;

namespace {

constexpr std::uint32_t kMarked = MapLevelTable::kMarked;

TEST(OverviewLevelTest, LevelOfAScaleForBothInstances) {
  const MapLevelTable table =
      MapLevelTable::FromValues({20000, 5000, 1000 | kMarked, 200, kMapLevelUnused, kMapLevelUnused, 0x7FFFFFFF,
                                 kMapLevelUnused});
  struct Case {
    std::uint16_t scale;
    int levelId4;  // every level
    int levelId2;  // marked levels passed over
  };
  const Case cases[] = {
      {30000, 0, 0}, {20000, 0, 0}, {6000, 1, 1}, {1500, 2, 3}, {1000, 2, 3}, {999, 3, 3}, {200, 3, 3}, {100, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    EXPECT_EQ(table.OverviewLevel(c.scale, false), c.levelId4);
    EXPECT_EQ(table.OverviewLevel(c.scale, true), c.levelId2);
  }
  std::uint16_t minScale = 0, maxScale = 0;
  table.LevelScaleRange(0, minScale, maxScale);
  EXPECT_EQ(minScale, 20000);
  EXPECT_EQ(maxScale, 65535);
  table.LevelScaleRange(3, minScale, maxScale);
  EXPECT_EQ(minScale, 200);
  EXPECT_EQ(maxScale, 999);
  EXPECT_EQ(MapLevelTable().OverviewLevel(500, false), -1);
}

TEST(OverviewLevelTest, RoadScaleLimit) {
  struct Case {
    std::array<std::uint32_t, 8> values;
    std::uint16_t limit;
  };
  const std::uint32_t u = kMapLevelUnused;
  const Case cases[] = {
      {{20000, 10000, 0, u, u, u, u, u}, 9999},
      {{20000, 0, u, u, u, u, u, u}, 19999},
      {{20000, u, u, u, u, u, u, u}, 65535},  // one threshold: nothing before it to take
      {{u, u, u, u, u, u, u, u}, 65535},
      {{200000, 90000, 0, u, u, u, u, u}, 65535},  // capped, not cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.values[0] << " " << c.values[1]);
    EXPECT_EQ(MapLevelTable::FromValues(c.values).RoadScaleLimit(), c.limit);
  }
  EXPECT_EQ(MapLevelTable().RoadScaleLimit(), 65535);
}

// Level 2 of the fixture (view 0..1000 both ways):
//
//   1000 +-----------------------------------+        Schwerin (60005, labelled), a symbol of type
//        |  water square (100..300)           |        60001 at (900,900), one outside at (5000,5000)
//        |  B96 line (0,500) -> (400,500) -> (400,1400) -> (800,1400) -> (800,500)  leaves the view
//        |  a flat area whose second and third points carry the y edge flag (only two stored)
//     0  +-----------------------------------+
struct OverviewFixture {
  static std::vector<std::uint8_t> Level2Block() {
    OverviewBlockWriter w(10);
    w.SetNameCategories({49});
    w.AddArea({0, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}}, {1, 2, 1});
    w.AddArea({1, {{600, 100}, {700, 100}, {650, 200}}}, {2, 2});   // third point dropped: two left
    w.AddArea({2, {{5000, 5000}, {5100, 5000}, {5100, 5100}}});     // outside the view
    w.AddArea({12, {{100, 600}, {200, 600}, {200, 700}}});          // a style that is not drawn
    w.AddLine({16, {{0, 500}, {400, 500}, {400, 1400}, {800, 1400}, {800, 500}}, "B96", 2, 0});
    w.AddLine({3, {{5000, 5000}, {5100, 5000}}, "", 0, 0});             // wholly outside
    w.AddSymbol({60001, {900, 900}, "", false});
    w.AddSymbol({60005, {500, 800}, "SCHWERIN", true});
    w.AddSymbol({60005, {5000, 5000}, "ROSTOCK", false});
    std::vector<std::uint8_t> out;
    IntRect bounds;
    EXPECT_TRUE(w.Build(out, bounds)) << w.Error();
    return out;
  }
  static std::vector<std::uint8_t> SymbolBlock(std::uint16_t type) {
    OverviewBlockWriter w(1);
    w.AddSymbol({type, {500, 500}, "", false});
    std::vector<std::uint8_t> out;
    IntRect bounds;
    EXPECT_TRUE(w.Build(out, bounds)) << w.Error();
    return out;
  }
  // Levels 0-3 with thresholds 20000, 5000, 1000 (marked) and 200; level 2 holds the drawing above,
  // level 3 one symbol of type 60003.
  static std::vector<std::uint8_t> File(bool compress = false, std::vector<std::uint8_t> level2 = Level2Block()) {
    MapFileWriter w;
    w.SetRegion(3, 0);
    w.AddCountry(49);
    w.SetLevelCount(1);
    w.SetCompressedKinds(compress, false);
    w.SetLevelThresholds({20000, 5000, 1000 | kMarked, 200});
    // A road block makes the file usable; the overview blocks lie beside it.
    MapBlockWriter roads;
    const int a = roads.AddNode(0, 0), b = roads.AddNode(10, 0);
    roads.AddRoad(a, b, {});
    MapBlockParts parts;
    EXPECT_TRUE(roads.Build(parts));
    w.AddMapBlock(0, parts);
    const IntRect tile(0, 6000, 6000, 0);
    EXPECT_TRUE(w.AddOverviewBlock(0, SymbolBlock(60000), tile));
    EXPECT_TRUE(w.AddOverviewBlock(1, SymbolBlock(60000), tile));
    EXPECT_TRUE(w.AddOverviewBlock(2, level2, tile));
    EXPECT_TRUE(w.AddOverviewBlock(3, SymbolBlock(60003), tile));
    return w.Build();
  }
};

class OverviewLayerTest : public ::testing::Test {
 protected:
  explicit OverviewLayerTest(std::vector<std::uint8_t> file = OverviewFixture::File()) : stack({std::move(file)}) {}
  void SetUp() override {
    ASSERT_TRUE(stack.Usable());
    for (MapQueryProvider2* layer : {&id2, &id4}) {
      layer->Bind(&stack.cache, stack.Info(), &stack.locks);
      layer->Activate();
      layer->SetListener(&ready);
    }
  }
  int Query(MapQueryProvider2& layer, std::uint16_t scale, const IntRect& rect = IntRect(0, 1000, 1000, 0)) {
    return layer.QueryType32(rect, LayerViewParams{1, scale}, MapQueryProvider2::kLevelCode, &out.lists);
  }
  std::vector<std::uint32_t> ItemKeys() const {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < out.lists.areaItems.GetCount(); ++i) keys.push_back(out.lists.areaItems[i].key);
    return keys;
  }

  MapStack stack;
  MapQueryProvider2 id2{1};
  MapQueryProvider2 id4{0};
  ReadyRecorder ready;
  Output out;
};

TEST_F(OverviewLayerTest, IdsLevelsAndScaleRanges) {
  EXPECT_EQ(id2.GetId(), 2u);
  EXPECT_EQ(id4.GetId(), 4u);
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  for (int pass : {1, 4}) {
    id2.GetLevels(pass, LayerViewParams{1, 25000}, minScale, maxScale, levels);
    EXPECT_EQ(levels, LevelList{5});
    EXPECT_EQ(minScale, 20000);
    EXPECT_EQ(maxScale, 65535);
  }
  id4.GetLevels(1, LayerViewParams{1, 1500}, minScale, maxScale, levels);
  EXPECT_EQ(minScale, 1000);
  EXPECT_EQ(maxScale, 4999);
  for (int pass : {2, 8, 16, 32}) {
    id4.GetLevels(pass, LayerViewParams{1, 1500}, minScale, maxScale, levels);
    EXPECT_TRUE(levels.empty());
  }
  id4.GetLevels(1, LayerViewParams{1, 100}, minScale, maxScale, levels);  // below every threshold
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(Query(id4, 100), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(id4.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 0, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.areaItems.GetCount(), 0u);
  EXPECT_EQ(id4.HasChanged(32), 0);
  EXPECT_EQ(id4.HasChanged(3), 0);
}

TEST_F(OverviewLayerTest, TheTwoInstancesReadTheirOwnLevel) {
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(ItemKeys(), (std::vector<std::uint32_t>{0xFF0000C9 + 5, 0xFF0000C9 + 1}));  // level 2
  out.Clear();
  ASSERT_EQ(Query(id2, 1500), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(ItemKeys(), (std::vector<std::uint32_t>{0xFF0000C9 + 3}));  // level 3: level 2 is marked
}

TEST_F(OverviewLayerTest, AreasKeepTheirEdgeFlags) {
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);
  // Only the water square is kept: the flat area has two points left, one lies outside, one has a
  // style that is not drawn.
  ASSERT_EQ(out.lists.areas.GetCount(), 1u);
  const MapAreaItem& water = out.lists.areas[0];
  EXPECT_EQ(water.style, 15);
  ASSERT_EQ(water.pointCount, 4);
  struct Expected {
    int x, y;
    bool edgeX, edgeY;
  };
  const Expected points[] = {{100, 100, false, false}, {300, 100, true, false}, {300, 300, false, true}, {100, 300, true, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FlaggedPoint& p = out.lists.areaPoints[static_cast<std::uint32_t>(water.firstPoint + i)];
    EXPECT_EQ(FlaggedPoint::Value(p.x), points[i].x);
    EXPECT_EQ(FlaggedPoint::Value(p.y), points[i].y);
    EXPECT_EQ(FlaggedPoint::Flag(p.x), points[i].edgeX);
    EXPECT_EQ(FlaggedPoint::Flag(p.y), points[i].edgeY);
  }
  // Area points of the dropped areas were rolled back.
  EXPECT_EQ(out.lists.areaPoints.GetCount(), 4u);
}

TEST(OverviewEdgeCoordTest, NegativeCoordinatesKeepTheirValue) {
  for (const int v : {0, 1, -1, 123456, -123456, 20037508, -20037508}) {
    for (const bool edge : {false, true}) {
      const std::int32_t coded = FlaggedPoint::Word(v, edge);
      EXPECT_EQ(FlaggedPoint::Value(coded), v);
      EXPECT_EQ(FlaggedPoint::Flag(coded), edge);
    }
  }
}

TEST_F(OverviewLayerTest, LinesWithNameLabelsEndWhereTheyLeaveTheView) {
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);
  // The B96 leaves the view at the top and comes back: two runs, and no straight stroke across the
  // view from where it left to where it came back.
  ASSERT_EQ(out.lists.features.GetCount(), 2u);
  const std::vector<std::vector<MapListPoint>> runs = {RunPoints(out.lists, out.lists.features[0]),
                                                       RunPoints(out.lists, out.lists.features[1])};
  EXPECT_EQ(runs[0], (std::vector<MapListPoint>{{0, 500}, {400, 500}, {400, 1400}}));
  EXPECT_EQ(runs[1], (std::vector<MapListPoint>{{800, 1400}, {800, 500}}));
  for (std::uint32_t i = 0; i < 2; ++i) {
    const MapFeature& f = out.lists.features[i];
    EXPECT_EQ(f.kind, 2);
    EXPECT_EQ(f.lineAttribute, 0);
    ASSERT_EQ(f.LabelKind(), MapFeature::kNumberLabel);
    const std::uint8_t* label = out.pool.numberLabels.Get(static_cast<std::uint32_t>(f.label));
    EXPECT_EQ(label[1], 49);  // the block's name category
    EXPECT_EQ(label[2], 2);   // the name kind
    EXPECT_EQ(LabelText(label, 2), "B96");
  }
  EXPECT_EQ(out.pool.numberLabels.GetCount(), 1u);
}

TEST_F(OverviewLayerTest, SymbolsFromTheHighestTypeDownWithTitleCasedLabels) {
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(out.lists.areaItems.GetCount(), 2u);
  const MapItem& schwerin = out.lists.areaItems[0];
  EXPECT_EQ(schwerin.key, 0xFF0000C9u + 5);
  EXPECT_EQ(schwerin.x, 500);
  EXPECT_EQ(schwerin.y, 800);
  ASSERT_GE(schwerin.label, 0);
  const std::uint8_t* label = out.pool.symbolLabels.Get(static_cast<std::uint32_t>(schwerin.label));
  EXPECT_EQ(label[0], 8 + 3);
  EXPECT_EQ(label[1], 1);  // the record's label flag
  EXPECT_EQ(LabelText(label, 1), "Schwerin");
  EXPECT_EQ(out.lists.areaItems[1].key, 0xFF0000C9u + 1);
  EXPECT_EQ(out.lists.areaItems[1].label, -1);  // a record of five bytes has no label

  // A request without symbols leaves the item list alone; a full item list ends the symbols.
  Output noSymbols;
  noSymbols.lists.symbols = false;
  ASSERT_EQ(id4.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 5, &noSymbols.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(noSymbols.lists.areaItems.GetCount(), 0u);
  EXPECT_EQ(noSymbols.lists.areas.GetCount(), 1u);
  Output oneItem(1000, 100, 1);
  ASSERT_EQ(id4.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 5, &oneItem.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(oneItem.lists.areaItems.GetCount(), 1u);
}

TEST_F(OverviewLayerTest, FullListsRollBackTheRecordThatDidNotFit) {
  // Three points hold the first run of the line only; its second run does not fit.
  Output threePoints(3, 100, 10);
  ASSERT_EQ(id4.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 5, &threePoints.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(threePoints.lists.features.GetCount(), 0u);
  EXPECT_EQ(threePoints.lists.points.GetCount(), 0u);
  // The block ends there: no areas and symbols either.
  EXPECT_EQ(threePoints.lists.areas.GetCount(), 0u);
  EXPECT_EQ(threePoints.lists.areaItems.GetCount(), 0u);
}

TEST_F(OverviewLayerTest, LoadsWithLaterReads) {
  stack.files.SetDeferred(true);
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryLoading);
  EXPECT_EQ(Query(id4, 1500), MapQueryProvider::kQueryLoading);
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 1);
  EXPECT_EQ(ready.last, &id4);
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.areas.GetCount(), 1u);
  EXPECT_EQ(id4.GetState(), MapQueryProvider::kStateIdle);

  // A change of level while loading cancels the work.
  ASSERT_EQ(Query(id4, 25000), MapQueryProvider::kQueryLoading);
  out.Clear();
  ASSERT_EQ(Query(id4, 1500), MapQueryProvider::kQueryFinished);  // level 2 is cached
  EXPECT_EQ(out.lists.areas.GetCount(), 1u);
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 1);

  id4.Deactivate();
  EXPECT_EQ(Query(id4, 1500), MapQueryProvider::kQueryOff);
}

TEST(OverviewLayerCompressedTest, CompressedBlocksDecodeAlike) {
  MapStack stack({OverviewFixture::File(true)});
  ASSERT_TRUE(stack.Usable());
  MapQueryProvider2 layer(0);
  layer.Bind(&stack.cache, stack.Info(), &stack.locks);
  layer.Activate();
  Output out;
  ASSERT_EQ(layer.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 5, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.areas.GetCount(), 1u);
  EXPECT_EQ(out.lists.features.GetCount(), 2u);
  EXPECT_EQ(out.lists.areaItems.GetCount(), 2u);
}

// Writes the block's minimum corner and coordinate step.
void DamageCornerAndStep(std::vector<std::uint8_t>& b, std::int32_t minX, std::int32_t minY, std::uint16_t step) {
  for (int i = 0; i < 4; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(minX) >> (8 * i));
    b[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(minY) >> (8 * i));
  }
  b[16] = static_cast<std::uint8_t>(step);
  b[17] = static_cast<std::uint8_t>(step >> 8);
}

// A damaged corner and step put the points far beyond 32 bits: they stay at the edge of what map
// points carry instead of wrapping around (into the view, or to the other side of the map).
TEST(OverviewMalformedTest, PointsBeyond32BitsStayAtTheEdgeOfTheMap) {
  std::vector<std::uint8_t> bytes = OverviewFixture::Level2Block();
  constexpr std::int32_t kLast = (1 << 30) - 1, kFirst = -(1 << 30);
  struct Case {
    std::int32_t minX, minY;
    std::uint16_t step;
    std::int64_t stored;
    std::int32_t x, y;
  };
  const Case cases[] = {
      {0x7FFFFF00, -0x7FFFFF00, 1, 0, kLast, kFirst},  // the corner itself lies beyond
      {0, 0, 0xFFFF, 65535, kLast, kLast},
      {0x7FFFFF00, 0x7FFFFF00, 0xFFFF, 65535, kLast, kLast},
      {1000, -1000, 0xFFFF, -70000, kFirst, kFirst},
      {100, 200, 10, 7, 170, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minX << " " << c.step << " " << c.stored);
    DamageCornerAndStep(bytes, c.minX, c.minY, c.step);
    const OverviewBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_TRUE(block.IsValid());
    EXPECT_EQ(block.X(c.stored), c.x);
    EXPECT_EQ(block.Y(c.stored), c.y);
  }
}

TEST(OverviewMalformedTest, BlocksThatDoNotFitAreReadNoFurtherThanTheirSize) {
  const std::vector<std::uint8_t> good = OverviewFixture::Level2Block();
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"truncated to its head", [](std::vector<std::uint8_t>& b) { b.resize(OverviewBlock::kHeadSize); }},
      {"truncated in the records", [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }},
      {"group counts beyond the block", [](std::vector<std::uint8_t>& b) { b[18] = 255; b[19] = 255; }},
      {"section ends beyond the block", [](std::vector<std::uint8_t>& b) { b[23] = b[25] = b[27] = 0xFF; }},
      {"a record count beyond its group", [](std::vector<std::uint8_t>& b) {
         const std::size_t at = ReadU16Le(b.data() + OverviewBlock::kHeadSize + 1 + 1);  // first area group start
         b[at] = 0xFF;
         b[at + 1] = 0x7F;
       }},
      {"a corner and step that take the points past 32 bits", [](std::vector<std::uint8_t>& b) {
         DamageCornerAndStep(b, 0x7FFFFF00, -0x7FFFFF00, 0xFFFF);
       }},
      {"a zero-length symbol", [](std::vector<std::uint8_t>& b) {
         OverviewBlock block(b.data(), static_cast<std::uint32_t>(b.size()));
         OverviewBlock::Group g;
         ASSERT_TRUE(block.SymbolGroup(0, g));
         b[g.start] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> damaged = good;
    c.damage(damaged);
    MapStack stack({OverviewFixture::File(false, damaged)});
    ASSERT_TRUE(stack.Usable());
    MapQueryProvider2 layer(0);
    layer.Bind(&stack.cache, stack.Info(), &stack.locks);
    layer.Activate();
    Output out;
    EXPECT_EQ(layer.QueryType32(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 1500}, 5, &out.lists),
              MapQueryProvider::kQueryFinished);
    EXPECT_LE(out.lists.areas.GetCount(), 1u);
    EXPECT_LE(out.lists.areaItems.GetCount(), 2u);
  }
}

}  // namespace

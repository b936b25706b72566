// The POI layer on fixture maps: which categories the host's catalogue shows at a scale and the
// range of that answer, the items in draw-level order, hidden records, the empty state kept until
// the view moves, full lists and loading with reads that finish later.
#include <gtest/gtest.h>

#include "engine/layers/MapQueryProvider5.h"
#include "engine/layers/ScaleVisibility.h"
#include "support/LayerTestKit.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

using namespace layerkit;

namespace {

TEST(ScaleVisibilityTest, RangeOfTheSameAnswer) {
  struct Category {
    std::uint16_t minimum, maximum;
  };
  struct Case {
    const char* what;
    std::uint16_t scale;
    std::vector<Category> categories;
    bool visible;
    std::uint16_t lower, upper;
  };
  const Case cases[] = {
      {"one category around the scale", 30, {{1, 50}}, true, 1, 50},
      {"narrowed by each visible category", 30, {{5, 40}, {20, 45}}, true, 20, 40},
      {"one ending below the scale", 30, {{10, 20}}, false, 21, 50},
      {"a visible one above one ending below", 30, {{1, 40}, {10, 20}}, true, 21, 40},
      {"one starting above the scale", 30, {{40, 50}}, false, 0, 50},
      {"none at all", 30, {}, false, 0, 50},
      {"an unbounded maximum", 30, {{1, 65535}}, true, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScaleVisibility v(c.scale, 1, 50);
    for (const Category& k : c.categories) v.Add(k.minimum, k.maximum);
    std::uint16_t lower = 0, upper = 0;
    v.GetRange(lower, upper);
    EXPECT_EQ(v.AnyVisible(), c.visible);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
}

// One POI block (origin 0,0, step 10) and a second one further east:
//   category 3 (draw level 3):   (100,100), (200,100) hidden, (5000,5000) outside the view
//   category 1 (draw level 1):   (300,300)
//   category 7 (draw level 255): (400,400)
//   category 9 (not in the catalogue): (500,500)
//   category 12 (draw level 0, scales 1-20 only): (600,600)
//   second block: category 1 at (2100,100), category 3 at (2200,100)
struct PoiFixture {
  static std::vector<std::uint8_t> File(bool compress = false) {
    MapFileWriter w;
    w.SetRegion(3, 0);
    w.AddCountry(49);
    w.SetLevelCount(1);
    w.SetCompressedKinds(false, compress);
    MapBlockWriter roads;
    roads.AddRoad(roads.AddNode(0, 0), roads.AddNode(10, 0), {});
    MapBlockParts parts;
    EXPECT_TRUE(roads.Build(parts));
    w.AddMapBlock(0, parts);
    PoiBlockWriter first(0, 0, 10);
    first.Add({.category = 3, .x = 100, .y = 100, .name = "A"});
    first.Add({.category = 3, .x = 200, .y = 100, .hidden = true, .name = "HIDDEN"});
    first.Add({.category = 3, .x = 5000, .y = 5000, .name = "FAR"});
    first.Add({.category = 1, .x = 300, .y = 300, .name = "B"});
    first.Add({.category = 7, .x = 400, .y = 400, .name = "C"});
    first.Add({.category = 9, .x = 500, .y = 500, .name = "D"});
    first.Add({.category = 12, .x = 600, .y = 600, .name = "E"});
    PoiBlockWriter second(2000, 0, 10);
    second.Add({.category = 1, .x = 2100, .y = 100, .name = "F"});
    second.Add({.category = 3, .x = 2200, .y = 100, .name = "G"});
    for (PoiBlockWriter* b : {&first, &second}) {
      std::vector<std::uint8_t> bytes;
      IntRect bounds;
      EXPECT_TRUE(b->Build(bytes, bounds)) << b->Error();
      EXPECT_TRUE(w.AddPoiBlock(bytes, bounds));
    }
    return w.Build();
  }
};

struct Poi {
  std::uint16_t category;
  int x, y;
  friend bool operator==(const Poi&, const Poi&) = default;
};

std::ostream& operator<<(std::ostream& os, const Poi& p) {
  return os << "{category " << p.category << " at " << p.x << "," << p.y << "}";
}

class PoiLayerTest : public ::testing::Test {
 protected:
  PoiLayerTest() : stack({PoiFixture::File()}) {
    catalog.AddCategory(3, 3);
    catalog.AddCategory(1, 1);
    catalog.AddCategory(7, 255);
    catalog.AddCategory(12, 0, 1, 20);
  }
  void SetUp() override {
    ASSERT_TRUE(stack.Usable());
    layer.Bind(&stack.cache, stack.Info(), &stack.locks);
    layer.Activate();
    layer.SetListener(&ready);
  }
  int Query(std::uint16_t scale = 30, const IntRect& rect = IntRect(0, 3000, 3000, 0)) {
    return layer.QueryType8(rect, LayerViewParams{1, scale}, MapQueryProvider5::kLevelCode, &out.lists);
  }
  std::vector<Poi> Items() const {
    std::vector<Poi> items;
    for (std::uint32_t i = 0; i < out.lists.items.GetCount(); ++i) {
      const MapItem& m = out.lists.items[i];
      EXPECT_EQ(m.secondKey, 0u);
      items.push_back({static_cast<std::uint16_t>(m.key - MapItem::kPoiKeyBase), m.x, m.y});
    }
    return items;
  }

  MapStack stack;
  PoiCatalog catalog;
  MapQueryProvider5 layer{&catalog};
  ReadyRecorder ready;
  Output out;
};

TEST_F(PoiLayerTest, LevelsByScale) {
  struct Case {
    std::uint16_t scale;
    std::uint8_t level;
    std::uint16_t minScale, maxScale;
  };
  const Case cases[] = {
      {51, 99, 51, 65535},  // never beyond 50
      {50, 10, 21, 50},     // category 12 (up to 20) is seen again below 21
      {15, 10, 1, 20},      // category 12 narrows the range
      {30, 10, 21, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    LevelList levels;
    std::uint16_t minScale = 0, maxScale = 0;
    layer.GetLevels(8, LayerViewParams{1, c.scale}, minScale, maxScale, levels);
    EXPECT_EQ(levels, LevelList{c.level});
    EXPECT_EQ(minScale, c.minScale);
    EXPECT_EQ(maxScale, c.maxScale);
  }
  LevelList levels{1};
  std::uint16_t minScale = 1, maxScale = 1;
  layer.GetLevels(1, LayerViewParams{1, 30}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
  EXPECT_EQ(minScale + maxScale, 0);
}

TEST_F(PoiLayerTest, ItemsComeInDrawLevelOrder) {
  ASSERT_EQ(Query(15), MapQueryProvider::kQueryFinished);
  // Level 0 (category 12), level 1 of both blocks, level 3 of both blocks, level 255 last; the
  // hidden record, the one outside the view and the category without a type are left out.
  const std::vector<Poi> expected = {{12, 600, 600}, {1, 300, 300}, {1, 2100, 100}, {3, 100, 100},
                                     {3, 2200, 100}, {7, 400, 400}};
  EXPECT_EQ(Items(), expected);
  EXPECT_GT(catalog.holds, 0);
  out.Clear();
  // At scale 30 category 12 is not shown.
  ASSERT_EQ(Query(30, IntRect(0, 3001, 3000, 0)), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Items().size(), 5u);
  EXPECT_EQ(Items().front(), (Poi{1, 300, 300}));
}

TEST_F(PoiLayerTest, NothingVisibleIsKeptUntilTheViewMoves) {
  const int reads = stack.files.reads;
  EXPECT_EQ(Query(51), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateEmpty);
  EXPECT_EQ(stack.files.reads, reads);
  // The same view at a scale that shows POIs still answers from the empty state.
  EXPECT_EQ(Query(30), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.items.GetCount(), 0u);
  EXPECT_EQ(Query(30, IntRect(0, 2999, 3000, 0)), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Items().size(), 5u);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
}

TEST_F(PoiLayerTest, ServedLevelCodeStateAndFullList) {
  EXPECT_EQ(layer.QueryType8(IntRect(0, 3000, 3000, 0), LayerViewParams{1, 30}, 0, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.items.GetCount(), 0u);
  Output two(100, 10, 2);
  EXPECT_EQ(layer.QueryType8(IntRect(0, 3000, 3000, 0), LayerViewParams{1, 30}, 10, &two.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(two.lists.items.GetCount(), 2u);
  layer.Deactivate();
  EXPECT_EQ(Query(), MapQueryProvider::kQueryOff);
}

TEST_F(PoiLayerTest, LoadsWithLaterReads) {
  stack.files.SetDeferred(true);
  ASSERT_EQ(Query(), MapQueryProvider::kQueryLoading);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryLoading);
  stack.files.CompleteAll();
  EXPECT_EQ(ready.calls, 1);
  ASSERT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Items().size(), 5u);
  // A wider view is served from the cache at once.
  out.Clear();
  ASSERT_EQ(Query(30, IntRect(-9000, 9000, 9000, -9000)), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Items().size(), 6u);
}

TEST(PoiLayerCompressedTest, CompressedBlocksDecodeAlike) {
  MapStack stack({PoiFixture::File(true)});
  ASSERT_TRUE(stack.Usable());
  PoiCatalog catalog;
  catalog.AddCategory(3, 2);
  MapQueryProvider5 layer(&catalog);
  layer.Bind(&stack.cache, stack.Info(), &stack.locks);
  layer.Activate();
  Output out;
  ASSERT_EQ(layer.QueryType8(IntRect(0, 3000, 3000, 0), LayerViewParams{1, 30}, 10, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.items.GetCount(), 2u);
}

}  // namespace

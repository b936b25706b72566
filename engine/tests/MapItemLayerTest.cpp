// The map item layer: the host's edits (sixteen items at most, removal by key, change flags),
// which items it draws at a scale by their types in the POI type catalogue, and its states.
#include <gtest/gtest.h>

#include <thread>

#include "engine/layers/MapQueryProvider8.h"
#include "support/LayerTestKit.h"

using namespace layerkit;

namespace {

// Edits a map item layer through its editor and checks what a query then draws. The fixture gives
// each test a newly made, activated layer and a catalogue that knows two of the three keys. Query
// refills the shared `out`, and Keys reads the drawn keys back from it in list order. A finished
// query also brings the change mark back to 0, so tests query between edits to tie the next mark
// to one edit.
constexpr std::uint32_t kFlag = 0x05000001;   // a host key the catalogue shows at scales 1-100
constexpr std::uint32_t kPin = 0x05000002;    // shown at scales 50-65535
constexpr std::uint32_t kHidden = 0x05000003; // not in the catalogue

MapItem Item(std::uint32_t key, int x, int y) {
  MapItem item;
  item.key = key;
  item.x = x;
  item.y = y;
  item.label = 7;
  return item;
}

class MapItemLayerTest : public ::testing::Test {
 protected:
  // The layer already holds the catalogue's address here, and the two types are added before SetUp
  // activates it. kHidden is left out on purpose, so an item with that key has no scale range at
  // all.
  MapItemLayerTest() {
    catalog.Add(kFlag, 1, 1, 100);
    catalog.Add(kPin, 1, 50, 65535);
  }
  void SetUp() override { layer.Activate(); }
  // `out` is cleared first so the lists hold this query's result alone. The default rect takes in
  // points from 0 to 1000 on both axes, edges at 0 included, as the item at (0, 0) in the first
  // test shows.
  int Query(std::uint16_t scale, std::uint16_t level = 0, const IntRect& rect = IntRect(0, 1000, 1000, 0)) {
    out.Clear();
    return layer.QueryType8(rect, LayerViewParams{1, scale}, level, &out.lists);
  }
  std::vector<std::uint32_t> Keys() const {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < out.lists.items.GetCount(); ++i) keys.push_back(out.lists.items[i].key);
    return keys;
  }

  // Order matters from here down: the layer is built from the addresses of `locks` and `catalog`,
  // and `edit` comes from the layer. Members are destroyed in reverse, so the layer goes before
  // the two it points to.
  Locks locks;
  PoiCatalog catalog;
  MapQueryProvider8 layer{&locks, &catalog};
  MapItemEditor* edit = layer.GetEditor();
  Output out;
};

TEST_F(MapItemLayerTest, SixteenItemsAtMostAndEveryAddMarksTheLayer) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(edit->AddItem(Item(kFlag, i, i)), -1);
  EXPECT_EQ(layer.GetItemCount(), 16u);
  // Brings the mark from the sixteen adds back to 0; without this, the 1 expected below could come
  // from them and not from the 17th.
  ASSERT_EQ(Query(10), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.HasChanged(8), 0);
  // AddItem answers -1 for the dropped item as it did for the stored ones, so only the count shows
  // the drop. The mark is set all the same.
  EXPECT_EQ(edit->AddItem(Item(kPin, 500, 500)), -1);  // the 17th is dropped
  EXPECT_EQ(layer.GetItemCount(), 16u);
  EXPECT_EQ(layer.HasChanged(8), 1);
  ASSERT_EQ(Query(10), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.items.GetCount(), 16u);
  EXPECT_EQ(out.lists.items[3], Item(kFlag, 3, 3));  // a copy, label and all
}

TEST_F(MapItemLayerTest, RemoveByKeyTakesEveryItemOfThatKey) {
  edit->AddItem(Item(kFlag, 1, 1));
  edit->AddItem(Item(kPin, 2, 2));
  edit->AddItem(Item(kFlag, 3, 3));
  edit->AddItem(Item(kPin, 4, 4));
  edit->AddItem(Item(kFlag, 5, 5));
  // Scale 60 lies in both ranges, 1-100 and 50-65535, so every stored item can be drawn, and the
  // query resets the mark.
  Query(60);
  edit->RemoveByKey(kHidden);
  EXPECT_EQ(layer.HasChanged(8), 0);  // nothing removed, nothing changed
  edit->RemoveByKey(kFlag);
  EXPECT_EQ(layer.HasChanged(8), 1);
  ASSERT_EQ(Query(60), MapQueryProvider::kQueryFinished);
  // The three flags were not adjacent; the pins between them close up in the order they were
  // added, x = 2 before x = 4.
  EXPECT_EQ(Keys(), (std::vector<std::uint32_t>{kPin, kPin}));
  EXPECT_EQ(out.lists.items[0].x, 2);
  EXPECT_EQ(out.lists.items[1].x, 4);
  edit->RemoveAll();
  EXPECT_EQ(layer.GetItemCount(), 0u);
  EXPECT_EQ(layer.HasChanged(8), 1);
}

TEST_F(MapItemLayerTest, EachItemIsDrawnAtTheScalesOfItsType) {
  edit->AddItem(Item(kFlag, 100, 100));
  edit->AddItem(Item(kPin, 200, 200));
  edit->AddItem(Item(kHidden, 300, 300));
  // Its type is shown at scales 10 and 70, so a second kFlag in those results would mean the rect
  // was ignored.
  edit->AddItem(Item(kFlag, 5000, 5000));  // outside the view
  struct Case {
    std::uint16_t scale;
    std::uint8_t level;
    std::uint16_t minScale, maxScale;
    std::vector<std::uint32_t> keys;
  };
  // The expected range narrows to where the drawn set holds. At 70 both types show, so it runs
  // from the pin's 50 to the flag's 100. At 200 the low end is 101, one past the flag's last
  // scale, and not the pin's own 50.
  const Case cases[] = {
      {10, 0, 1, 100, {kFlag}},
      {70, 0, 50, 100, {kFlag, kPin}},
      {200, 0, 101, 65535, {kPin}},  // the flag's type ends at 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    LevelList levels;
    std::uint16_t minScale = 0, maxScale = 0;
    layer.GetLevels(8, LayerViewParams{1, c.scale}, minScale, maxScale, levels);
    EXPECT_EQ(levels, LevelList{c.level});
    EXPECT_EQ(minScale, c.minScale);
    EXPECT_EQ(maxScale, c.maxScale);
    ASSERT_EQ(Query(c.scale), MapQueryProvider::kQueryFinished);
    EXPECT_EQ(Keys(), c.keys);
  }
  edit->RemoveByKey(kPin);
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  layer.GetLevels(8, LayerViewParams{1, 200}, minScale, maxScale, levels);
  // With the pins gone no item is drawable at 200, which is answered with level 99 where the
  // drawable cases gave 0. The low end stays 101 because the flag still ends at 100.
  EXPECT_EQ(levels, LevelList{99});
  EXPECT_EQ(minScale, 101);
  ASSERT_EQ(Query(200), MapQueryProvider::kQueryFinished);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(MapItemLayerTest, LevelCodeFullListAndStates) {
  edit->AddItem(Item(kFlag, 100, 100));
  edit->AddItem(Item(kFlag, 200, 200));
  // Scale 10 would show both flags; it is level code 10 that leaves the list empty, and the query
  // still counts as finished.
  EXPECT_EQ(Query(10, 10), MapQueryProvider::kQueryFinished);
  EXPECT_TRUE(Keys().empty());
  // Called without the helper, which writes to `out`. Two flags are in view but this output takes
  // one item; the surplus is left out and the query still reports finished.
  Output one(10, 10, 1);
  EXPECT_EQ(layer.QueryType8(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 10}, 0, &one.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(one.lists.items.GetCount(), 1u);
  // Deactivating empties the layer, so the single flag drawn at the end can only be the one added
  // while it was off.
  layer.Deactivate();
  EXPECT_EQ(layer.GetItemCount(), 0u);
  EXPECT_EQ(Query(10), MapQueryProvider::kQueryOff);
  // Edits still work while the layer is off; its items show once it is on again.
  edit->AddItem(Item(kFlag, 100, 100));
  layer.Activate();
  ASSERT_EQ(Query(10), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(Keys(), (std::vector<std::uint32_t>{kFlag}));
}

TEST_F(MapItemLayerTest, EditsFromAnotherThreadWhileDrawing) {
  std::thread host([this] {
    for (int i = 0; i < 2000; ++i) {
      // The lock joins the three edits into one batch. Without it a query could fall after
      // RemoveAll or between the adds and draw a single item.
      edit->Lock();
      edit->RemoveAll();
      // Both coordinates stay within 0-999, inside the queried rect, so clipping cannot explain a
      // count other than 2.
      edit->AddItem(Item(kFlag, i % 1000, 1));
      edit->AddItem(Item(kFlag, 2, i % 1000));
      edit->Unlock();
    }
  });
  // A count of 0 is possible only before the first batch; after it, the layer holds two items
  // whenever the lock is free.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(Query(10), MapQueryProvider::kQueryFinished);
    // An edit batch is seen whole or not at all.
    EXPECT_TRUE(out.lists.items.GetCount() == 0 || out.lists.items.GetCount() == 2) << out.lists.items.GetCount();
  }
  // The thread uses the fixture's editor, so it has to end before the fixture is destroyed.
  host.join();
}

}  // namespace

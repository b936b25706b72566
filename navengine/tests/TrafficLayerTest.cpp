// The traffic layer over a guidance snapshot and its traffic store: the symbol of each message in
// the view (its first event type with a symbol form for the message's route situation), the
// symbol's heading, the event types' scales, the change flag from the snapshot's updates, and the
// answers without a snapshot, without a store and when off.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/ScopedLock.h"
#include "navengine/MapQueryProvider6.h"
#include "engine/tests/support/LayerTestKit.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

using namespace layerkit;

namespace {

constexpr std::int32_t kJam = 101;      // symbol 1, on the route symbol 2
constexpr std::int32_t kRoadworks = 102;  // shown from scale 1 to 100 only
constexpr std::int32_t kQuiet = 103;    // no symbol form at all (not shown)
constexpr std::int32_t kNoIcon = 104;   // shown, but without a symbol

class TrafficLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guidance.lock = &snapshotLock;
    store.SetLockable(&snapshotLock);
    catalog.Add(kJam);
    catalog.Add(kRoadworks).zoomMax = 100;
    TtiType& quiet = catalog.Add(kQuiet);
    quiet.icon = quiet.onRouteIcon = -1;
    TtiType& noIcon = catalog.Add(kNoIcon);
    noIcon.icon = noIcon.onRouteIcon = 0;
    layer.SetGuidanceInfo(&guidance);
    layer.Activate();
    guidance.SetTrafficStore(&store, 1);
  }
  void TearDown() override { layer.Deactivate(); }

  // A located message with the given events.
  TrafficMessage* Add(std::int32_t id, int x, int y, int direction, std::vector<std::int32_t> codes, bool onRoute = false) {
    auto m = std::make_unique<TrafficMessage>();
    m->id = id;
    for (std::int32_t code : codes) m->events.Add(TrafficEvent{0, 255, code});
    m->detail = std::make_unique<TrafficMessageDetail>();
    m->detail->position = std::make_unique<MapPoint>(x, y);
    m->detail->heading = static_cast<std::int16_t>(direction);
    m->detail->onRoute = onRoute ? 1 : 0;
    ScopedLock hold(&snapshotLock);
    TrafficChangeSet changes;
    store.AddMessage(m.get(), changes);
    messages.push_back(std::move(m));
    return messages.back().get();
  }
  int Query(std::uint16_t scale = 50, const IntRect& rect = IntRect(0, 1000, 1000, 0)) {
    out.Clear();
    return layer.QueryType16(rect, LayerViewParams{1, scale}, MapQueryProvider6::kLevelCode, &out.lists);
  }
  std::vector<TrafficItem> Items() const {
    std::vector<TrafficItem> items;
    for (std::uint32_t i = 0; i < out.lists.trafficItems.GetCount(); ++i) items.push_back(out.lists.trafficItems[i]);
    std::sort(items.begin(), items.end(), [](const TrafficItem& a, const TrafficItem& b) { return a.x < b.x; });
    return items;
  }

  RecursiveLock snapshotLock;
  GuidanceInfo guidance;
  TrafficMessageStore store;
  TtiCatalog catalog;
  Locks locks;
  MapQueryProvider6 layer{&locks, &catalog};
  std::vector<std::unique_ptr<TrafficMessage>> messages;
  Output out;
};

TEST(TrafficSymbolHeadingTest, FromTheDirectionOfTheLocation) {
  struct Case {
    int direction;
    int heading;
  };
  // Directions count counter-clockwise from east, headings clockwise from north.
  const Case cases[] = {{100, 350}, {90, 0}, {0, 90}, {-1, -1}, {-90, -1}, {180, 270}, {270, 180}, {450, 360}, {360, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(MapQueryProvider6::SymbolHeading(c.direction), c.heading);
  }
}

TEST_F(TrafficLayerTest, SymbolsOfTheMessagesInTheView) {
  Add(1, 100, 100, 100, {kJam});
  Add(2, 200, 200, 90, {kQuiet, kJam}, true);  // the first event type with a symbol form decides
  Add(3, 300, 300, -1, {kRoadworks});
  Add(4, 400, 400, 0, {kNoIcon, kJam});        // decided by an event type without a symbol
  Add(5, 500, 500, 0, {kQuiet});
  Add(6, 5000, 5000, 0, {kJam});               // outside the view
  Add(7, 600, 600, 0, {999});                  // an event type the catalogue does not know
  ASSERT_EQ(Query(), MapQueryProvider::kQueryFinished);
  const std::vector<TrafficItem> expected = {
      {350, 0, 100, 100, kJam},
      {0, 1, 200, 200, kJam},
      {-1, 0, 300, 300, kRoadworks},
  };
  EXPECT_EQ(Items(), expected);
}

TEST_F(TrafficLayerTest, EventTypesOutsideTheirScalesAreNotShown) {
  Add(1, 100, 100, 0, {kRoadworks});
  Add(2, 200, 200, 0, {kJam});
  ASSERT_EQ(Query(150), MapQueryProvider::kQueryFinished);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(Items()[0].eventCode, static_cast<std::uint32_t>(kJam));

  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  layer.GetLevels(16, LayerViewParams{1, 150}, minScale, maxScale, levels);
  EXPECT_EQ(levels, LevelList{20});
  EXPECT_EQ(minScale, 101);
  EXPECT_EQ(maxScale, 65535);
  layer.GetLevels(16, LayerViewParams{1, 50}, minScale, maxScale, levels);
  EXPECT_EQ(minScale, 1);
  EXPECT_EQ(maxScale, 100);
  layer.GetLevels(8, LayerViewParams{1, 50}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
}

TEST_F(TrafficLayerTest, FullListEndsTheQuery) {
  for (int i = 0; i < 5; ++i) Add(i + 1, 100 + i, 100, 0, {kJam});
  Output two(10, 10, 2);
  ASSERT_EQ(layer.QueryType16(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 50}, 20, &two.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(two.lists.trafficItems.GetCount(), 2u);
}

TEST_F(TrafficLayerTest, ChangedMessagesMarkTheLayer) {
  ASSERT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.HasChanged(16), 0);
  {
    ScopedLock hold(&snapshotLock);
    guidance.BeginUpdate();
    guidance.changes.routePositionChanged = 1;
    guidance.EndUpdate();
  }
  EXPECT_EQ(layer.HasChanged(16), 0);
  guidance.SetTrafficStore(&store, 5);
  EXPECT_EQ(layer.HasChanged(16), 1);
  ASSERT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.HasChanged(16), 0);
}

TEST_F(TrafficLayerTest, AnswersWithoutSnapshotStoreOrWhenOff) {
  Add(1, 100, 100, 0, {kJam});
  EXPECT_EQ(layer.QueryType16(IntRect(0, 1000, 1000, 0), LayerViewParams{1, 50}, 0, &out.lists),
            MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.trafficItems.GetCount(), 0u);
  guidance.SetTrafficStore(nullptr, 1);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.trafficItems.GetCount(), 0u);
  guidance.SetTrafficStore(&store, 1);
  // A state other than on is put right by the next query, which draws nothing.
  layer.SetState(MapQueryProvider::kStateEmpty);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.trafficItems.GetCount(), 1u);

  // After Deactivate the layer has no snapshot and answers 5 until it gets one again.
  layer.Deactivate();
  EXPECT_EQ(layer.GetGuidanceInfo(), nullptr);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryFinished);
  layer.SetGuidanceInfo(&guidance);
  EXPECT_EQ(Query(), MapQueryProvider::kQueryOff);
  layer.Activate();
  EXPECT_EQ(Query(), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.trafficItems.GetCount(), 1u);
}

TEST_F(TrafficLayerTest, SnapshotUpdatesWhileDrawing) {
  for (int i = 0; i < 20; ++i) Add(i + 1, 10 * i, 10, 0, {kJam});
  std::thread writer([this] {
    for (int i = 0; i < 500; ++i) guidance.SetTrafficStore(&store, i + 1);
  });
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(Query(), MapQueryProvider::kQueryFinished);
    EXPECT_EQ(out.lists.trafficItems.GetCount(), 20u);
  }
  writer.join();
}

TEST(TrafficLayerLifetimeTest, ASnapshotThatGoesAwayIsForgotten) {
  Locks locks;
  TtiCatalog catalog;
  MapQueryProvider6 layer(&locks, &catalog);
  layer.Activate();
  {
    RecursiveLock lock;
    GuidanceInfo guidance;
    guidance.lock = &lock;
    layer.SetGuidanceInfo(&guidance);
  }
  EXPECT_EQ(layer.GetGuidanceInfo(), nullptr);
  Output out;
  EXPECT_EQ(layer.QueryType16(IntRect(0, 10, 10, 0), LayerViewParams{1, 50}, 20, &out.lists),
            MapQueryProvider::kQueryFinished);
}

}  // namespace

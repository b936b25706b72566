// The named roads under a tap on a writer-made town map, their places completed by the engine's
// real route point resolver: one item per name, the road number before the street name, roads
// that only pass through the rectangle, the refusals, the cancel, and the detail levels searched.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/RoadItemWorker.h"
#include "support/MapServerFixture.h"
#include "support/PoiMaps.h"
#include "tools/mapwriter/MapBlockWriter.h"

namespace {

class RoadItemWorkerReports : public MapItemListener {
 public:
  struct Report {
    DynMapItemArray items;
    int status;
    std::vector<std::uint32_t> links;  // a copy of an item leaves its link behind
  };
  void OnResults(MapItemProvider*, const DynMapItemArray& items, int status) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint32_t> links;
    for (const DynMapItem& item : items) {
      std::uint32_t link = 0;
      links.push_back(item.GetLinkId(link) ? link : 0);
    }
    reports_.push_back({items, status, links});
    cv_.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return reports_.size() >= n; });
  }
  std::vector<Report> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Report> reports_;
};

constexpr std::int32_t kX = PoiMaps::kTownX;
constexpr std::int32_t kY = PoiMaps::kTownY;

// Around the town's point (the tap rectangle is kX +- 100, kY +- 100):
//   0 NEUSTRELITZER STRASSE with B96, from kX - 3000 to kX + 3000 at kY + 50: no point inside;
//     in OSTSTADT (17031)
//   1, 2 RINGSTRASSE and Ringstrasse, one road in two elements through the rectangle (17033)
//   3 DOPPELWEG, one element of two sections, both through the rectangle
//   4 FELDWEG with K12, a road of kind 0 (class 0): listed by its number, after the names
//   5 FERNWEG, far off, and 6 an unnamed road through the rectangle: not listed
std::vector<std::uint8_t> Roads(std::uint32_t levelCount, std::uint32_t level, std::uint32_t& blockId) {
  MapBlockWriter b;
  const int w = b.AddNode(kX - 3000, kY + 50), e = b.AddNode(kX + 3000, kY + 50);
  EXPECT_EQ(b.AddRoad(w, e,
                      {.kind = 2, .name = "NEUSTRELITZER STRASSE", .numbers = {{2, 255, "B96"}},
                       .codePair = MapCodePair{20, 1}}),
            0);
  const int s = b.AddNode(kX - 50, kY - 3000), m = b.AddNode(kX - 50, kY - 20), n = b.AddNode(kX - 50, kY + 3000);
  EXPECT_EQ(b.AddRoad(s, m, {.kind = 5, .name = "RINGSTRASSE", .codePair = MapCodePair{20, 0}}), 1);
  EXPECT_EQ(b.AddRoad(m, n, {.kind = 5, .name = "Ringstrasse", .codePair = MapCodePair{20, 0}}), 2);
  MapElementSpec twoSections;
  twoSections.kind = 5;
  twoSections.firstNode = b.AddNode(kX - 80, kY - 300);
  twoSections.lastNode = b.AddNode(kX - 80, kY + 300);
  MapPolylineSpec first, second;
  first.points = {{kX - 80, kY - 300}, {kX - 80, kY - 10}};
  first.lastIsNode = false;
  second.points = {{kX - 80, kY - 10}, {kX - 80, kY + 300}};
  second.firstIsNode = false;
  twoSections.polylines = {first, second};
  twoSections.names.main = {{"DOPPELWEG", 0}};
  twoSections.entry.SetSpeeds(30, 30);
  twoSections.entry.SetLength(600);
  EXPECT_EQ(b.AddElement(twoSections), 3);
  const int f1 = b.AddNode(kX + 60, kY - 500), f2 = b.AddNode(kX + 60, kY + 500);
  EXPECT_EQ(b.AddRoad(f1, f2, {.kind = 0, .name = "FELDWEG", .numbers = {{2, 255, "K12"}}}), 4);
  const int g1 = b.AddNode(kX + 500, kY + 500), g2 = b.AddNode(kX + 900, kY + 500);
  EXPECT_EQ(b.AddRoad(g1, g2, {.kind = 5, .name = "FERNWEG"}), 5);
  const int u1 = b.AddNode(kX + 30, kY - 400), u2 = b.AddNode(kX + 30, kY + 400);
  EXPECT_EQ(b.AddRoad(u1, u2, {.kind = 6}), 6);
  return PoiMaps::TownWithRoads(b, levelCount, level, blockId);
}

std::vector<std::string> Streets(const DynMapItemArray& items) {
  std::vector<std::string> streets;
  for (const DynMapItem& i : items) streets.emplace_back(i.destination.GetStreet());
  return streets;
}

class RoadItemWorkerTest : public ::testing::Test {
 protected:
  // The block cache's reads are finished by a reader thread of the test, started by StartReads.
  void Open(std::uint32_t levelCount, std::uint32_t level) {
    harness = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{Roads(levelCount, level, blockId)});
    harness->h.files.SetBackgroundReads(true);
    resolver.SetMapFiles(harness->h.set.GetInfo());
    resolver.SetBlockCache(&harness->cache);
    resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
    ASSERT_TRUE(resolver.Init(&harness->workers, &harness->locks));
    worker = std::make_unique<RoadItemWorker>(&harness->cache, &harness->locks, &harness->workers,
                                              harness->h.set.GetInfo(), &resolver);
    ASSERT_TRUE(worker->Init());
  }
  void StartReads() {
    reader = std::thread([this] {
      while (!stop) {
        harness->CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  }
  void TearDown() override {
    if (worker) worker->Shutdown();
    stop = true;
    if (reader.joinable()) reader.join();
    resolver.Shutdown();
    worker.reset();
  }
  static IntRect Tap() { return IntRect(kX - 100, kY + 100, kX + 100, kY - 100); }
  std::vector<RoadItemWorkerReports::Report> SearchAndWait(const IntRect& rect, MapItemScale scale) {
    RoadItemWorkerReports reports;
    EXPECT_TRUE(worker->Search(rect, scale, &reports));
    EXPECT_TRUE(reports.WaitFor(1));
    for (int w = 0; w < 10000 && worker->IsBusy(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return reports.Take();
  }

  std::unique_ptr<ServerHarness> harness;
  std::uint32_t blockId = 0;
  std::thread reader;
  std::atomic<bool> stop{false};
  RoutePointResolver resolver;
  std::unique_ptr<RoadItemWorker> worker;
};

// One item per name: the number before the title-cased street name, the road crossing the
// rectangle without a point in it, one item for two elements and one for two sections of a name,
// the road of class 0 by its number after them; each completed with its place and postcode.
TEST_F(RoadItemWorkerTest, OneItemPerNameWithItsPlace) {
  Open(5, 3);
  StartReads();
  const auto all = SearchAndWait(Tap(), {10, 13});
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, MapItemListener::kItems);
  const DynMapItemArray& items = all[0].items;
  ASSERT_EQ(Streets(items), (std::vector<std::string>{"B96 Neustrelitzer Strasse", "Ringstrasse", "Doppelweg", "K12"}));
  const DynMapItem& b96 = items[0];
  EXPECT_EQ(b96.kind, DynMapItem::kRoad);
  EXPECT_EQ(all[0].links, (std::vector<std::uint32_t>{blockId << 8, blockId << 8 | 1, blockId << 8 | 3, blockId << 8 | 4}));
  EXPECT_STREQ(b96.destination.GetZip(), "17031");
  EXPECT_STREQ(b96.destination.GetCity(), "Neubrandenburg/Oststadt");
  // The item lies where the road's segment through the rectangle begins: its west end.
  MapPoint at;
  at.SetFromGeoCoord(GeoCoord(b96.destination.latitude, b96.destination.longitude));
  EXPECT_NEAR(at.x, kX - 3000, 2);
  EXPECT_NEAR(at.y, kY + 50, 2);
  EXPECT_STREQ(items[1].destination.GetZip(), "17033");
  // A road in no place keeps its name only.
  EXPECT_STREQ(items[3].destination.GetCity(), "");
  EXPECT_EQ(harness->HeldReferences(), 0);

  // Elsewhere nothing: searched, nothing found.
  const auto none = SearchAndWait(IntRect(kX + 2000, kY - 2000, kX + 2100, kY - 2100), {10, 13});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].status, MapItemListener::kNothingFound);
}

// Scale 14 and a second search while one runs are refused; a cancel abandons the running search.
TEST_F(RoadItemWorkerTest, RefusalsAndCancel) {
  Open(5, 3);
  RoadItemWorkerReports reports;
  EXPECT_FALSE(worker->Search(Tap(), {10, 14}, &reports));
  // Without a reader the search waits for its first index page.
  ASSERT_TRUE(worker->Search(Tap(), {10, 13}, &reports));
  EXPECT_TRUE(worker->IsBusy());
  EXPECT_FALSE(worker->Search(Tap(), {10, 13}, &reports));
  for (int w = 0; w < 10000 && worker->GetState() != RoadItemWorker::kGathering; ++w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker->Cancel();
  ASSERT_TRUE(reports.WaitFor(1));
  const auto all = reports.Take();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, MapItemListener::kAbandoned);
  for (int w = 0; w < 10000 && worker->IsBusy(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  StartReads();
  const auto again = SearchAndWait(Tap(), {10, 13});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].items.size(), 4u);
}

// While the resolver is busy (a search near the vehicle waiting for its first position) the items
// keep their names without a place.
TEST_F(RoadItemWorkerTest, ABusyResolverLeavesThePlaceOut) {
  Open(5, 0);
  StartReads();
  DestinationRecord waiting;
  waiting.poiSearchType = DestinationRecord::kSearchNearVehicle;
  std::vector<RoutePoint*> none;
  ASSERT_TRUE(resolver.Resolve(waiting, &none, nullptr));
  const auto all = SearchAndWait(Tap(), {10, 5});
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].items.size(), 4u);
  EXPECT_STREQ(all[0].items[0].destination.GetStreet(), "B96 Neustrelitzer Strasse");
  EXPECT_STREQ(all[0].items[0].destination.GetZip(), "");
  resolver.Cancel();
}

// The finest level is searched only at the finest scales; maps of other level counts are not
// searched at all.
TEST(RoadItemWorkerLevels, ByScaleAndLevelCount) {
  using L = std::vector<std::uint32_t>;
  struct Case {
    std::uint32_t levelCount;
    std::uint16_t scale;
    L levels;
  } cases[] = {
      {5, 13, {0, 1, 2, 3, 4}}, {5, 1, {0, 1, 2, 3, 4}}, {5, 50, {0, 1, 2}},
      {6, 13, {0, 1, 2, 3, 4}}, {6, 9, {0, 1, 2, 3, 4, 5}}, {3, 5, {}}, {7, 5, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoadItemWorker::SelectLevels(c.levelCount, c.scale), c.levels) << c.levelCount << " " << c.scale;
  }
}

}  // namespace

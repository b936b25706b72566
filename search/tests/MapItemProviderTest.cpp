// The map item providers of the search service: the POIs under a tap on a writer-made map with
// the engine's real resolver completing their addresses, and the traffic messages of a store.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/support/TtiCatalogDouble.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/map/MapFeature.h"
#include "guidance/GuidanceInfo.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/PoiAreaSearchWorker.h"
#include "search/TrafficItemWorker.h"
#include "support/TestHost.h"
#include "support/MapServerFixture.h"
#include "support/PoiMaps.h"
#include "support/TrafficStoreFixture.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

class Categories : public PoiTypeCatalog {
 public:
  struct Type : PoiTypeInfo {
    const char* GetName() const override { return "type"; }
    std::uint8_t GetPriority() const override { return level; }
    std::uint16_t GetZoomMin() const override { return minimum; }
    std::uint16_t GetZoomMax() const override { return maximum; }
    std::int32_t GetIconId() const override { return icon; }
    std::uint32_t key = 0;
    std::uint8_t level = 0;
    std::uint16_t minimum = 1;
    std::uint16_t maximum = 50;
    std::int32_t icon = 0;
  };
  void Add(std::uint16_t code, std::uint8_t level, std::int32_t icon, std::uint16_t maximum = 50) {
    auto t = std::make_unique<Type>();
    t->key = MapItem::kPoiKeyBase + code;
    t->level = level;
    t->icon = icon;
    t->maximum = maximum;
    types_.push_back(std::move(t));
  }
  const PoiTypeInfo* FindByCode(std::uint32_t key, std::uint32_t) override {
    for (const auto& t : types_) {
      if (t->key == key) return t.get();
    }
    return nullptr;
  }
  const PoiTypeInfo* GetTypeAt(std::int32_t i) override {
    return i >= 0 && i < GetCount() ? types_[static_cast<std::size_t>(i)].get() : nullptr;
  }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  std::vector<std::unique_ptr<Type>> types_;
  std::recursive_mutex mutex_;
};

class Reports : public MapItemListener {
 public:
  struct Report {
    MapItemProvider* provider;
    DynMapItemArray items;
    int status;
  };
  void OnResults(MapItemProvider* provider, const DynMapItemArray& items, int status) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back({provider, items, status});
    cv_.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return reports_.size() >= n; });
  }
  // Waits for a report of one of the final kinds (0, 1, 3).
  bool WaitForFinal() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] {
      return !reports_.empty() && reports_.back().status != MapItemListener::kAbandoned;
    });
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

PoiSpec Poi(std::uint16_t category, const char* name, std::int32_t dx) {
  PoiSpec p;
  p.category = category;
  p.name = name;
  p.x = PoiMaps::kTownX + dx;
  p.y = PoiMaps::kTownY;
  p.cityIndex = 0;
  return p;
}

// Two blocks side by side; each holds a museum (level 0), a hotel (level 1) and a pharmacy
// (level 2). The pharmacy of block 1 lies on MARKTPLATZ (no street text), the others carry theirs.
std::vector<PoiBlockFixture> Blocks() {
  std::vector<PoiBlockFixture> blocks;
  for (int b = 0; b < 2; ++b) {
    PoiBlockFixture f;
    f.originX = PoiMaps::kTownX - 1000 + 2000 * b;
    f.originY = PoiMaps::kTownY - 1000;
    f.links = {PoiMaps::Link(0)};
    f.cities = {{20, 1}};
    const std::int32_t at = -500 + 2000 * b;
    PoiSpec pharmacy = Poi(11, b == 0 ? "MARIEN-APOTHEKE" : "STERN-APOTHEKE", at);
    pharmacy.phone = "+49 395 5826661";
    PoiSpec museum = Poi(19, b == 0 ? "REGIONALMUSEUM" : "KUNSTSAMMLUNG", at + 10);
    museum.hasStreetCity = true;
    museum.street = "TREPTOWER STRASSE";
    museum.city = "17033";
    PoiSpec hotel = Poi(7, b == 0 ? "HOTEL A" : "HOTEL B", at + 20);
    hotel.hasStreetCity = true;
    hotel.street = "RINGSTRASSE";
    hotel.city = "17033";
    PoiSpec outside = Poi(19, "DRAUSSEN", at + 900);
    outside.y = PoiMaps::kTownY + 900;
    outside.hasStreetCity = true;
    outside.street = "FELDWEG";
    outside.city = "17033";
    f.pois = {pharmacy, museum, hotel, outside};
    blocks.push_back(f);
  }
  return blocks;
}

class PoiAreaSearchWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.h.files.SetBackgroundReads(true);
    reader = std::thread([this] {
      while (!stop) {
        harness.CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    resolver.SetMapFiles(harness.h.set.GetInfo());
    resolver.SetBlockCache(&harness.cache);
    resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
    ASSERT_TRUE(resolver.Init(&harness.workers, &harness.locks));
    categories.Add(19, 0, 190);
    categories.Add(7, 1, 70);
    categories.Add(11, 2, 110);
    worker = std::make_unique<PoiAreaSearchWorker>(&harness.cache, &harness.locks, &harness.workers,
                                                   harness.h.set.GetInfo(), &categories, &resolver);
    ASSERT_TRUE(worker->Init());
  }
  void TearDown() override {
    if (worker) worker->Shutdown();
    stop = true;
    reader.join();
    resolver.Shutdown();
    worker.reset();
  }
  // The tap rectangle: the two blocks' POIs near the town's point, not DRAUSSEN.
  static IntRect Tap() {
    return IntRect(PoiMaps::kTownX - 600, PoiMaps::kTownY + 100, PoiMaps::kTownX + 1600, PoiMaps::kTownY - 100);
  }
  static std::vector<std::string> Names(const DynMapItemArray& items) {
    std::vector<std::string> names;
    for (const DynMapItem& i : items) names.emplace_back(i.destination.GetName());
    return names;
  }

  ServerHarness harness{{PoiMaps::Town(Blocks())}};
  std::thread reader;
  std::atomic<bool> stop{false};
  RoutePointResolver resolver;
  Categories categories;
  std::unique_ptr<PoiAreaSearchWorker> worker;
  Reports reports;
};

// Levels 0, 1, 2 in that order whatever the blocks; the pharmacy on a link gets its street, city
// and postcode from the resolver's link search; the one with texts keeps them.
TEST_F(PoiAreaSearchWorkerTest, ItemsByLevelWithCompletedAddresses) {
  ASSERT_TRUE(worker->Search(Tap(), {10, 20}, &reports));
  ASSERT_TRUE(reports.WaitForFinal());
  const auto all = reports.Take();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, MapItemListener::kItems);
  EXPECT_EQ(Names(all[0].items), (std::vector<std::string>{"Regionalmuseum", "Kunstsammlung", "Hotel A", "Hotel B",
                                                           "Marien-Apotheke", "Stern-Apotheke"}));
  const DynMapItem& marien = all[0].items[4];
  EXPECT_EQ(marien.kind, DynMapItem::kPoi);
  EXPECT_EQ(marien.iconId, 110);
  EXPECT_STREQ(marien.destination.GetStreet(), "Marktplatz");
  EXPECT_STREQ(marien.destination.GetZip(), "17031");
  EXPECT_STREQ(marien.destination.GetCity(), "Neubrandenburg/Oststadt");
  EXPECT_STREQ(marien.destination.GetPoiAdditionalInfo(), "+49 395 5826661");
  EXPECT_EQ(marien.destination.countryCode, 49);
  EXPECT_EQ(marien.destination.cityAdminNumber, 1);
  EXPECT_EQ(marien.destination.GetPoiTypeRanges().GetAt(0).lower, MapItem::kPoiKeyBase + 11);
  const DynMapItem& museum = all[0].items[0];
  EXPECT_STREQ(museum.destination.GetStreet(), "Treptower Strasse");
  EXPECT_STREQ(museum.destination.GetZip(), "17033");
  EXPECT_FALSE(worker->IsBusy());
}

TEST_F(PoiAreaSearchWorkerTest, NothingShownBeyondScale50) {
  ASSERT_TRUE(worker->Search(Tap(), {10, 51}, &reports));
  ASSERT_TRUE(reports.WaitForFinal());
  const auto all = reports.Take();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, MapItemListener::kNotShown);
  EXPECT_EQ(worker->GetBlocksAsked(), 0u);
  // A rectangle without POIs: searched, nothing found.
  ASSERT_TRUE(worker->Search(IntRect(0, 100, 100, 0), {10, 20}, &reports));
  ASSERT_TRUE(reports.WaitFor(2));
  EXPECT_EQ(reports.Take()[1].status, MapItemListener::kNothingFound);
}

// A second request right after the first: the first is abandoned (status 4) or replaced before it
// starts; the second is served.
TEST_F(PoiAreaSearchWorkerTest, ANewerRequestReplacesTheRunningOne) {
  for (int round = 0; round < 20; ++round) {
    Reports quick;
    ASSERT_TRUE(worker->Search(Tap(), {10, 20}, &quick));
    ASSERT_TRUE(worker->Search(IntRect(PoiMaps::kTownX - 600, PoiMaps::kTownY + 100, PoiMaps::kTownX + 100,
                                       PoiMaps::kTownY - 100),
                               {10, 20}, &quick));
    ASSERT_TRUE(quick.WaitForFinal());
    auto all = quick.Take();
    // The worker may have served the first request whole before the second was asked: its final
    // report is then the tap's, and the second's follows.
    if (all[0].status == MapItemListener::kItems && all[0].items.size() == 6) {
      ASSERT_TRUE(quick.WaitFor(2));
      ASSERT_TRUE(quick.WaitForFinal());
      all = quick.Take();
      all.erase(all.begin());
    }
    for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].status, MapItemListener::kAbandoned);
    EXPECT_EQ(all.back().status, MapItemListener::kItems) << round << " of " << all.size();
    EXPECT_EQ(Names(all.back().items), (std::vector<std::string>{"Regionalmuseum", "Hotel A", "Marien-Apotheke"}));
    for (int w = 0; w < 10000 && worker->IsBusy(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A cancel abandons the search in work, or there was none to abandon.
  ASSERT_TRUE(worker->Search(Tap(), {10, 20}, &reports));
  worker->Cancel();
  for (int w = 0; w < 10000 && worker->IsBusy(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(worker->IsBusy());
  for (const auto& r : reports.Take()) EXPECT_TRUE(r.status == MapItemListener::kAbandoned || r.status == MapItemListener::kItems);
}

// While the resolver is busy (here: a search near the vehicle waiting for its first position) an
// item is completed without an address.
TEST_F(PoiAreaSearchWorkerTest, ABusyResolverLeavesTheAddressOut) {
  DestinationRecord waiting;
  waiting.poiSearchType = DestinationRecord::kSearchNearVehicle;
  std::vector<RoutePoint*> none;
  ASSERT_TRUE(resolver.Resolve(waiting, &none, nullptr));
  ASSERT_TRUE(worker->Search(Tap(), {10, 20}, &reports));
  ASSERT_TRUE(reports.WaitForFinal());
  const auto all = reports.Take();
  ASSERT_EQ(all.back().items.size(), 6u);
  EXPECT_STREQ(all.back().items[4].destination.GetStreet(), "");
  resolver.Cancel();
}

// ---- Traffic messages.

TEST(TrafficItemWorkerTest, MessagesUnderTheTap) {
  TrafficFixture f;
  f.Add("off route", 100, 100, {1}, false);
  f.Add("on route", 200, 200, {1}, true);
  f.Add("class zero", 150, 150, {2}, false);
  f.Add("second event", 160, 160, {3, 1}, false);
  f.Add("outside", 5000, 5000, {1}, false);
  f.Add("small scale", 170, 170, {4}, false);
  TestLockFactory locks;
  TrafficItemWorker worker(&locks, &f.guidance, &f.events);
  Reports reports;
  EXPECT_FALSE(worker.Search(IntRect(0, 1000, 1000, 0), {1, 20}, &reports));  // before Init
  ASSERT_TRUE(worker.Init());
  ASSERT_TRUE(worker.Search(IntRect(0, 1000, 1000, 0), {1, 20}, &reports));
  auto all = reports.Take();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].status, MapItemListener::kItems);
  std::vector<std::string> names;
  for (const DynMapItem& i : all[0].items) names.emplace_back(i.destination.GetName());
  // The message on the route first, then the others in the store's order.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "on route");
  EXPECT_EQ(std::set<std::string>(names.begin() + 1, names.end()), (std::set<std::string>{"off route", "second event"}));
  const DynMapItem& first = all[0].items[0];
  EXPECT_EQ(first.iconId, 6);
  EXPECT_EQ(first.kind, DynMapItem::kTrafficMessage);
  EXPECT_EQ(first.destination.longitude, 200);
  EXPECT_EQ(first.destination.geocodeType, 1);
  EXPECT_STREQ(first.destination.GetStreet(), "B 96");
  ASSERT_NE(first.GetTrafficMessage(), nullptr);
  ASSERT_NE(first.GetDetail(), nullptr);
  for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(all[0].items[i].iconId, 5);
  // At scale 5 the small-scale type shows too; nothing under an empty spot.
  ASSERT_TRUE(worker.Search(IntRect(0, 1000, 1000, 0), {1, 5}, &reports));
  EXPECT_EQ(reports.Take()[1].items.size(), 4u);
  ASSERT_TRUE(worker.Search(IntRect(2000, 3000, 3000, 2000), {1, 20}, &reports));
  EXPECT_EQ(reports.Take()[2].status, MapItemListener::kNothingFound);
  EXPECT_FALSE(worker.IsBusy());
  // No event type shown at the scale: false and no report; without a store likewise.
  ttidouble::TtiCatalog hidden;
  hidden.Add(9).zoomMin = 100;
  TrafficItemWorker other(&locks, &f.guidance, &hidden);
  ASSERT_TRUE(other.Init());
  EXPECT_FALSE(other.Search(IntRect(0, 1000, 1000, 0), {1, 20}, &reports));
  EXPECT_EQ(reports.Take().size(), 3u);
}

}  // namespace

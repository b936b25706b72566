// The search service on the compiled Neubrandenburg and Liechtenstein maps loaded together: the
// questions about the map files answered from both, the POIs under a tap on Neubrandenburg's
// Marktplatz listed with the addresses the resolver completes, against the OpenStreetMap input,
// and the named roads under taps on the Neustrelitzer Straße.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/PoiTypeCatalog.h"
#include "foundation/TextFunctions.h"
#include "engine/map/MapFeature.h"
#include "engine/map/MapFileEntry.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/MapItemProvider.h"
#include "search/SearchServiceHolder.h"
#include "support/MapItemReports.h"
#include "support/MapServerFixture.h"
#include "support/TrafficStoreFixture.h"
#include "tools/mapc/OsmExtractReader.h"
#include "tools/mapc/RoadNetwork.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// Every category of the map, level 0, shown up to scale 50.
class AllCategories : public PoiTypeCatalog {
 public:
  struct Type : PoiTypeInfo {
    const char* GetName() const override { return "any"; }
    std::uint8_t GetPriority() const override { return 0; }
    std::uint16_t GetZoomMin() const override { return 1; }
    std::uint16_t GetZoomMax() const override { return 50; }
    std::int32_t GetIconId() const override { return 1; }
  };
  const PoiTypeInfo* FindByCode(std::uint32_t key, std::uint32_t) override {
    return key >= MapItem::kPoiKeyBase && key < MapItem::kPoiKeyBase + 36 ? &type_ : nullptr;
  }
  const PoiTypeInfo* GetTypeAt(std::int32_t i) override { return i == 0 ? &type_ : nullptr; }
  std::int32_t GetCount() override { return 1; }
  void Lock() override {}
  void Unlock() override {}

 private:
  Type type_;
};


class CompiledMapItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    server->h.files.SetBackgroundReads(true);
    holder.Bind(nullptr, &server->h.set, &server->cache, &server->locks, &server->workers, nullptr, nullptr);
  }
  void StartResolver() {
    reader = std::thread([this] {
      while (!stop) {
        server->CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    resolver = std::make_unique<RoutePointResolver>();
    resolver->SetMapFiles(server->h.set.GetInfo());
    resolver->SetBlockCache(&server->cache);
    resolver->SetSearchJobFactory(&DestinationSearchJobs::Instance());
    ASSERT_TRUE(resolver->Init(&server->workers, &server->locks));
    holder.SetResolver(resolver.get());
  }
  void TearDown() override {
    holder.ShutdownWorkers();
    stop = true;
    if (reader.joinable()) reader.join();
    if (resolver) resolver->Shutdown();
  }

  std::unique_ptr<ServerHarness> server;
  SearchServiceHolder holder;
  std::unique_ptr<RoutePointResolver> resolver;
  std::thread reader;
  std::atomic<bool> stop{false};
};

TEST_F(CompiledMapItemTest, QuestionsAboutBothFiles) {
  IntRect extent;
  ASSERT_TRUE(holder.GetMapFilesExtent(extent));
  // Neubrandenburg lies north-east of Liechtenstein: the extent holds both.
  MapPoint nb, vaduz;
  nb.SetFromGeoCoord(GeoCoord(53.5574, 13.2612));
  vaduz.SetFromGeoCoord(GeoCoord(47.1410, 9.5209));
  EXPECT_TRUE(extent.ContainsPoint(nb.x, nb.y));
  EXPECT_TRUE(extent.ContainsPoint(vaduz.x, vaduz.y));
  char name[64];
  int length = 5;
  EXPECT_FALSE(holder.GetFirstFileName(name, length));
  EXPECT_EQ(length, 20);
  length = sizeof name;
  ASSERT_TRUE(holder.GetFirstFileName(name, length));
  EXPECT_STREQ(name, "NEUBRANDENBURG_2016");
  const MapFileHeader* header = server->h.set.GetInfo()->GetEntries().GetAt(0)->GetHeader();
  EXPECT_EQ(holder.GetFirstFileRegion(), header->worldRegion << 8 | header->vehicleType);
  std::vector<MapFileCountries> files;
  holder.CollectFileCountries(files);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "NEUBRANDENBURG_2016");
  EXPECT_EQ(files[0].dataValue, 20160000u);
  EXPECT_TRUE(files[0].flagBit3);
  EXPECT_EQ(files[0].codes, (std::vector<std::int32_t>{49}));
  EXPECT_EQ(files[1].name, "LIECHTENSTEIN_2013");
  EXPECT_EQ(files[1].dataValue, 20130803u);
  EXPECT_NE(std::find(files[1].codes.begin(), files[1].codes.end(), 75), files[1].codes.end());
  std::vector<int> pairs;
  holder.GetRegionVehiclePairs(pairs);
  EXPECT_EQ(pairs.size(), 2u);  // both files serve the same world region and vehicle type
  std::vector<std::pair<std::uint8_t, std::uint8_t>> subEntries;
  holder.CollectCountrySubEntries(subEntries);
  EXPECT_FALSE(subEntries.empty());
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(holder.GetRoutePosition(x, y));
}

TEST_F(CompiledMapItemTest, PoisUnderATapOnTheMarktplatz) {
  StartResolver();
  AllCategories categories;
  holder.SetPoiLayers(&categories);
  MapItemProvider* pois = holder.GetPoiItemWorker();
  ASSERT_NE(pois, nullptr);
  EXPECT_EQ(holder.GetPoiItemWorker(), pois);

  // The map view's tap square: 38 x 38 pixels at 4 map units a pixel around the tapped point, the
  // Marien-Apotheke at the Marktplatz.
  MapPoint tap;
  tap.SetFromGeoCoord(GeoCoord(53.5569484, 13.2592962));
  const int s = 4;
  const IntRect rect = TapSquare(tap, s);

  RoadNetwork network;
  OsmExtractReader osm;
  ASSERT_TRUE(osm.Read({ExtractPath("neubrandenburg-2016.osm.bz2")}, network)) << osm.Error();
  std::multiset<std::string> inside;
  for (const NetworkPoi& p : network.pois) {
    if (p.category != 0 && rect.ContainsPointWithMargin(p.point.x, p.point.y, -2)) inside.insert(p.name);
  }
  ASSERT_FALSE(inside.empty());

  MapItemReports reports;
  ASSERT_TRUE(pois->Search(rect, {static_cast<std::uint16_t>(s), 10}, &reports));
  ASSERT_TRUE(reports.Wait());
  EXPECT_EQ(reports.status, MapItemListener::kItems);
  std::multiset<std::string> listed;
  int completed = 0;
  for (const DynMapItem& item : reports.items) {
    std::string upper = item.destination.GetName();
    for (char& c : upper) c = static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(c)));
    listed.insert(upper);
    if (item.destination.GetStreet()[0] != 0 && item.destination.GetZip()[0] != 0) ++completed;
  }
  // Every input POI well inside the square is listed (names compare in upper case; sharp s kept).
  for (const std::string& name : inside) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(c)));
    EXPECT_NE(listed.count(upper), 0u) << name;
  }
  EXPECT_EQ(completed, static_cast<int>(reports.items.size()));
  RecordProperty("listed", static_cast<int>(reports.items.size()));
}

// The traffic messages placed at the Marktplatz in the snapshot's store are listed under the same
// tap, the one on the route first; a message elsewhere in the town is not.
TEST_F(CompiledMapItemTest, TrafficMessagesUnderTheMarktplatzTap) {
  TrafficFixture traffic;
  MapPoint tap;
  tap.SetFromGeoCoord(GeoCoord(53.5569484, 13.2592962));
  traffic.Add("Marktplatz: Markt", tap.x + 10, tap.y - 10, {1}, false);
  traffic.Add("Marktplatz: gesperrt", tap.x, tap.y, {1}, true);
  traffic.Add("Neustrelitzer Strasse: Baustelle", tap.x + 3000, tap.y - 2000, {1}, true);
  holder.guidanceInfo = &traffic.guidance;
  holder.SetTtiLayers(&traffic.events);
  MapItemProvider* messages = holder.GetTrafficItemWorker();
  ASSERT_NE(messages, nullptr);
  MapItemReports reports;
  ASSERT_TRUE(messages->Search(TapSquare(tap, 4), {4, 10}, &reports));
  ASSERT_TRUE(reports.Wait());
  EXPECT_EQ(reports.status, MapItemListener::kItems);
  ASSERT_EQ(reports.items.size(), 2u);
  EXPECT_STREQ(reports.items[0].destination.GetName(), "Marktplatz: gesperrt");
  EXPECT_STREQ(reports.items[1].destination.GetName(), "Marktplatz: Markt");
  holder.ShutdownWorkers();
}

// A tap on a segment of a Neustrelitzer Straße way that carries the B 96 lists the road by its
// number as stored and its name; a tap on a part of the street without number lists the name
// alone. Each name is listed once, with the place the resolver completes.
TEST_F(CompiledMapItemTest, RoadsUnderTapsOnTheNeustrelitzerStrasse) {
  StartResolver();
  MapItemProvider* roads = holder.GetRoadItemWorker();
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(holder.GetRoadItemWorker(), roads);

  RoadNetwork network;
  OsmExtractReader osm;
  ASSERT_TRUE(osm.Read({ExtractPath("neubrandenburg-2016.osm.bz2")}, network)) << osm.Error();
  const std::string street = "NEUSTRELITZER STRA\xDF" "E";
  auto carriesB96 = [](const NetworkRoad& road) {
    return std::any_of(road.refs.begin(), road.refs.end(), [](std::string ref) {
      ref.erase(std::remove(ref.begin(), ref.end(), ' '), ref.end());
      return ref == "B96";
    });
  };
  std::vector<MapPoint> numbered, plain;
  for (const NetworkRoad& road : network.roads) {
    if (road.name != street || road.nodes.size() < 2) continue;
    const bool b96 = carriesB96(road);
    const MapPoint& a = network.nodes[road.nodes[0]];
    const MapPoint& b = network.nodes[road.nodes[1]];
    (b96 ? numbered : plain).push_back(MapPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
  }
  ASSERT_FALSE(numbered.empty());
  // A tap on the plain street well away from every numbered way.
  auto farFromNumbered = [&](const MapPoint& p) {
    for (const NetworkRoad& road : network.roads) {
      if (road.name != street || !carriesB96(road)) continue;
      for (std::uint32_t n : road.nodes) {
        const MapPoint& q = network.nodes[n];
        if (std::abs(q.x - p.x) < 400 && std::abs(q.y - p.y) < 400) return false;
      }
    }
    return true;
  };
  const auto plainTap = std::find_if(plain.begin(), plain.end(), farFromNumbered);
  ASSERT_NE(plainTap, plain.end());

  const std::string withNumber = "B96 Neustrelitzer Stra\xDF" "e";
  const std::string nameOnly = "Neustrelitzer Stra\xDF" "e";
  struct Tap {
    MapPoint at;
    std::string expected;
    std::string absent;
  } taps[] = {{numbered.front(), withNumber, ""}, {*plainTap, nameOnly, withNumber}};
  for (const Tap& tap : taps) {
    MapItemReports reports;
    ASSERT_TRUE(roads->Search(TapSquare(tap.at, 2), {2, 1}, &reports));
    ASSERT_TRUE(reports.Wait());
    for (int w = 0; w < 10000 && roads->IsBusy(); ++w) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(reports.status, MapItemListener::kItems);
    std::set<std::string> names;
    const DynMapItem* found = nullptr;
    for (const DynMapItem& item : reports.items) {
      EXPECT_EQ(item.kind, DynMapItem::kRoad);
      EXPECT_TRUE(names.insert(item.destination.GetStreet()).second) << item.destination.GetStreet();
      if (tap.expected == item.destination.GetStreet()) found = &item;
    }
    ASSERT_NE(found, nullptr) << tap.expected;
    EXPECT_EQ(names.count(tap.absent), 0u);
    EXPECT_NE(found->destination.GetZip()[0], 0);
    EXPECT_EQ(std::string(found->destination.GetCity()).rfind("Neubrandenburg", 0), 0u) << found->destination.GetCity();
  }
}

}  // namespace

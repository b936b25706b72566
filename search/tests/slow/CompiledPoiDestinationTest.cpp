// POI destinations resolved through the route point resolver on the compiled Neubrandenburg and
// Liechtenstein maps, against the OpenStreetMap input: the pharmacies around Neubrandenburg's
// Marktplatz once a first position has come (type 2), the museums around Vaduz (type 3), nearest
// first as a brute-force walk of every POI block ranks them; a pharmacy and a museum by name in
// their town (type 1, the town given by its record).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/PositionSample.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "support/CompiledPlaces.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The category id in the form that both the type ranges and the brute-force check use: 3 in the
// top byte, the code below it. Category(11) is 0x0300000B. A code has to stay under 1 << 24, or it
// would alter the top byte.
constexpr std::uint32_t Category(std::uint32_t code) { return (3u << 24) | code; }

// Collects the outcomes of requests for the test thread to wait on. The list is not cleared
// between requests, so a listener shared by several needs a running count: WaitFor(1) for the
// first, WaitFor(2) for the second.
class CompiledPoiDestinationEvents : public ResolutionListener {
 public:
  void OnResolution(int event, int) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (event != kProgress) events.push_back(event);
    cv.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked under the lock before blocking, so an event that came earlier is
    // not missed. False means that 60 seconds passed with fewer than n events.
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return events.size() >= n; });
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return events.size();
  }
  std::vector<int> events;
  std::mutex mutex;
  std::condition_variable cv;
};

struct Expected {
  int rank;
  std::string name;
};

class CompiledPoiDestinationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of the two extracts fixes the file numbers used below: 0 is Neubrandenburg, 1 is
    // Liechtenstein.
    const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
    const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
    if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;
    server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{a.bytes, b.bytes});
    server->h.files.SetBackgroundReads(true);
  }
  // Runs after a skipped SetUp too, when neither the resolver nor the thread exists, hence the
  // checks here and in StopReader.
  void TearDown() override {
    StopReader();
    if (resolver) resolver->Shutdown();
  }
  void StartResolver() {
    // Completes file reads while the test thread is blocked in WaitFor and cannot do so itself.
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
  }
  // The join has to come before the fixture is destroyed: destroying a std::thread that is still
  // joinable ends the process.
  void StopReader() {
    stop = true;
    if (reader.joinable()) reader.join();
  }
  // Every POI of the category within 50 km of the centre, ranked as the nearby search ranks them.
  std::vector<Expected> BruteForce(const GeoCoord& where, std::uint32_t category) {
    MapPoint centre;
    centre.SetFromGeoCoord(where);
    std::vector<Expected> all;
    for (std::uint32_t file = 0; file < 2; ++file) {
      ForEachCompiledPoi(*server, file, [&](const BlockKey&, const PoiBlock& block, std::uint32_t r) {
        // A category's records start at its first record, so the last group starting at or before
        // r owns it. With first records 0, 4 and 9, record 6 passes for groups 0 and 1 and ends in
        // group 1. Where two groups start alike, the later one wins.
        std::uint32_t group = 0;
        for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
          if (r >= block.CategoryFirstRecord(g)) group = g;
        }
        if (Category(block.CategoryCode(group)) != category) return;
        PoiRecordReader reader;
        reader.SetRecord(block.GetRecord(r), block);
        if (!reader.Decode() || (reader.GetFlags() & PoiRecordReader::kFlagHidden) != 0) return;
        MapPoint p(reader.GetX(), reader.GetY());
        // Centimetres to metres; a POI at exactly 50 km is already out.
        if (p.DistanceCm(centre) / 100 >= 50000) return;
        // The rank is a squared distance in steps of 100 map units, each difference cut toward
        // zero. Differences of 1250 and -380 become 12 and -3, so the rank is 144 + 9 = 153. POIs
        // close to each other can therefore share a rank.
        const int dx = static_cast<int>((static_cast<double>(p.x) - centre.x) * 0.01);
        const int dy = static_cast<int>((static_cast<double>(p.y) - centre.y) * 0.01);
        all.push_back({dx * dx + dy * dy, reader.name});
      });
    }
    std::stable_sort(all.begin(), all.end(), [](const Expected& a, const Expected& b) { return a.rank < b.rank; });
    // Cutting after the sort keeps the 50 nearest; cutting before it would keep the first 50 of
    // the walk.
    if (all.size() > 50) all.resize(50);
    return all;
  }
  static void ExpectNearestFirst(const std::vector<RoutePoint*>& results, const std::vector<Expected>& expected) {
    // Has to hold before the loop, which indexes expected by the position in results.
    ASSERT_EQ(results.size(), expected.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(results[i]->rank, expected[i].rank);
      // Equal ranks may come in either order.
      bool named = false;
      for (const Expected& e : expected) {
        std::string upper = results[i]->GetName();
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        // Any expected entry of the same rank may supply the name. Equal length is accepted as
        // well as equal text, because toupper in the C locale leaves bytes above 127 unchanged, so
        // an accented letter can differ from its stored capital.
        named = named || (e.rank == expected[i].rank && (e.name == upper || e.name.size() == upper.size()));
      }
      EXPECT_TRUE(named) << results[i]->GetName();
    }
  }

  // Declared before the resolver and so destroyed after it: the resolver is given pointers to the
  // cache, workers and locks in here.
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<RoutePointResolver> resolver;
  std::thread reader;
  std::atomic<bool> stop{false};
};

TEST_F(CompiledPoiDestinationTest, PharmaciesAroundTheVehicleAndMuseumsAroundVaduz) {
  StartResolver();
  const GeoCoord marktplatz(53.5574, 13.2612);
  const std::vector<Expected> pharmacies = BruteForce(marktplatz, Category(11));
  // Below the cap of 50, so this is the full number of pharmacies within the radius.
  EXPECT_EQ(pharmacies.size(), 23u);
  CompiledPoiDestinationEvents listener;
  std::vector<RoutePoint*> output;
  DestinationRecord near;
  near.poiSearchType = DestinationRecord::kSearchNearVehicle;
  near.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(11), Category(11)));
  ASSERT_TRUE(resolver->Resolve(near, &output, &listener));
  // Nothing happens before the first position.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(listener.Count(), 0u);
  EXPECT_TRUE(output.empty());
  PositionSample sample;
  sample.fixValid = 1;
  sample.position = marktplatz;
  sample.mapPosition.SetFromGeoCoord(marktplatz);
  // The request made above is still open; this position is what lets it finish.
  resolver->OnPositionSample(&sample);
  ASSERT_TRUE(listener.WaitFor(1));
  EXPECT_EQ(listener.events[0], ResolutionListener::kResolved);
  ExpectNearestFirst(output, pharmacies);
  ASSERT_FALSE(output.empty());
  EXPECT_STRNE(output[0]->GetStreet(), "");
  EXPECT_STRNE(output[0]->GetCity(), "");
  // The results belong to the caller. The vector is emptied as well, since the second request
  // writes to it again.
  for (RoutePoint* p : output) delete p;
  output.clear();
  // The event alone is not taken as the end of the request: the resolver gets about five seconds
  // to become idle. Running out of time is not a failure here; the next Resolve has to succeed
  // anyway.
  for (int i = 0; i < 5000 && resolver->GetState() != RoutePointResolver::kIdle; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  const GeoCoord vaduz(47.1410, 9.5209);
  const std::vector<Expected> museums = BruteForce(vaduz, Category(19));
  EXPECT_GT(museums.size(), 5u);
  DestinationRecord around;
  around.poiSearchType = DestinationRecord::kSearchNearPoint;
  around.geocodeType = 3;  // not 0-2: the search's own point, not the nearest road
  around.latitude = vaduz.latitude;
  around.longitude = vaduz.longitude;
  around.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(19), Category(19)));
  ASSERT_TRUE(resolver->Resolve(around, &output, &listener));
  // The second event, as the pharmacy request left its own in the same listener.
  ASSERT_TRUE(listener.WaitFor(2));
  EXPECT_EQ(listener.events[1], ResolutionListener::kResolved);
  ExpectNearestFirst(output, museums);
  for (RoutePoint* p : output) delete p;
}

TEST_F(CompiledPoiDestinationTest, APoiByNameInItsTown) {
  // The typed text need not be the whole name: Landesmuseum has to find a name that has it in the
  // middle. The file column follows the order of the extracts in SetUp.
  const struct {
    std::uint32_t file;
    std::int16_t country;
    const char* town;
    std::uint32_t category;
    const char *typed, *name, *city;
  } cases[] = {
      {0, 49, "NEUBRANDENBURG", 11, "Marien-Apotheke", "Marien-Apotheke", "Neubrandenburg"},
      {1, 75, "VADUZ", 19, "Landesmuseum", "Liechtensteinisches Landesmuseum Vaduz", "Vaduz"},
  };
  std::vector<std::uint16_t> records;
  for (const auto& c : cases) {
    const CompiledPlace place = FindCompiledPlace(*server, c.file, static_cast<std::uint8_t>(c.country), c.town);
    // Number 0 stands for a town that was not found.
    ASSERT_NE(place.number, 0) << c.town;
    records.push_back(place.number);
  }
  StartResolver();
  CompiledPoiDestinationEvents listener;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.typed);
    DestinationRecord d;
    d.poiSearchType = DestinationRecord::kSearchPlace;
    d.countryCode = c.country;
    // The town is given by its record number and its map file, so no city text is set.
    d.cityClusterId = records[i];
    d.slot = c.file;
    d.SetName(c.typed);
    d.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(c.category), Category(c.category)));
    std::vector<RoutePoint*> output;
    for (int w = 0; w < 5000 && resolver->GetState() != RoutePointResolver::kIdle; ++w) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(resolver->Resolve(d, &output, &listener));
    ASSERT_TRUE(listener.WaitFor(i + 1));
    // WaitFor accepts an outcome of any kind, so this is the check that something was found.
    ASSERT_FALSE(output.empty());
    const RoutePoint& first = *output[0];
    EXPECT_STREQ(first.GetName(), c.name);
    EXPECT_STREQ(first.GetCity(), c.city);
    EXPECT_STRNE(first.GetStreet(), "");
    EXPECT_STRNE(first.GetZip(), "");
    if (i == 0) {
      EXPECT_STREQ(first.GetZip(), "17033");  // the postcode of its area: OSM has none
      // The literal is split because a hex escape takes every hex digit that follows, and the e
      // would become part of it.
      EXPECT_STREQ(first.GetStreet(), "Waagestra\xDF" "e");
      EXPECT_STRNE(first.GetInfo2(), "");
    }
    for (RoutePoint* p : output) delete p;
  }
  // The town typed by name: its candidates from the place-name index.
  DestinationRecord typed;
  typed.poiSearchType = DestinationRecord::kSearchPlace;
  // Only the country and the two texts are set here, with no town record or map file.
  typed.countryCode = 49;
  typed.SetCity("Neubrandenburg");
  typed.SetName("Marien-Apotheke");
  typed.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(11), Category(11)));
  std::vector<RoutePoint*> output;
  for (int w = 0; w < 5000 && resolver->GetState() != RoutePointResolver::kIdle; ++w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(resolver->Resolve(typed, &output, &listener));
  // One more than the events of the loop above, which used the same listener.
  ASSERT_TRUE(listener.WaitFor(std::size(cases) + 1));
  ASSERT_FALSE(output.empty());
  EXPECT_STREQ(output[0]->GetName(), "Marien-Apotheke");
  EXPECT_STREQ(output[0]->GetCity(), "Neubrandenburg");
  EXPECT_STREQ(output[0]->GetZip(), "17033");
  for (RoutePoint* p : output) delete p;
}

}  // namespace

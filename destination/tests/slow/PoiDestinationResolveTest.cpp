// The POI input's records resolved through the route point resolver on the compiled
// Neubrandenburg map, with the POI categories the program loads (data/skin/poi/poi.pc): the
// health group (hospitals, doctors, pharmacies) around the Marktplatz within 1 km holds every
// pharmacy a pharmacy-only search within 1 km finds there, nearest first; the same group by name
// finds the Marien-Apotheke in Neubrandenburg.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/poi/PoiController.h"
#include "engine/GeoCoord.h"
#include "engine/PositionSample.h"
#include "engine/RoutePoint.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "mapview/PoiLayerManager.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The top byte holds 3 and the lower 24 bits the code, so kPharmacy becomes 0x0300000B. A code of
// 2^24 or more would spill into the top byte.
constexpr std::uint32_t Category(std::uint32_t code) { return (3u << 24) | code; }
// The group of hospitals, doctors and pharmacies in both search trees.
constexpr std::int32_t kHealthGroup = 53;
constexpr std::uint32_t kPharmacy = 11;

// Collects the resolver's events for the test thread, which waits on them; the mutex guards the
// vector between the two. Progress reports are not stored, so each stored event stands for an
// outcome.
class Events : public ResolutionListener {
 public:
  void OnResolution(int event, int) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (event != kProgress) events.push_back(event);
    cv.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    // The count is a total since the start of the test, not of new events. The predicate also
    // covers an event that came before the wait began; after 60 seconds without it the result is
    // false.
    return cv.wait_for(lock, std::chrono::seconds(60), [&] { return events.size() >= n; });
  }
  std::vector<int> events;
  std::mutex mutex;
  std::condition_variable cv;
};

// Looks at direct children only. A null parent gives null as well, so the caller's one check
// covers both a missing tree and a missing group.
const PoiCategoryNode* ChildWithId(const PoiCategoryNode* parent, std::int32_t id) {
  for (std::int32_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i) {
    if (parent->GetChild(i)->GetId() == id) return parent->GetChild(i);
  }
  return nullptr;
}

class PoiDestinationResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    if (map.bytes.empty()) GTEST_SKIP() << map.error;
    server_ = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{map.bytes});
    // Reads are now left pending until CompleteReads is called, which the thread below does.
    server_->h.files.SetBackgroundReads(true);
    std::ifstream file(std::string(VELOMAR_SOURCE_DIR) + "/data/skin/poi/poi.pc", std::ios::binary);
    ASSERT_TRUE(file) << "the program's POI categories";
    ScriptedReader reader(std::string(std::istreambuf_iterator<char>(file), {}));
    categories_.Parse(&reader);
    // The controller gets a pointer to the tree inside categories_, which therefore must stay in
    // place as long as the controller is used.
    controller_.SetPoiConfiguration(&categories_.GetTree());
    controller_.SetCountryAliasTable(&countries_);

    // Stands in for the disk: it completes pending reads every 100 microseconds. Without it a
    // search that needs a map block would wait until the time limit.
    reader_ = std::thread([this] {
      while (!stop_) {
        server_->CompleteReads();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
    resolver_ = std::make_unique<RoutePointResolver>();
    // Map files, cache and job factory are set before Init, which brings in the worker threads.
    resolver_->SetMapFiles(server_->h.set.GetInfo());
    resolver_->SetBlockCache(&server_->cache);
    resolver_->SetSearchJobFactory(&DestinationSearchJobs::Instance());
    ASSERT_TRUE(resolver_->Init(&server_->workers, &server_->locks));
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, hence the checks for a thread and a
    // resolver that were never made. The thread has to be joined before its members go, since
    // destroying a joinable std::thread ends the program.
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (resolver_) resolver_->Shutdown();
  }

  // The record's results once the resolver finished it; the position is handed over for a search
  // around the vehicle.
  std::vector<std::unique_ptr<RoutePoint>> Resolve(const DestinationRecord& record, const GeoCoord* position) {
    // The resolver may still be finishing the previous request after its event was sent, so this
    // waits up to 5 seconds for it to become idle.
    for (int i = 0; i < 5000 && resolver_->GetState() != RoutePointResolver::kIdle; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Counted before the request starts; taken later, a fast result would already be included and
    // the wait would be for one event too many.
    const std::size_t before = events_.events.size();
    std::vector<RoutePoint*> output;
    EXPECT_TRUE(resolver_->Resolve(record, &output, &events_));
    if (position != nullptr) {
      PositionSample sample;
      sample.fixValid = 1;
      sample.position = *position;
      sample.mapPosition.SetFromGeoCoord(*position);
      resolver_->OnPositionSample(&sample);
    }
    EXPECT_TRUE(events_.WaitFor(before + 1));
    std::vector<std::unique_ptr<RoutePoint>> results;
    // The output holds raw pointers that the caller must free; the unique_ptrs take them over.
    for (RoutePoint* point : output) results.emplace_back(point);
    return results;
  }

  // Members are destroyed in reverse order: the resolver goes before the server whose cache and
  // workers it uses, the controller before the categories it points into.
  std::unique_ptr<ServerHarness> server_;
  PoiLayerManager categories_{nullptr, nullptr};
  CountryAliasTable countries_;
  PoiController controller_;
  std::unique_ptr<RoutePointResolver> resolver_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  Events events_;
};

TEST_F(PoiDestinationResolveTest, TheHealthGroupAroundTheMarktplatzHoldsEveryPharmacyWithin1Km) {
  const GeoCoord marktplatz(53.5574, 13.2612);
  // The mode comes first because it decides which category tree GetCurrentCategory starts from.
  controller_.SetMode(PoiInputState::kAround);
  const PoiCategoryNode* group = ChildWithId(controller_.GetCurrentCategory(), kHealthGroup);
  ASSERT_NE(group, nullptr);
  controller_.SetCategory(group);
  controller_.radius = 1;
  DestinationRecord record;
  ASSERT_TRUE(controller_.BuildDestination(record));
  EXPECT_EQ(record.poiSearchType, DestinationRecord::kSearchNearVehicle);
  EXPECT_EQ(record.poiDistance, 1);
  const auto found = Resolve(record, &marktplatz);

  DestinationRecord pharmacies;
  pharmacies.poiSearchType = DestinationRecord::kSearchNearVehicle;
  pharmacies.poiDistance = 1;
  // A range with the same category at both ends covers pharmacies alone.
  pharmacies.GetPoiTypeRanges().Add(PoiTypeRange::Of(Category(kPharmacy), Category(kPharmacy)));
  // No position is passed: this search near the vehicle relies on the sample given to the resolver
  // in the first call, so the two calls cannot be swapped.
  const auto expected = Resolve(pharmacies, nullptr);
  ASSERT_FALSE(expected.empty());

  // A multiset keeps repeated names, so the count of exactly 1 below also catches a pharmacy
  // listed twice. Equal ranks are allowed in the order check.
  std::multiset<std::string> names;
  for (std::size_t i = 0; i < found.size(); ++i) {
    names.insert(found[i]->GetName());
    if (i > 0) {
      EXPECT_LE(found[i - 1]->rank, found[i]->rank) << "nearest first";
    }
  }
  for (const auto& pharmacy : expected) EXPECT_EQ(names.count(pharmacy->GetName()), 1u) << pharmacy->GetName();
  EXPECT_GT(found.size(), expected.size()) << "doctors and hospitals as well";
}

TEST_F(PoiDestinationResolveTest, TheMarienApothekeByNameInNeubrandenburg) {
  controller_.SetMode(PoiInputState::kByName);
  const PoiCategoryNode* group = ChildWithId(controller_.GetCurrentCategory(), kHealthGroup);
  ASSERT_NE(group, nullptr);
  controller_.SetCategory(group);
  controller_.poiName = String(u"Marien-Apotheke");
  controller_.poiCity = String(u"Neubrandenburg");
  // The input holds the country as a name; BuildDestination has to turn it back into the number
  // 49.
  controller_.poiCountry = countries_.GetCountryName(49);
  DestinationRecord record;
  ASSERT_TRUE(controller_.BuildDestination(record));
  EXPECT_EQ(record.countryCode, 49);
  // A search by name needs no vehicle position.
  const auto found = Resolve(record, nullptr);
  ASSERT_FALSE(found.empty());
  EXPECT_STREQ(found[0]->GetName(), "Marien-Apotheke");
  EXPECT_STREQ(found[0]->GetCity(), "Neubrandenburg");
  EXPECT_STREQ(found[0]->GetZip(), "17033");
}

}  // namespace

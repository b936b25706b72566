// POI searches on the compiled Neubrandenburg extract: the place search (a pharmacy by name in
// the town given by its record) and the nearby search (pharmacies around the Marktplatz), each
// stepped as the route point resolver steps it, with reads finished on the stepping thread; and
// taps across the town through the search service's POI map item worker (Search to its final
// report, the resolver completing the addresses). Warm: every search runs once before the timing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/PositionSample.h"
#include "engine/RoutePoint.h"
#include "engine/map/MapFeature.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/MapItemProvider.h"
#include "search/NearbySearchJob.h"
#include "search/PlaceSearchJob.h"
#include "search/SearchServiceHolder.h"
#include "support/CompiledPlaces.h"
#include "support/MapServerFixture.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The value is 3 in the top byte plus 11, so 50331648 + 11 = 50331659. Both searches pass it as
// the two ends of a range, which therefore covers this single code.
constexpr std::uint32_t kPharmacy = (3u << 24) | 11;

// Returns null when the extract compiles to no bytes, so each benchmark has to test the result
// before using it. The benchmarks call it ahead of their loops, which keeps compiling the map out
// of the timings.
std::unique_ptr<ServerHarness> Town() {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.bytes.empty()) return nullptr;
  return std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{map.bytes});
}

template <typename Job>
void Run(ServerHarness& h, Job& job) {
  // The predicate does the work: each evaluation steps the job once and then asks whether it has
  // finished.
  h.DriveUntil([&] {
    job.Step();
    return job.IsDone();
  }, 60000);
}

void BM_PlaceSearch(benchmark::State& state) {
  auto h = Town();
  if (!h) {
    state.SkipWithError("extract missing");
    return;
  }
  // The record needs the town's number in this compiled map, so it is looked up once here, ahead
  // of the timed loop.
  const CompiledPlace town = FindCompiledPlace(*h, 0, 49, "NEUBRANDENBURG");
  DestinationRecord d;
  d.poiSearchType = DestinationRecord::kSearchPlace;
  d.countryCode = 49;
  d.cityClusterId = town.number;
  d.slot = 0;
  d.SetName("Marien-Apotheke");
  d.GetPoiTypeRanges().Add(PoiTypeRange::Of(kPharmacy, kPharmacy));
  std::size_t found = 0;
  // Each pass starts a fresh job with an empty result list. The job leaves raw pointers that this
  // loop must delete, and that deletion is part of the measured time.
  for (auto _ : state) {
    std::vector<RoutePoint*> results;
    PlaceSearchJob job;
    job.Start(d, &h->server, &results);
    Run(*h, job);
    found = results.size();
    for (RoutePoint* p : results) delete p;
  }
  state.counters["results"] = static_cast<double>(found);
  state.counters["searches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaceSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NearbySearch(benchmark::State& state) {
  auto h = Town();
  if (!h) {
    state.SkipWithError("extract missing");
    return;
  }
  DestinationRecord d;
  d.poiSearchType = DestinationRecord::kSearchNearVehicle;
  d.GetPoiTypeRanges().Add(PoiTypeRange::Of(kPharmacy, kPharmacy));
  PositionSample sample;
  sample.fixValid = 1;
  sample.position = GeoCoord(53.5574, 13.2612);
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<RoutePoint*> results;
    NearbySearchJob job;
    job.Start(&d, &h->server, &results, sample);
    Run(*h, job);
    found = results.size();
    for (RoutePoint* p : results) delete p;
  }
  state.counters["results"] = static_cast<double>(found);
  state.counters["searches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NearbySearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// A one-entry catalogue that answers each code with the same type, so a lookup by code never
// returns null. The returned pointer refers to a member, so the catalogue must outlive its users.
// The entry doesn't change, which is why Lock and Unlock can be empty.
class AllCategories : public PoiTypeCatalog {
 public:
  struct Type : PoiTypeInfo {
    const char* GetName() const override { return "any"; }
    std::uint8_t GetPriority() const override { return 0; }
    std::uint16_t GetZoomMin() const override { return 1; }
    std::uint16_t GetZoomMax() const override { return 50; }
  };
  const PoiTypeInfo* FindByCode(std::uint32_t, std::uint32_t) override { return &type_; }
  const PoiTypeInfo* GetTypeAt(std::int32_t i) override { return i == 0 ? &type_ : nullptr; }
  std::int32_t GetCount() override { return 1; }
  void Lock() override {}
  void Unlock() override {}

 private:
  Type type_;
};

// Hands a search's outcome from the reporting thread to the benchmark thread. Abandoned reports
// are dropped, so they neither wake the waiter nor alter the count.
class FinalReport : public MapItemListener {
 public:
  void OnResults(MapItemProvider*, const DynMapItemArray& items, int status) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (status == kAbandoned) return;
    done = true;
    count = items.size();
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate catches a report that came before the wait began, and it ignores spurious
    // wakeups. Clearing the flag afterwards readies the object for the next search, so each Search
    // is paired with one Wait.
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
    done = false;
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  std::size_t count = 0;
};

// Taps of 38 x 38 pixels at 2 map units a pixel on a grid across the town centre; the POIs
// (argument 0) or the named roads (1) under each.
void BM_MapItemTap(benchmark::State& state) {
  auto h = Town();
  if (!h) {
    state.SkipWithError("extract missing");
    return;
  }
  h->h.files.SetBackgroundReads(true);
  std::atomic<bool> stop{false};
  // The benchmark thread blocks in Wait during a search, so this thread finishes the reads
  // instead, polling every 50 microseconds.
  std::thread reader([&] {
    while (!stop) {
      h->CompleteReads();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  RoutePointResolver resolver;
  resolver.SetMapFiles(h->h.set.GetInfo());
  resolver.SetBlockCache(&h->cache);
  resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
  resolver.Init(&h->workers, &h->locks);
  AllCategories categories;
  // Declared after the resolver and the catalogue it is given, so it is destroyed before them.
  SearchServiceHolder holder;
  holder.Bind(nullptr, &h->h.set, &h->cache, &h->locks, &h->workers, nullptr, nullptr);
  holder.SetPoiLayers(&categories);
  holder.SetResolver(&resolver);
  MapItemProvider* provider = state.range(0) == 0 ? holder.GetPoiItemWorker() : holder.GetRoadItemWorker();
  MapPoint centre;
  centre.SetFromGeoCoord(GeoCoord(53.5574, 13.2612));
  std::vector<IntRect> taps;
  // Seven steps each way give 49 taps, with offsets from -900 to 900 map units. Each is 76 units
  // wide, so at a spacing of 300 none overlap.
  for (int i = -3; i <= 3; ++i) {
    for (int j = -3; j <= 3; ++j) {
      const int x = centre.x + 300 * i, y = centre.y + 300 * j;
      taps.emplace_back(x - 38, y + 38, x + 38, y - 38);
    }
  }
  FinalReport report;
  for (const IntRect& t : taps) {  // warm the cache
    provider->Search(t, {2, 10}, &report);
    report.Wait();
  }
  std::size_t next = 0, items = 0;
  for (auto _ : state) {
    // The index wraps round the grid: with 49 taps, the 50th pass repeats the first.
    provider->Search(taps[next++ % taps.size()], {2, 10}, &report);
    report.Wait();
    items += report.count;
  }
  state.counters["items/tap"] = static_cast<double>(items) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  // The reader is still running here, so reads that the workers may be waiting for can complete.
  // It is then stopped and joined, since destroying a joinable thread ends the program. The
  // resolver is shut down last, after the workers that use it.
  holder.ShutdownWorkers();
  stop = true;
  reader.join();
  resolver.Shutdown();
}
BENCHMARK(BM_MapItemTap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

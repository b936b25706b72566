// The address input on the two compiled extracts loaded together, through the search input
// factory on a real route point resolver: every place and part name of both extracts typed letter
// by letter on the place level of its country, timing each TypeChar to its OnResultReady (the
// first character after a level reset reads the index roots from the file), and a page of 100
// places. Then every street of Neubrandenburg typed letter by letter on the street level and its
// house number 1 located on level 7. Reads finish on a thread of their own, as a device's file
// reads do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "engine/RoutePoint.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "search/CityRecord.h"
#include "search/RecordFetchJob.h"
#include "foundation/TextFunctions.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/DestinationSearchJobs.h"
#include "search/names/NameNormalizer.h"
#include "tools/mapc/MapCompiler.h"
#include "support/InputOnResolver.h"
#include "support/NameIndexMaps.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

using Clock = std::chrono::steady_clock;

// The key is the normalized form that is typed letter by letter; the country code selects the
// country before typing.
struct Name {
  std::string key;
  std::int16_t country;
};

// Walks the city records of one country by number, starting at 1, until a number yields no record.
// A country that is missing from the file's table gives an empty list.
std::vector<Name> PlaceNames(ServerHarness& harness, std::uint32_t fileIndex, std::uint8_t code) {
  const MapFileEntry* file = harness.h.set.GetInfo()->GetEntries().GetAt(fileIndex);
  const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), code);
  std::vector<Name> names;
  for (std::uint16_t number = 1; country != nullptr; ++number) {
    RecordFetchJob fetch;
    fetch.Start(number, fileIndex, country, &harness.server);
    // The fetch may need several blocks from the server, so it is stepped while the harness drives
    // the reads it waits for.
    harness.DriveUntil([&] {
      fetch.Step();
      return fetch.IsDone();
    });
    if (fetch.GetRecord() == nullptr) break;
    const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
    for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
      const char* name = record.GetPartEntry(i).GetNameList().First();
      // Leaves only the loop over the parts: a record whose first part has no name adds nothing,
      // and the walk goes on with the next number. A later part without a name is just passed
      // over.
      if (i == 0 && (name == nullptr || *name == 0)) break;
      if (name != nullptr && *name != 0) names.push_back({MakeNameIndexKey(name, code).CStr(), code});
    }
  }
  return names;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void BM_TypeEveryPlaceName(benchmark::State& state) {
  const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
  const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
  if (a.bytes.empty() || b.bytes.empty()) {
    state.SkipWithError("extracts missing");
    return;
  }
  // The order of the files sets their index: 0 is Neubrandenburg with country code 49, 1 is
  // Liechtenstein with 75. The two PlaceNames calls rely on it.
  ServerHarness harness({a.bytes, b.bytes});
  std::vector<Name> names = PlaceNames(harness, 0, 49);
  const std::vector<Name> more = PlaceNames(harness, 1, 75);
  names.insert(names.end(), more.begin(), more.end());
  InputOnResolver env(harness);
  if (!env.IsReady()) {
    state.SkipWithError("no input");
    return;
  }
  std::vector<double> chars, firsts, pages;
  for (auto _ : state) {
    for (const Name& name : names) {
      DestinationList country;
      ChooseCountries(country, {name.country});
      env.input->SelectLevel(3, &country);
      // Clears what the previous name left behind, so that typing starts from an empty text. This
      // happens before the clock is started and is not part of the samples.
      env.Edit(env.input->SetLevelText(""));
      env.input->ResetLevel();
      // The first character is kept in a list of its own, because its extra file reads would
      // distort the figures of the characters that follow.
      bool first = true;
      for (const char c : name.key) {
        const auto start = Clock::now();
        // The cast goes through an unsigned byte, so a letter above 127 is not passed on as a
        // negative number.
        env.Edit(env.input->TypeChar(static_cast<std::uint8_t>(c)));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (first ? firsts : chars).push_back(ms);
        first = false;
      }
    }
    DestinationList country, page;
    ChooseCountries(country, {49});
    env.input->SelectLevel(3, &country);
    env.Edit(env.input->SetLevelText(""));
    const auto start = Clock::now();
    // One page is fetched per iteration and the benchmark runs a single one, so the reported
    // median is this one sample.
    env.Fetch(page, 0, 100);
    pages.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["charMedianMs"] = Percentile(chars, 0.5);
  state.counters["charMaxMs"] = Percentile(chars, 1.0);
  state.counters["firstCharMaxMs"] = Percentile(firsts, 1.0);
  state.counters["pageOf100Ms"] = Percentile(pages, 0.5);
}
// One iteration is enough, as it already types all the names. The useful figures are the counters;
// the benchmark's own time is the sum of the whole pass.
BENCHMARK(BM_TypeEveryPlaceName)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TypeEveryStreetName(benchmark::State& state) {
  const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
  const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
  if (a.bytes.empty() || b.bytes.empty()) {
    state.SkipWithError("extracts missing");
    return;
  }
  ServerHarness harness({a.bytes, b.bytes});
  InputOnResolver env(harness);
  if (!env.IsReady()) {
    state.SkipWithError("no input");
    return;
  }
  DestinationList country, cities, city;
  ChooseCountries(country, {49});
  env.input->SelectLevel(3, &country);
  env.Edit(env.input->SetLevelText("NEUBRANDENBURG"));
  env.Fetch(cities, 0, 100);
  // The search can also return places that only begin with the typed text. The exact comparison
  // keeps the one wanted, and the check below insists on a single hit, because this list is the
  // selection for the street level.
  for (int i = 0; i < cities.GetCount(); ++i) {
    if (std::string(cities.GetAt(i)->GetCity()) == "Neubrandenburg") city.AddCopy(*cities.GetAt(i));
  }
  if (city.GetCount() != 1) {
    state.SkipWithError("Neubrandenburg not found");
    return;
  }
  // Every street of the place, page by page.
  std::vector<std::string> streets;
  env.input->SelectLevel(4, &city);
  env.Edit(env.input->SetLevelText(""));
  // A page may hold fewer items than names (a street of several entries is one item).
  for (int first = 0; first < 10000; first += 100) {
    DestinationList page;
    env.Fetch(page, first, first + 100);
    for (int i = 0; i < page.GetCount(); ++i) streets.push_back(MakeNameIndexKey(page.GetAt(i)->GetStreet(), 49).CStr());
    if (page.GetCount() == 0) break;
  }
  // unique removes only neighbouring duplicates, so the sort has to come first. A street that
  // occurs on several items or pages is then typed once.
  std::sort(streets.begin(), streets.end());
  streets.erase(std::unique(streets.begin(), streets.end()), streets.end());
  std::vector<double> chars, firsts, numbers;
  int located = 0;
  for (auto _ : state) {
    for (const std::string& street : streets) {
      env.input->SelectLevel(4, &city);
      env.Edit(env.input->SetLevelText(""));
      env.input->ResetLevel();
      bool first = true;
      for (const char c : street) {
        const auto start = Clock::now();
        env.Edit(env.input->TypeChar(static_cast<std::uint8_t>(c)));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (first ? firsts : chars).push_back(ms);
        first = false;
      }
      DestinationList items, one, results;
      env.Fetch(items, 0, 100);
      // A street without a match adds no house number sample, but its characters have already been
      // counted above.
      if (items.GetCount() == 0) continue;
      one.AddCopy(*items.GetAt(0));
      // This sample covers the change to level 7, setting the text and fetching the results, so it
      // is not comparable with the time of a single character.
      const auto start = Clock::now();
      env.input->SelectLevel(7, &one);
      env.Edit(env.input->SetLevelText("1"));
      env.Fetch(results, 0, 100);
      numbers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      // Counts a street when its first result carries a house number. Streets without one still
      // contribute their time to the samples.
      if (results.GetCount() > 0 && results.GetAt(0)->GetHouseNumber()[0] != 0) ++located;
    }
  }
  state.counters["streets"] = static_cast<double>(streets.size());
  state.counters["numberOneFound"] = located;
  state.counters["charMedianMs"] = Percentile(chars, 0.5);
  state.counters["charMaxMs"] = Percentile(chars, 1.0);
  state.counters["firstCharMaxMs"] = Percentile(firsts, 1.0);
  state.counters["houseNumberMedianMs"] = Percentile(numbers, 0.5);
  state.counters["houseNumberMaxMs"] = Percentile(numbers, 1.0);
}
BENCHMARK(BM_TypeEveryStreetName)->Iterations(1)->Unit(benchmark::kMillisecond);

// The resolver's events: the progress values and the end of each resolution.
class Resolution : public ResolutionListener {
 public:
  // May be called from another thread than the one that waits, hence the lock. Any event other
  // than progress counts as the end of a resolution, whether it succeeded or not.
  void OnResolution(int event, int value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (event == kProgress) {
      progress.push_back(value);
    } else {
      ++ended_;
    }
    cv_.notify_all();
  }
  // The argument is a running total, because the count is not reset between resolutions: the
  // caller passes 1, 2, 3 and so on. An end that arrives before the call is not lost, since the
  // condition is tested first. Gives false after 60 seconds.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return ended_ >= n; });
  }
  std::vector<int> progress;

 private:
  int ended_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
};

// 200 random OSM addresses of both extracts (street and number, a city or a postcode, a street
// that is a named road) resolved through the route point resolver's address search, twice: the
// second round with a warm cache is timed.
void BM_ResolveAddresses(benchmark::State& state) {
  struct Typed {
    DestinationRecord record;
  };
  std::vector<std::vector<std::uint8_t>> files;
  std::vector<Typed> typed;
  const char* extracts[] = {"neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"};
  // Runs parallel to the extracts: the same index picks the file and its country code.
  const std::int16_t countries[] = {49, 75};
  for (int f = 0; f < 2; ++f) {
    const std::string input = ExtractPath(extracts[f]);
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {input};
    std::unique_ptr<MapCompilation> c;
    if (input.empty() || !compiler.Run(options, c) || !c) {
      state.SkipWithError("extracts missing");
      return;
    }
    files.push_back(c->writer.Build());
    std::set<std::string> roads;
    for (const auto& road : c->network.roads) {
      std::string upper;
      // The lookup further down compares whole strings with the street of an address, so road
      // names are converted to upper case before they go into the set.
      for (const char ch : road.name.str()) upper += static_cast<char>(ToUpperLatin1(static_cast<unsigned char>(ch)));
      if (!upper.empty()) roads.insert(upper);
    }
    for (const NetworkAddress& a : c->network.addresses) {
      if (a.street.empty() || a.houseNumber.empty() || (a.city.empty() && a.postcode.empty()) ||
          !roads.contains(a.street) || a.interpolated) {
        continue;
      }
      Typed t;
      t.record.countryCode = countries[f];
      t.record.SetCity(a.city.c_str());
      t.record.SetZip(a.postcode.c_str());
      t.record.SetStreet(a.street.c_str());
      t.record.SetHouseNumber(a.houseNumber.c_str());
      typed.push_back(t);
    }
  }
  // The fixed seed makes the choice of addresses repeatable, so that runs on the same build can be
  // compared.
  std::mt19937 random(77);
  std::shuffle(typed.begin(), typed.end(), random);
  if (typed.size() > 200) typed.resize(200);
  ServerHarness harness(files);
  harness.h.files.SetBackgroundReads(true);
  std::atomic<bool> stop{false};
  // Completes pending reads about every 100 microseconds while the main thread is blocked waiting
  // for a result. Without it the background reads would stay pending.
  std::thread reader([&] {
    while (!stop) {
      harness.CompleteReads();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  RoutePointResolver resolver;
  resolver.SetMapFiles(harness.h.set.GetInfo());
  resolver.SetBlockCache(&harness.cache);
  resolver.SetSearchJobFactory(&DestinationSearchJobs::Instance());
  if (!resolver.Init(&harness.workers, &harness.locks)) {
    // The thread has to be stopped and joined before this return too: destroying a std::thread
    // that is still joinable ends the program.
    stop = true;
    reader.join();
    state.SkipWithError("no resolver");
    return;
  }
  Resolution events;
  std::vector<double> times;
  int ended = 0;
  int found = 0;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      for (const Typed& t : typed) {
        // Works on a copy, so that the second round starts from the same record as the first even
        // if resolving changes it.
        DestinationRecord d = t.record;
        d.poiSearchType = DestinationRecord::kSearchAddress;
        d.geocodeType = DestinationRecord::kNoCoordinates;
        std::vector<RoutePoint*> output;
        // Gives the resolver up to about five seconds to become idle after the previous address.
        // The wait lies before the clock is started and so does not count.
        for (int w = 0; w < 5000 && resolver.GetState() != RoutePointResolver::kIdle; ++w) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto start = Clock::now();
        // The counter goes up only when Resolve accepted the request, thanks to the short circuit.
        // A refused request brings no end event, and counting it would make the later waits expect
        // one end too many.
        if (!resolver.Resolve(d, &output, &events) || !events.WaitFor(++ended)) continue;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (round == 1) {
          times.push_back(ms);
          // Counted in the second round alone, so that an address is not counted twice and the
          // figure can be set against the number of addresses.
          if (!output.empty()) ++found;
        }
        // The points in the output belong to the caller, so they are deleted in both rounds.
        for (RoutePoint* p : output) delete p;
      }
    }
  }
  // Shutdown comes first, while the reader thread can still complete reads that running work waits
  // for. It also has to precede the end of the function, where the listener is destroyed before
  // the resolver because it was declared later.
  resolver.Shutdown();
  stop = true;
  reader.join();
  int maxProgress = 0, falls = 0;
  for (std::size_t i = 0; i < events.progress.size(); ++i) {
    maxProgress = std::max(maxProgress, events.progress[i]);
    if (i > 0 && events.progress[i] < events.progress[i - 1] && events.progress[i] > 10) ++falls;
  }
  state.counters["addresses"] = static_cast<double>(typed.size());
  state.counters["withPoint"] = found;
  // The times hold second-round samples only, so a resolution that was refused or timed out is
  // missing here and does not appear as a slow one.
  state.counters["warmMedianMs"] = Percentile(times, 0.5);
  state.counters["warmMaxMs"] = Percentile(times, 1.0);
  state.counters["progressValues"] = static_cast<double>(events.progress.size());
  state.counters["progressMax"] = maxProgress;
}
BENCHMARK(BM_ResolveAddresses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

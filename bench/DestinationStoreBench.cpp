// The recent destinations store on its volume file: adding a destination to a full store (the
// matching scan, one synced write, dropping the oldest) and reading the first page of the list
// screen (open, eight records, close). Goal for an Add: under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "destination/countries/CountryAliasTable.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/TestDeviceRoot.h"
#include "routing/DestinationRecord.h"

namespace {

DestinationRecord Destination(int n) {
  DestinationRecord r;
  r.SetName(("Destination " + std::to_string(n)).c_str());
  r.SetCity("K\xf6ln");
  r.SetStreet("Hohe Stra\xdf" "e");
  r.SetHouseNumber("12");
  r.SetZip("50667");
  r.SetOrder1("Nordrhein-Westfalen");
  r.countryCode = 49;
  r.longitude = 6.95;
  r.latitude = 50.94;
  r.geocodeType = 1;
  return r;
}

// A device root with a volume whose recent store is full.
struct FullStore {
  ce::TestDeviceRoot root;
  ce::TestClock clock;
  CountryAliasTable countries;
  CeDatabaseVolume volume{String(u"\\VM.cdb")};
  int next = 0;

  FullStore() {
    CeDatabaseVolume::UseForTests(&volume);
    RecentDestinationsDatabase recent(&countries);
    recent.Open();
    for (; next < RecentDestinationsDatabase::kMaxRecords; ++next) {
      recent.Add(Destination(next));
      clock.Advance(1000);
    }
  }
  ~FullStore() { CeDatabaseVolume::UseForTests(nullptr); }
};

void BM_AddToFullRecentStore(benchmark::State& state) {
  FullStore store;
  RecentDestinationsDatabase recent(&store.countries);
  recent.Open();
  for (auto _ : state) {
    if (!recent.Add(Destination(store.next++))) state.SkipWithError("Add failed");
    store.clock.Advance(1000);
  }
  state.counters["records"] = recent.GetRecordCount();
}
BENCHMARK(BM_AddToFullRecentStore)->Unit(benchmark::kMillisecond);

void BM_ReadFirstPageOfEight(benchmark::State& state) {
  FullStore store;
  RecentDestinationsDatabase recent(&store.countries);
  DestinationRecord record;
  for (auto _ : state) {
    recent.Open();
    recent.SetCursor(0);
    for (int i = 0; i < 8; ++i) {
      if (!recent.ReadNext(record)) state.SkipWithError("read failed");
    }
    recent.Close();
  }
}
BENCHMARK(BM_ReadFirstPageOfEight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

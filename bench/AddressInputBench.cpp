// The address input on the two compiled extracts loaded together, through the search input
// factory on a real route point resolver: every place and part name of both extracts typed letter
// by letter on the place level of its country, timing each TypeChar to its OnResultReady (the
// first character after a level reset reads the index roots from the file), and a page of 100
// places. Reads finish on a thread of their own, as a device's file reads do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "search/CityRecord.h"
#include "search/RecordFetchJob.h"
#include "search/names/NameNormalizer.h"
#include "support/InputOnResolver.h"
#include "support/NameIndexMaps.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Name {
  std::string key;
  std::int16_t country;
};

std::vector<Name> PlaceNames(ServerHarness& harness, std::uint32_t fileIndex, std::uint8_t code) {
  const MapFileEntry* file = harness.h.set.GetInfo()->GetEntries().GetAt(fileIndex);
  const std::uint8_t* country = MapCountryTable::FindByCode(file->GetCountryTable(), file->GetCountryTableSize(), code);
  std::vector<Name> names;
  for (std::uint16_t number = 1; country != nullptr; ++number) {
    RecordFetchJob fetch;
    fetch.Start(number, fileIndex, country, &harness.server);
    harness.DriveUntil([&] {
      fetch.Step();
      return fetch.IsDone();
    });
    if (fetch.GetRecord() == nullptr) break;
    const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
    for (std::uint32_t i = 0; i < record.GetPartCount(); ++i) {
      const char* name = record.GetPartEntry(i).GetNameList().First();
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
      env.Edit(env.input->SetLevelText(""));
      env.input->ResetLevel();
      bool first = true;
      for (const char c : name.key) {
        const auto start = Clock::now();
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
    env.Fetch(page, 0, 100);
    pages.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["charMedianMs"] = Percentile(chars, 0.5);
  state.counters["charMaxMs"] = Percentile(chars, 1.0);
  state.counters["firstCharMaxMs"] = Percentile(firsts, 1.0);
  state.counters["pageOf100Ms"] = Percentile(pages, 0.5);
}
BENCHMARK(BM_TypeEveryPlaceName)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

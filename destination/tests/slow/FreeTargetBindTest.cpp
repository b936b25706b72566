// The free destination input bound over the two compiled extracts loaded together, with a route
// request on a real route point resolver: the countries it offers are the numbers of the maps'
// country tables, ascending and each once, as each compiled file gives them on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/freeinput/FreeTargetController.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "support/MapServerFixture.h"
#include "support/ResolverRouteJob.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// The country numbers of the open files of a harness, in file order.
std::vector<int> CountryTableNumbers(ServerHarness& harness) {
  std::vector<int> numbers;
  const MapFileEntryArray& entries = harness.h.set.GetInfo()->GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const MapFileEntry* entry = entries.GetAt(i);
    if (entry == nullptr || !entry->IsOpen() || entry->GetCountryTable() == nullptr) continue;
    std::vector<std::int32_t> codes;
    MapCountryTable::CollectCodes(entry->GetCountryTable(), entry->GetCountryTableSize(), codes);
    numbers.insert(numbers.end(), codes.begin(), codes.end());
  }
  return numbers;
}

TEST(FreeTargetBindTest, TheAvailableCountriesAreThoseOfBothMaps) {
  const CompiledExtract a = CompileExtract("neubrandenburg-2016.osm.bz2");
  const CompiledExtract b = CompileExtract("liechtenstein-2013-08-03.osm.pbf");
  if (a.bytes.empty() || b.bytes.empty()) GTEST_SKIP() << a.error << b.error;

  std::vector<int> expected;
  for (const CompiledExtract* map : {&a, &b}) {
    ServerHarness alone({map->bytes});
    const std::vector<int> numbers = CountryTableNumbers(alone);
    EXPECT_FALSE(numbers.empty());
    expected.insert(expected.end(), numbers.begin(), numbers.end());
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  EXPECT_TRUE(std::find(expected.begin(), expected.end(), 49) != expected.end());
  EXPECT_TRUE(std::find(expected.begin(), expected.end(), 75) != expected.end());

  ServerHarness both({a.bytes, b.bytes});
  ResolverRouteJob job(both);

  CountryAliasTable countries;
  FreeTargetController controller;
  controller.SetEngine(&job.engine);
  controller.SetCountryAliasTable(&countries);
  controller.Bind();
  const IntArray& available = controller.GetAvailableCountries();
  EXPECT_EQ(std::vector<int>(available.GetData(), available.GetData() + available.GetSize()), expected);
}

}  // namespace

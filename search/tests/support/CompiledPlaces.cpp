/*
 * Finds a place record by its main name and walks the POI records of a map file, both by counting
 * numbers up from 1 until one yields nothing. Each lookup is a job that is started on the
 * harness's server and stepped to its end before its data is read. The results are copied out or
 * handed to the visitor while the job that holds the data still exists.
 */
#include "support/CompiledPlaces.h"

#include <gtest/gtest.h>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "search/BlockReadJob.h"
#include "search/CityRecord.h"
#include "search/ObjectBlockLookupJob.h"
#include "search/RecordFetchJob.h"
#include "support/MapServerFixture.h"

namespace {

bool Finish(ServerHarness& server, NavJob& job) {
  return server.DriveUntil([&] {
    job.Step();
    return job.IsDone();
  });
}

}  // namespace

CompiledPlace FindCompiledPlace(ServerHarness& server, std::uint32_t file, std::uint8_t country, const char* name) {
  CompiledPlace place;
  const MapFileEntry* e = server.h.set.GetInfo()->GetEntries().GetAt(file);
  if (e == nullptr) return place;
  place.countryEntry = MapCountryTable::FindByCode(e->GetCountryTable(), e->GetCountryTableSize(), country);
  if (place.countryEntry == nullptr) return place;
  for (std::uint16_t n = 1; n < 0xFFFF; ++n) {
    RecordFetchJob fetch;
    fetch.Start(n, file, place.countryEntry, &server.server);
    // A number without a record ends the search, so places behind a gap are not found. The number
    // then stays 0, though the country entry is already set.
    if (!Finish(server, fetch) || fetch.GetRecord() == nullptr) break;
    const CityRecord record(fetch.GetRecord(), fetch.GetRecordSize());
    const NameList names = record.GetPartEntry(0).GetNameList();
    const char* main = names.First();
    if (main == nullptr || std::string(main) != name) continue;
    place.number = n;
    place.rect = record.GetPartEntry(0).GetRect();
    for (const char* m = main; m != nullptr; m = names.Next(m)) place.names.emplace_back(m);
    break;
  }
  return place;
}

void ForEachCompiledPoi(ServerHarness& server, std::uint32_t file,
                        const std::function<void(const BlockKey&, const PoiBlock&, std::uint32_t)>& visit) {
  for (std::uint32_t id = 1;; ++id) {
    BlockKey key;
    ObjectBlockLookupJob lookup;
    lookup.Start(file, id, &key, &server.server);
    // A failed assertion returns from this function only; the caller goes on.
    ASSERT_TRUE(Finish(server, lookup));
    if (!lookup.IsFound()) break;
    BlockReadJob read;
    read.Start(key, &server.server);
    ASSERT_TRUE(Finish(server, read));
    const PoiBlock block(read.GetData(), read.GetSize());
    ASSERT_TRUE(block.IsValid());
    for (std::uint32_t r = 0; r < block.RecordCount(); ++r) visit(key, block, r);
  }
}

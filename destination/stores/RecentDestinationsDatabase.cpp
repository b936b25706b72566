/*
 * Keeps a bounded list sorted by falling time stamp, so the newest record stands first and the
 * oldest last. Adding writes through the base class, which refreshes a match or adds a record, and
 * only then trims from the end.
 */
#include "destination/stores/RecentDestinationsDatabase.h"

#include <cstring>

#include "destination/stores/DestinationProperties.h"
#include "routing/DestinationRecord.h"

RecentDestinationsDatabase::RecentDestinationsDatabase(const CountryAliasTable* countries)
    : DestinationRecordDatabase(kName, destination_properties::kTimeStamp, true, countries) {}

bool RecentDestinationsDatabase::Write(const DestinationRecord& record) { return WriteRecord(record, true); }

bool RecentDestinationsDatabase::Add(const DestinationRecord& record) {
  const bool empty = record.GetCity()[0] == '\0' && record.GetStreet()[0] == '\0' &&
                     record.geocodeType == DestinationRecord::kNoCoordinates;
  // Tested from left to right, so Write is reached only by a destination that may be kept.
  if (empty || std::strcmp(record.GetCity(), kPortalHomeCity) == 0 || !Write(record)) return false;
  // The record is stored; a failed trim leaves the excess to the next Add, which drops it all.
  for (int excess = GetRecordCount() - kMaxRecords; excess > 0; --excess) {
    // With 103 records the excess is 3, and the last record in sort order goes three times.
    const ce::CEOID oldest = Seek(ce::CEDB_SEEK_END, 0);
    if (oldest == 0 || !DeleteRecord(oldest)) break;
  }
  return true;
}

void RecentDestinationsDatabase::DeleteAt(int index) {
  if (index < 0) return;
  const ce::CEOID record = Seek(ce::CEDB_SEEK_BEGINNING, static_cast<std::uintptr_t>(index));
  if (record == 0) return;
  DeleteRecord(record);
  Close();
  Open();
}

void RecentDestinationsDatabase::DeleteAll() {
  for (int count = GetRecordCount(); count > 0; --count) {
    const ce::CEOID first = Seek(ce::CEDB_SEEK_BEGINNING, 0);
    if (first == 0 || !DeleteRecord(first)) break;
  }
  // Read back from the store, because the loop may have stopped early.
  if (IsOpen()) recordCount_ = GetRecordCount();
}

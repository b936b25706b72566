/*
 * Keeps favourites sorted by name and finds them through the store's own value search. Adding
 * matches by name alone, while replacing overwrites a record by its id and then removes others of
 * the new name. Replacing relies on lastRecord_ to tell the record just written from those read
 * later.
 */
#include "destination/stores/SavedDestinationsDatabase.h"

#include "destination/stores/DestinationProperties.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"
#include "routing/DestinationRecord.h"

SavedDestinationsDatabase::SavedDestinationsDatabase(const CountryAliasTable* countries)
    : DestinationRecordDatabase(kName, destination_properties::kName, false, countries) {}

bool SavedDestinationsDatabase::Add(const DestinationRecord& record) { return WriteRecord(record, false); }

ce::CEOID SavedDestinationsDatabase::FindByName(const String& name) {
  // Must live until the search is done, since wanted only points at its text.
  const String wide(kEncodingWide, name);
  ce::CEPROPVAL wanted{};
  wanted.propid = destination_properties::kName;
  wanted.val.lpwstr = wide.GetWide();
  Seek(ce::CEDB_SEEK_BEGINNING, 0);
  return Seek(ce::CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<std::uintptr_t>(&wanted));
}

bool SavedDestinationsDatabase::DeleteByName(const String& name) {
  const ce::CEOID record = FindByName(name);
  if (record == 0 || !DeleteRecord(record)) return false;
  Close();
  Open();
  return true;
}

bool SavedDestinationsDatabase::Replace(const String& replaced, const DestinationRecord& record) {
  if (!IsOpen()) return false;
  const ce::CEOID old = FindByName(replaced);
  if (!(old != 0 ? WriteRecordOver(old, record) : Add(record))) return false;
  // Saved before the scan, which reads lastRecord_ again for each stored record.
  const ce::CEOID kept = lastRecord_;
  // Written first, removed after: a failure between leaves one favourite too many, never one lost.
  for (bool found = true; found;) {
    // Each deletion reopens the store and restarts the scan; a full pass without a match ends it.
    found = false;
    SetCursor(0);
    DestinationRecord stored;
    while (ReadNext(stored)) {
      if (lastRecord_ == kept || CompareTextsNoCase(stored.GetName(), record.GetName()) != 0) continue;
      if (!DeleteRecord(lastRecord_)) return false;
      // The store reopens after a deletion, as DeleteByName does.
      Close();
      if (!Open()) return false;
      found = true;
      break;
    }
  }
  return true;
}

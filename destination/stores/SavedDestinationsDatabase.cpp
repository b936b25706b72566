#include "destination/stores/SavedDestinationsDatabase.h"

#include "destination/stores/DestinationProperties.h"
#include "foundation/String.h"

SavedDestinationsDatabase::SavedDestinationsDatabase(const CountryAliasTable* countries)
    : DestinationRecordDatabase(kName, destination_properties::kName, false, countries) {}

bool SavedDestinationsDatabase::Add(const DestinationRecord& record) { return WriteRecord(record, false); }

bool SavedDestinationsDatabase::DeleteByName(const String& name) {
  const String wide(kEncodingWide, name);
  ce::CEPROPVAL wanted{};
  wanted.propid = destination_properties::kName;
  wanted.val.lpwstr = wide.GetWide();
  Seek(ce::CEDB_SEEK_BEGINNING, 0);
  const ce::CEOID record = Seek(ce::CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<std::uintptr_t>(&wanted));
  if (record == 0 || !DeleteRecord(record)) return false;
  Close();
  Open();
  return true;
}

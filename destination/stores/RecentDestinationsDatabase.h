// The last hundred confirmed destinations, newest first. A destination that matches a stored one
// by name and address refreshes it instead of adding a second entry.
#pragma once

#include "destination/stores/DestinationRecordDatabase.h"

class RecentDestinationsDatabase : public DestinationRecordDatabase {
 public:
  static constexpr int kMaxRecords = 100;
  static constexpr const char16_t* kName = u"KORVEXNAVI Recent Destinations";
  // The city text of the portal home destination, never kept among the recent ones.
  static constexpr const char* kPortalHomeCity = "++PORTALHOME++";

  explicit RecentDestinationsDatabase(const CountryAliasTable* countries);

  // Writes the record, matching by name and address.
  bool Write(const DestinationRecord& record) override;
  // Adds or refreshes a destination and drops the oldest above the limit. Refused (false): an
  // empty destination (no city, no street, no position), the portal home entry, a failed write.
  bool Add(const DestinationRecord& record);
  void DeleteAt(int index);
  void DeleteAll();
};

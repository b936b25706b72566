// The user's favourites, in the order of their names (case ignored). A name stands once: saving
// under an existing name overwrites that favourite.
#pragma once

#include "destination/stores/DestinationRecordDatabase.h"

class String;

class SavedDestinationsDatabase : public DestinationRecordDatabase {
 public:
  static constexpr const char16_t* kName = u"KORVEXNAVI Saved Destinations";

  explicit SavedDestinationsDatabase(const CountryAliasTable* countries);

  // Saves the favourite, overwriting the one with the same name (compared byte for byte).
  bool Add(const DestinationRecord& record);
  // Deletes the first favourite whose name equals the given one, case ignored.
  bool DeleteByName(const String& name);
};

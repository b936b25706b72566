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
  // Stores the favourite in the place of the one named `replaced` (case ignored) in one write, so
  // that the old favourite stays whole when the write fails; without such a favourite, as Add. Then
  // deletes any other favourite of the new name (case ignored): the new one replaces it. False when
  // the favourite was not written or another of its name is left.
  bool Replace(const String& replaced, const DestinationRecord& record);

 private:
  // The first favourite of that name, case ignored; 0 when there is none.
  ce::CEOID FindByName(const String& name);
};

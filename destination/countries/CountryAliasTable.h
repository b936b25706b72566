// The system's dictionary of country names: every text that names a country (typed, listed by a
// skin, held in a store) becomes the system's country number through FindCountry, and a number
// becomes the country's short text through GetCountryName. Built once, never changed afterwards,
// so readers on any thread need no lock.
#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class CountryAlias;

class CountryAliasTable {
 public:
  CountryAliasTable();
  virtual ~CountryAliasTable();
  CountryAliasTable(const CountryAliasTable&) = delete;
  CountryAliasTable& operator=(const CountryAliasTable&) = delete;

  // The number of the first alias equal to the text, compared as CountryNameFolding.h says
  // (without case; Latin-1's accents, blanks and hyphens count). -1 when no alias matches. Narrow
  // text is read in the active code page.
  int FindCountry(const String& alias) const;
  // The country's short text (its first alias); empty UTF-16 text for an unknown number.
  String GetCountryName(std::int16_t countryNumber) const;

  int GetCount() const { return entries_.GetSize(); }
  const CountryAlias& GetAt(int index) const { return *static_cast<const CountryAlias*>(entries_[index]); }

 private:
  PtrArray entries_;  // owned CountryAlias entries in insertion order
};

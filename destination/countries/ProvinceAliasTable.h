// The provinces of South Africa by code and by name. A lookup needs the country too: "LI" is a
// province here and Liechtenstein in the country alias table. Never changed after construction.
#pragma once

#include <cstdint>

#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class ProvinceAlias;

class ProvinceAliasTable {
 public:
  ProvinceAliasTable();
  virtual ~ProvinceAliasTable();
  ProvinceAliasTable(const ProvinceAliasTable&) = delete;
  ProvinceAliasTable& operator=(const ProvinceAliasTable&) = delete;

  // The number of the first entry whose alias equals the text (compared as the country table
  // compares) and whose country is the given one; -1 otherwise.
  int FindProvince(std::int16_t countryNumber, const String& alias) const;
  // The province's two-letter code; empty UTF-16 text for an unknown number.
  String GetProvinceName(std::int16_t provinceNumber) const;

  int GetCount() const { return entries_.GetSize(); }
  const ProvinceAlias& GetAt(int index) const { return *static_cast<const ProvinceAlias*>(entries_[index]); }

 private:
  PtrArray entries_;  // owned ProvinceAlias entries in insertion order
};

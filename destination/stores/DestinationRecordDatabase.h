// A destination store read record by record into destination records, and written one whole
// record at a time: either every property of a destination is stored or none is.
#pragma once

#include <cstdint>

#include "destination/stores/DestinationDatabase.h"

class CountryAliasTable;

class DestinationRecordDatabase : public DestinationDatabase {
 public:
  // countries (not owned) turns a stored country text back into a country number.
  DestinationRecordDatabase(const char16_t* name, ce::CEPROPID sortProperty, bool descending,
                            const CountryAliasTable* countries);

  // Reads the record at the cursor in sort order and moves the cursor on; false past the end or
  // when the store is closed.
  virtual bool ReadNext(DestinationRecord& record);
  virtual bool SetCursor(int index);
  int GetCursor() const { return cursor_; }

 protected:
  // Overwrites the first record with the same name (and, when matchAddress, the same city,
  // street, house number and country) or adds a new one. The time stamp of an overwritten record
  // moves only forward. False when nothing was written.
  bool WriteRecord(const DestinationRecord& record, bool matchAddress);
  // Writes the record over the stored one of that id (0: as a new record) in one call, so that a
  // failure leaves that record as it was. The time stamp as WriteRecord gives it.
  bool WriteRecordOver(ce::CEOID target, const DestinationRecord& record);

  int cursor_ = 0;
  const CountryAliasTable* countries_;
};

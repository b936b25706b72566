// A destination store: a property database that knows its record count while open.
#pragma once

#include "destination/stores/CeDatabase.h"

class DestinationRecord;

class DestinationDatabase : public CeDatabase {
 public:
  using CeDatabase::CeDatabase;

  // Opens the store and takes its record count (0 when it cannot be opened).
  bool Open() override;
  // The store's own writing: none here.
  virtual bool Write(const DestinationRecord& record);

  int GetOpenRecordCount() const { return recordCount_; }

 protected:
  int recordCount_ = 0;
};

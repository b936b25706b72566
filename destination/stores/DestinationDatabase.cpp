/*
 * Keeps the record count that the base class's opening has already fetched into info_.
 */
#include "destination/stores/DestinationDatabase.h"

bool DestinationDatabase::Open() {
  if (!CeDatabase::Open()) {
    recordCount_ = 0;
    return false;
  }
  recordCount_ = info_.infDatabase.wNumRecords;
  return true;
}

bool DestinationDatabase::Write(const DestinationRecord&) { return false; }

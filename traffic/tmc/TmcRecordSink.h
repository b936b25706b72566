// Where a message source's reader files each complete record: the source's message book.
#pragma once

#include <memory>

class TmcMessageRecord;

class TmcRecordSink {
 public:
  virtual ~TmcRecordSink() = default;
  // Takes the record over.
  virtual void AddRecord(std::unique_ptr<TmcMessageRecord> record) = 0;
};

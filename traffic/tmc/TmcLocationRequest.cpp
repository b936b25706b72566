/*
 * Walks a cursor over a borrowed list of record pointers, changing the position and the record at
 * it together so that they agree.
 */
#include "traffic/tmc/TmcLocationRequest.h"

#include "traffic/tmc/TmcMessageRecord.h"

TmcLocationRequest::TmcLocationRequest(std::vector<TmcMessageRecord*>* list, TmcLocationClient* sender)
    : client(sender), records(list) {
  if (records != nullptr && !records->empty()) current = records->front();
}

bool TmcLocationRequest::Advance() {
  // An empty list is refused too, as 0 + 1 >= 0.
  if (records == nullptr || static_cast<std::size_t>(index) + 1 >= records->size()) return false;
  ++index;
  current = (*records)[static_cast<std::size_t>(index)];
  return true;
}

bool TmcLocationRequest::IsWaiting() {
  const TmcMessageRecord* record = CurrentRecord();
  return record != nullptr && record->withdrawn == 0;
}

// A batch of TMC records to place on the map: the sender's record list with a cursor on the record
// being worked on, the status the matcher stores for it, and whom to tell.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/QueuedRequest.h"

class RequestActivationObserver;
class RequestCancelObserver;
class TmcLocationClient;
class TmcMessageRecord;

class TmcLocationRequest : public QueuedRequest {
 public:
  // The list stays the sender's and must outlive the request.
  explicit TmcLocationRequest(std::vector<TmcMessageRecord*>* records = nullptr, TmcLocationClient* client = nullptr);
  ~TmcLocationRequest() override = default;

  // The record at the cursor; null for an empty list.
  virtual TmcMessageRecord* CurrentRecord() { return current; }
  // Moves the cursor to the next record; false (nothing changed) at the end of the list.
  bool Advance();
  // The current record is still to be located (not withdrawn).
  bool IsWaiting();

  RequestActivationObserver* activationObserver = nullptr;
  RequestCancelObserver* cancelObserver = nullptr;
  std::int32_t index = 0;
  TmcLocationClient* client = nullptr;
  std::int32_t status = 0;
  std::vector<TmcMessageRecord*>* records = nullptr;
  TmcMessageRecord* current = nullptr;
};

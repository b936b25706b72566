// The sender's side of a location request: progress per record, completion and abortion.
#pragma once

#include <cstdint>

class TmcLocationRequest;

class TmcLocationClient {
 public:
  virtual ~TmcLocationClient() = default;
  // One record was dealt with: 0 located, 1 to 5 the record failed (the sender withdraws it), 6 or
  // more the request is aborted.
  virtual void OnProgress(std::int32_t status, TmcLocationRequest* request) = 0;
  // Every record was dealt with; the sender takes the results and deletes the request.
  virtual void OnCompleted(TmcLocationRequest* request) = 0;
  // The request was aborted or dropped; the sender deletes it.
  virtual void OnAborted(TmcLocationRequest* request) = 0;
};

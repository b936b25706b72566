// The base of every request that passes through a RequestScheduler.
#pragma once

#include <cstdint>

class QueuedRequest {
 public:
  QueuedRequest() = default;
  virtual ~QueuedRequest() = default;
  QueuedRequest(const QueuedRequest&) = delete;
  QueuedRequest& operator=(const QueuedRequest&) = delete;

  std::uint8_t done = 0;     // set by the worker when the request has been worked off
  std::uint8_t aborted = 0;  // set when the request leaves the active slot for the aborted slot
};

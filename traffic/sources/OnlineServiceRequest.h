// The request side of the online traffic and routing service as a route request drives it, and the
// listener that hears how a request goes.
#pragma once

#include <cstdint>

// One report of the service. Event types: 0 stopped, 1 waiting for the answer, 3 the service
// cannot be reached, 4 the request waits for confirmation, 5 cancelled, 6, 8 and 9 failures
// without a code, 7 an error with the service's code, 11 a failure without a hint.
struct ServiceEventRecord {
  static constexpr std::int32_t kStopped = 0;
  static constexpr std::int32_t kWaiting = 1;
  static constexpr std::int32_t kUnreachable = 3;
  static constexpr std::int32_t kConfirm = 4;
  static constexpr std::int32_t kCancelled = 5;
  static constexpr std::int32_t kServiceError = 7;

  std::int32_t code = 0;  // the service's error code
  bool flag = false;
  std::int32_t type = 0;
};

class ServiceRequestListener {
 public:
  virtual ~ServiceRequestListener() = default;
  virtual void OnServiceEvent(const ServiceEventRecord& event) = 0;
  virtual void OnServiceProgress(std::int32_t percent) = 0;
};

class OnlineServiceRequest {
 public:
  virtual ~OnlineServiceRequest() = default;
  // The listener of the running request; null forgets it.
  virtual void SetRequestListener(ServiceRequestListener* listener) = 0;
  // Starts the request (argument 0).
  virtual void StartRequest(std::int32_t value) = 0;
  virtual void CancelRequest() = 0;
  virtual void PrepareRetry() = 0;
  // The two confirmation flags: the user confirms before the request is sent / the service asks
  // a second confirmation.
  virtual bool GetConfirmFirst() = 0;
  virtual bool GetConfirmService() = 0;
  // Time of the last answer in seconds since 1970; false when there was none.
  virtual bool GetLastAnswerTime(std::uint32_t& time) = 0;
};

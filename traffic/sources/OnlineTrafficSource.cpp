#include "traffic/sources/OnlineTrafficSource.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"

OnlineTrafficSource::OnlineTrafficSource(const OnlineTrafficSourceSetup& setup)
    : TrafficSource(setup.sourceId, setup.compatibleMask, setup.manager), setup_(setup) {
  if (setup_.lockFactory != nullptr) lock_.reset(setup_.lockFactory->CreateLock());
}

OnlineTrafficSource::~OnlineTrafficSource() = default;

void OnlineTrafficSource::SetRequestListener(ServiceRequestListener* listener) {
  ScopedLock hold(lock_.get());
  listener_ = listener;
}

void OnlineTrafficSource::StartRequest(std::int32_t) {
  ServiceRequestListener* listener = nullptr;
  {
    ScopedLock hold(lock_.get());
    ++requests_;
    listener = listener_;
  }
  // No connection exists: the request ends at once.
  if (listener != nullptr) {
    ServiceEventRecord event;
    event.type = ServiceEventRecord::kUnreachable;
    listener->OnServiceEvent(event);
  }
}

void OnlineTrafficSource::CancelRequest() {}

bool OnlineTrafficSource::GetLastAnswerTime(std::uint32_t& time) {
  time = 0;
  return false;
}

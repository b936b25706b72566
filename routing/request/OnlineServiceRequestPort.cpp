/*
 * Passes calls on to the online service and its reports back to the request manager. SetListener
 * registers this port at the service, so events arrive here first and are copied into the
 * manager's own event type. Without a service the calls do nothing and the questions answer false.
 */
#include "routing/request/OnlineServiceRequestPort.h"

#include "routing/request/RouteRequestManager.h"

void OnlineServiceRequestPort::SetListener(RouteRequestManager* listener) {
  // Stored before the port is registered, so that a report made right after that already finds its
  // listener.
  listener_.store(listener);
  if (service_ != nullptr) service_->SetRequestListener(listener != nullptr ? this : nullptr);
}

void OnlineServiceRequestPort::Start(std::int32_t value) {
  if (service_ != nullptr) service_->StartRequest(value);
}

void OnlineServiceRequestPort::Cancel() {
  if (service_ != nullptr) service_->CancelRequest();
}

void OnlineServiceRequestPort::PrepareRetry() {
  if (service_ != nullptr) service_->PrepareRetry();
}

bool OnlineServiceRequestPort::NeedsConfirmation() { return service_ != nullptr && service_->GetConfirmFirst(); }

bool OnlineServiceRequestPort::NeedsServiceConfirmation() {
  return service_ != nullptr && service_->GetConfirmService();
}

bool OnlineServiceRequestPort::GetLastAnswerTime(std::uint32_t& time) {
  time = 0;
  return service_ != nullptr && service_->GetLastAnswerTime(time);
}

void OnlineServiceRequestPort::OnServiceEvent(const ServiceEventRecord& event) {
  // Loaded once, so that the null check and the call below use the same pointer even when
  // SetListener changes it in between.
  RouteRequestManager* listener = listener_.load();
  if (listener == nullptr) return;
  ServiceEvent forwarded;
  forwarded.code = event.code;
  forwarded.flag = event.flag;
  forwarded.type = event.type;
  listener->OnServiceEvent(forwarded);
}

void OnlineServiceRequestPort::OnServiceProgress(std::int32_t percent) {
  RouteRequestManager* listener = listener_.load();
  if (listener != nullptr) listener->OnServiceProgress(percent);
}

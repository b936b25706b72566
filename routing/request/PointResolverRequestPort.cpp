/*
 * Starts resolutions at the engine's resolver with this port as listener and passes the report to
 * the manager that asked last. Without a resolver both start methods answer false, and the caller
 * then has to end its request itself because no report will come.
 */
#include "routing/request/PointResolverRequestPort.h"

#include "routing/request/RouteRequestManager.h"

bool PointResolverRequestPort::Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
                                       RouteRequestManager* listener) {
  if (resolver_ == nullptr) return false;
  // Set before the resolver starts, so that a report made during the call reaches the manager that
  // asked.
  listener_.store(listener);
  return resolver_->Resolve(destination, output, this);
}

bool PointResolverRequestPort::StartLinkSearch(std::int32_t linkReference, std::vector<RoutePoint*>* output,
                                               RouteRequestManager* listener) {
  if (resolver_ == nullptr) return false;
  listener_.store(listener);
  return resolver_->StartPrefixSearch(static_cast<std::uint32_t>(linkReference), output, this);
}

void PointResolverRequestPort::Cancel() {
  if (resolver_ != nullptr) resolver_->Cancel();
}

void PointResolverRequestPort::CollectCountryCodes(std::vector<std::uint16_t>& codes) {
  if (resolver_ != nullptr) resolver_->CollectCountryCodes(codes);
}

void PointResolverRequestPort::OnResolution(int event, int value) {
  RouteRequestManager* listener = listener_.load();
  if (listener != nullptr) listener->OnResolutionEvent(event, value);
}

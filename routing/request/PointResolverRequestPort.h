// The route request manager's view of the engine's route point resolver: resolutions are started
// with this port as the resolver's listener, and their one final report goes on to the request
// manager that asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "routing/request/RouteRequestPorts.h"
#include "routing/resolver/RoutePointResolver.h"

class PointResolverRequestPort : public RequestResolver, public ResolutionListener {
 public:
  explicit PointResolverRequestPort(RoutePointResolver* resolver) : resolver_(resolver) {}

  // RequestResolver.
  bool Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
               RouteRequestManager* listener) override;
  bool StartLinkSearch(std::int32_t linkReference, std::vector<RoutePoint*>* output,
                       RouteRequestManager* listener) override;
  void Cancel() override;
  void CollectCountryCodes(std::vector<std::uint16_t>& codes) override;

  // ResolutionListener.
  void OnResolution(int event, int value) override;

 private:
  RoutePointResolver* resolver_;
  std::atomic<RouteRequestManager*> listener_{nullptr};
};

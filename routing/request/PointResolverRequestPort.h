// The route request manager's view of the engine's route point resolver: resolutions are started
// with this port as the resolver's listener, and their one final report goes on to the request
// manager that asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "routing/request/RouteRequestPorts.h"
#include "routing/resolver/RoutePointResolver.h"

class MapFilesInfo;

class PointResolverRequestPort : public RequestResolver, public ResolutionListener {
 public:
  PointResolverRequestPort(RoutePointResolver* resolver, const MapFilesInfo* mapFiles)
      : resolver_(resolver), mapFiles_(mapFiles) {}

  // RequestResolver.
  bool Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
               RouteRequestManager* listener) override;
  // The prefix search of a link reference is a job of the destination search, not run yet.
  bool StartLinkSearch(std::int32_t, std::vector<RoutePoint*>*, RouteRequestManager*) override { return false; }
  void Cancel() override;
  // The country codes of the open map files, sorted and without repeats.
  void CollectCountryCodes(std::vector<std::uint16_t>& codes) override;

  // ResolutionListener.
  void OnResolution(int event, int value) override;

 private:
  RoutePointResolver* resolver_;
  const MapFilesInfo* mapFiles_;
  std::atomic<RouteRequestManager*> listener_{nullptr};
};

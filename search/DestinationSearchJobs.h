// The searches the route point resolver runs for the destination search: the link address of a
// link reference; the address, place and nearby searches are not made yet (the resolver refuses
// those requests).
#pragma once

#include "routing/resolver/ResolverSearchJob.h"

class DestinationSearchJobs : public ResolverSearchJobFactory {
 public:
  static DestinationSearchJobs& Instance();

  ResolverSearchJob* CreateAddressJob(RoutePointResolver*, const DestinationRecord&, MapDataServer*,
                                      std::vector<RoutePoint*>*) override {
    return nullptr;
  }
  ResolverSearchJob* CreatePlaceJob(RoutePointResolver*, const DestinationRecord&, MapDataServer*,
                                    std::vector<RoutePoint*>*) override {
    return nullptr;
  }
  ResolverSearchJob* CreateNearbyJob(RoutePointResolver*, const DestinationRecord&, MapDataServer*,
                                     std::vector<RoutePoint*>*, const PositionSample&) override {
    return nullptr;
  }
  // A LinkAddressJob for the link.
  ResolverSearchJob* CreatePrefixJob(RoutePointResolver* resolver, std::uint32_t linkReference, MapDataServer* server,
                                     std::vector<RoutePoint*>* output) override;
};

// The searches the route point resolver runs for the destination search: the address search (a
// postal address to ranked route points), the link address of a link reference, the place search
// (POIs by name in a place) and the nearby search (POIs around a position).
#pragma once

#include "routing/resolver/ResolverSearchJob.h"

class CityCandidateTasks;

class DestinationSearchJobs : public ResolverSearchJobFactory {
 public:
  static DestinationSearchJobs& Instance();

  // An AddressSearchJob with the resolver's name cost table.
  ResolverSearchJob* CreateAddressJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                      MapDataServer* server, std::vector<RoutePoint*>* output) override;
  // A PlaceSearchJob; its place candidates come from the name searches of SetCityTasks.
  ResolverSearchJob* CreatePlaceJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                    MapDataServer* server, std::vector<RoutePoint*>* output) override;
  // A NearbySearchJob around the sample's position.
  ResolverSearchJob* CreateNearbyJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                     MapDataServer* server, std::vector<RoutePoint*>* output,
                                     const PositionSample& around) override;
  // A LinkAddressJob for the link.
  ResolverSearchJob* CreatePrefixJob(RoutePointResolver* resolver, std::uint32_t linkReference, MapDataServer* server,
                                     std::vector<RoutePoint*>* output) override;

  // The name searches of the place candidates (not owned; null: the place search finds only places
  // given by id).
  void SetCityTasks(CityCandidateTasks* tasks) { cityTasks_ = tasks; }

 private:
  CityCandidateTasks* cityTasks_ = nullptr;
};

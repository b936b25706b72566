// The destination searches that the route point resolver runs on its worker (address, place,
// nearby and link-prefix searches), the destination input's jobs it steps when they are queued on
// it, the factory that makes the searches, and the process-wide slot through which the search
// input finds the resolver.
#pragma once

#include <cstdint>
#include <vector>

class DestinationRecord;
class MapDataServer;
class PositionSample;
class RoutePoint;
class RoutePointResolver;

// One search: stepped by the resolver until done, stopped when cancelled, then deleted by it. Its
// results are route points appended to the output array it was started with.
class ResolverSearchJob {
 public:
  virtual ~ResolverSearchJob() = default;
  virtual void Step() = 0;
  virtual bool IsDone() = 0;
  virtual void Stop() = 0;
  // Percent done; searches without a progress answer -1.
  virtual int GetProgress() { return -1; }
};

// The stepped part of the destination input, queued on the resolver while it has work. Owned by
// the input: the resolver only steps it, stops it when cancelled and drops it from its queue.
class ResolverInputJob {
 public:
  virtual ~ResolverInputJob() = default;
  virtual void Step() = 0;
  virtual bool IsDone() = 0;
  virtual void Stop() = 0;
  // Waiting for the user's next input: the resolver's worker sleeps until it is woken
  // (RoutePointResolver::Wake or QueueJob).
  virtual bool IsWaitingForInput() { return false; }
  // Called on the worker after each step of the job, once the resolver's locks are left: the job
  // tells its listeners here.
  virtual void AfterStep() {}
};

// Makes the searches; each answers null when it cannot start one. Every search reads through the
// given map-data server and keeps the resolver (for the name cost table of the address search).
class ResolverSearchJobFactory {
 public:
  virtual ~ResolverSearchJobFactory() = default;
  // POI search type 0.
  virtual ResolverSearchJob* CreateAddressJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                              MapDataServer* server, std::vector<RoutePoint*>* output) = 0;
  // POI search type 1.
  virtual ResolverSearchJob* CreatePlaceJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                            MapDataServer* server, std::vector<RoutePoint*>* output) = 0;
  // POI search types 2 and 3: around the position.
  virtual ResolverSearchJob* CreateNearbyJob(RoutePointResolver* resolver, const DestinationRecord& destination,
                                             MapDataServer* server, std::vector<RoutePoint*>* output,
                                             const PositionSample& around) = 0;
  // The map object of a link reference.
  virtual ResolverSearchJob* CreatePrefixJob(RoutePointResolver* resolver, std::uint32_t linkReference,
                                             MapDataServer* server, std::vector<RoutePoint*>* output) = 0;
};

// The search input's slot for the resolver: the resolver stores itself there at Init and clears
// it again at Shutdown.
class ResolverSlot {
 public:
  virtual ~ResolverSlot() = default;
  virtual void SetResolver(RoutePointResolver* resolver) = 0;
  virtual RoutePointResolver* GetResolver() = 0;
};

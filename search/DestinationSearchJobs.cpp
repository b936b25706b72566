/*
 * Wraps the search jobs in the one interface the resolver steps, and creates them on request. Each
 * wrapper holds its job by value and starts it in its constructor, so a created search needs only
 * Step calls until IsDone. Results go straight to the output array handed in, and Stop restarts
 * the inner job. The shared factory instance also supplies the place candidate searches that the
 * address and place searches use.
 */
#include "search/DestinationSearchJobs.h"

#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressSearchJob.h"
#include "search/IndexCandidateTasks.h"
#include "search/LinkAddressJob.h"
#include "search/NearbySearchJob.h"
#include "search/PlaceSearchJob.h"

namespace {

// A stepped job of the search as the resolver's search: step = run, done = state 12, stop =
// restart.
class LinkAddressSearch : public ResolverSearchJob {
 public:
  LinkAddressSearch(std::uint32_t link, MapDataServer* server, std::vector<RoutePoint*>* output) {
    // Started here, so the caller never sees a search that has not begun. This wrapper has no
    // progress of its own and keeps what the base class reports.
    job_.Start(link, server, output);
  }
  void Step() override { job_.Step(); }
  bool IsDone() override { return job_.IsDone(); }
  void Stop() override { job_.Restart(); }

 private:
  LinkAddressJob job_;
};

class PlaceSearch : public ResolverSearchJob {
 public:
  PlaceSearch(CityCandidateTasks* tasks, std::uint16_t* table, const DestinationRecord& destination,
              MapDataServer* server, std::vector<RoutePoint*>* output)
      : job_(tasks, table) {
    // The job was built with the candidate searches and the cost table; both are plain pointers to
    // objects owned elsewhere, so they must outlive this wrapper.
    job_.Start(destination, server, output);
  }
  void Step() override { job_.Step(); }
  bool IsDone() override { return job_.IsDone(); }
  void Stop() override { job_.Restart(); }
  int GetProgress() override { return job_.GetProgress(); }

 private:
  PlaceSearchJob job_;
};

class AddressSearch : public ResolverSearchJob {
 public:
  AddressSearch(CityCandidateTasks* tasks, std::uint16_t* table, const DestinationRecord& destination,
                MapDataServer* server, std::vector<RoutePoint*>* output)
      : job_(tasks, table) {
    job_.Start(destination, server, output);
  }
  void Step() override { job_.Step(); }
  bool IsDone() override { return job_.IsDone(); }
  void Stop() override { job_.Restart(); }
  int GetProgress() override { return job_.GetProgress(); }

 private:
  AddressSearchJob job_;
};

class NearbySearch : public ResolverSearchJob {
 public:
  NearbySearch(const DestinationRecord& destination, MapDataServer* server, std::vector<RoutePoint*>* output,
               const PositionSample& around)
      : destination_(destination) {
    // The job gets the address of the member copy, not of the caller's record, which may be gone
    // before the search ends. For that reason a started wrapper must not be copied or moved.
    job_.Start(&destination_, server, output, around);
  }
  void Step() override { job_.Step(); }
  bool IsDone() override { return job_.IsDone(); }
  void Stop() override { job_.Restart(); }
  int GetProgress() override { return job_.GetProgress(); }

 private:
  // Declared before the job so that it is built earlier and destroyed later than the job that
  // points to it.
  DestinationRecord destination_;  // the job reads its POI type ranges
  NearbySearchJob job_;
};

}  // namespace

ResolverSearchJob* DestinationSearchJobs::CreateAddressJob(RoutePointResolver* resolver,
                                                           const DestinationRecord& destination, MapDataServer* server,
                                                           std::vector<RoutePoint*>* output) {
  // The table's cells belong to the resolver, so it has to stay alive as long as the search.
  // Without a resolver the job is given a null table.
  std::uint16_t* table = resolver != nullptr ? resolver->GetNameCostTable().Cells() : nullptr;
  // The caller takes ownership of the new search.
  return new AddressSearch(cityTasks_, table, destination, server, output);
}

ResolverSearchJob* DestinationSearchJobs::CreatePlaceJob(RoutePointResolver* resolver,
                                                         const DestinationRecord& destination, MapDataServer* server,
                                                         std::vector<RoutePoint*>* output) {
  std::uint16_t* table = resolver != nullptr ? resolver->GetNameCostTable().Cells() : nullptr;
  return new PlaceSearch(cityTasks_, table, destination, server, output);
}

ResolverSearchJob* DestinationSearchJobs::CreateNearbyJob(RoutePointResolver*, const DestinationRecord& destination,
                                                          MapDataServer* server, std::vector<RoutePoint*>* output,
                                                          const PositionSample& around) {
  // Needs neither the cost table nor the candidate searches, so the resolver goes unused.
  return new NearbySearch(destination, server, output, around);
}

DestinationSearchJobs& DestinationSearchJobs::Instance() {
  // The place search finds its place candidates through the map's place-name and postcode indexes.
  static IndexCandidateTasks tasks;
  // The lambda runs once, on the first call, and connects the candidate searches before anyone can
  // see the instance. As the searches are constructed first, they are destroyed after the factory
  // that points to them.
  static DestinationSearchJobs instance = [] {
    DestinationSearchJobs jobs;
    jobs.SetCityTasks(&tasks);
    return jobs;
  }();
  return instance;
}

ResolverSearchJob* DestinationSearchJobs::CreatePrefixJob(RoutePointResolver*, std::uint32_t linkReference,
                                                          MapDataServer* server, std::vector<RoutePoint*>* output) {
  // Looks up the address by the link reference alone; no destination record takes part.
  return new LinkAddressSearch(linkReference, server, output);
}

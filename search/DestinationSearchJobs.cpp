#include "search/DestinationSearchJobs.h"

#include "search/LinkAddressJob.h"

namespace {

// A stepped job of the search as the resolver's search: step = run, done = state 12, stop =
// restart.
class LinkAddressSearch : public ResolverSearchJob {
 public:
  LinkAddressSearch(std::uint32_t link, MapDataServer* server, std::vector<RoutePoint*>* output) {
    job_.Start(link, server, output);
  }
  void Step() override { job_.Step(); }
  bool IsDone() override { return job_.IsDone(); }
  void Stop() override { job_.Restart(); }

 private:
  LinkAddressJob job_;
};

}  // namespace

DestinationSearchJobs& DestinationSearchJobs::Instance() {
  static DestinationSearchJobs instance;
  return instance;
}

ResolverSearchJob* DestinationSearchJobs::CreatePrefixJob(RoutePointResolver*, std::uint32_t linkReference,
                                                          MapDataServer* server, std::vector<RoutePoint*>* output) {
  return new LinkAddressSearch(linkReference, server, output);
}

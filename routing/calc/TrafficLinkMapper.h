// Brings traffic messages into a calculation. Before a calculation is queued, with no lock of the
// calculator held, it copies the route-relevant messages around the start out of the store (under
// the store's lock), one record per message; when the calculation reaches its traffic phase it
// keeps those whose links lie in blocks of the search seeds; after the search it writes each
// record's speed into the speed tables of the record's links (in each link's direction of travel),
// so that the route assembly computes travel times with the traffic.
#pragma once

#include <cstdint>
#include <vector>

#include "routing/calc/BlockLinkIterator.h"
#include "routing/calc/TrafficLinkRecord.h"

class MapPoint;
class RouteOptions;
class RouteTrafficAccess;
class RoutingBlockRegistry;
class SearchSeedSetup;
class TrafficMessage;
class TrafficMessageStoreBase;

class TrafficLinkMapper {
 public:
  TrafficLinkMapper() = default;
  virtual ~TrafficLinkMapper() = default;
  TrafficLinkMapper(const TrafficLinkMapper&) = delete;
  TrafficLinkMapper& operator=(const TrafficLinkMapper&) = delete;

  // The routing manager's way to the message store (not owned; set before calculations run);
  // null or without a store: no traffic.
  void SetTraffic(RouteTrafficAccess* traffic) { traffic_ = traffic; }
  RouteTrafficAccess* GetTraffic() const { return traffic_; }
  BlockLinkIterator& GetIterator() { return iterator_; }

  // The records of the route-relevant messages in the rectangle around the start (radius
  // RODynamicRoutingRadius), copied under the store's lock. Called with no lock of the calculator
  // held; reads nothing else of the mapper.
  std::vector<TrafficLinkRecord> CopyAround(const MapPoint* start, const RouteOptions* options) const;
  static std::vector<TrafficLinkRecord> CopyAround(TrafficMessageStoreBase* store, const MapPoint* start,
                                                   const RouteOptions* options);
  // Entering the traffic phase: keeps each copied record with a link in a block that the start or
  // the target seeds hold.
  void Collect(SearchSeedSetup* seeds, const std::vector<TrafficLinkRecord>& copied);
  // 0 when every record's speed is set, 3 while a block loads.
  int Step(RoutingBlockRegistry* registry);
  void Restart() { walkIndex_ = 0; }
  void Reset() { iterator_.Release(); }

  // The record for one message (areas, centre, cap); exposed for the speed limiter's tests.
  static TrafficLinkRecord MakeRecord(const TrafficMessage& message, const RouteOptions* options);

  std::vector<TrafficLinkRecord>& GetRecords() { return records_; }
  const std::vector<TrafficLinkRecord>& GetRecords() const { return records_; }
  void ClearRecords() { records_.clear(); }

 private:
  BlockLinkIterator iterator_;
  std::uint32_t walkIndex_ = 0;
  std::vector<TrafficLinkRecord> records_;
  RouteTrafficAccess* traffic_ = nullptr;
};

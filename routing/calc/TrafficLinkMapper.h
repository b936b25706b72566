// Brings traffic messages into a calculation. When the calculation reaches its traffic phase it
// collects the route-relevant messages around the start whose links lie in blocks of the search
// seeds, one record per message; after the search it writes each record's speed into the speed
// tables of the record's links (in each link's direction of travel), so that the route assembly
// computes travel times with the traffic.
#pragma once

#include <cstdint>
#include <vector>

#include "routing/calc/BlockLinkIterator.h"
#include "routing/calc/TrafficLinkRecord.h"

class MapPoint;
class RouteOptions;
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

  // The message store (read under its own lock); null: no traffic.
  void SetStore(TrafficMessageStoreBase* store) { store_ = store; }
  BlockLinkIterator& GetIterator() { return iterator_; }

  void Collect(SearchSeedSetup* seeds, const MapPoint* start, const RouteOptions* options);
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
  TrafficMessageStoreBase* store_ = nullptr;
};

// One route calculation in progress, as the route calculator's scheduler holds it, and the
// waypoint link entries a requester passes in.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/QueuedRequest.h"
#include "routing/RouteCalcRequester.h"
#include "routing/RouteOptions.h"
#include "routing/calc/TrafficLinkRecord.h"
#include "routing/search/SearchTarget.h"

class MemoryPoolAdapter;
class RouteSearch;

// A route point on the road network: a point on the link at the given percent (kind 2), the
// whole link (kind 1) or nothing (any other kind).
struct WaypointLinkEntry {
  std::uint8_t percent = 0;
  std::int32_t kind = 0;
  std::uint32_t link = 0;  // directed link id; bit 27 gives the direction
};

std::ostream& operator<<(std::ostream& os, const WaypointLinkEntry& e);

// The list of waypoint link entries a requester hands in: pointers to its entries and their count.
struct WaypointLinks {
  const WaypointLinkEntry* const* entries = nullptr;
  int count = 0;
};

class RouteCalcJob : public QueuedRequest {
 public:
  enum Kind : std::int32_t { kNewCalculation = 1, kRecalculation = 2 };

  RouteCalcJob() = default;
  // Destroys the search and frees the target list through the allocator.
  ~RouteCalcJob() override;

  std::int32_t kind = kNewCalculation;
  // A new route is planned from a point; a recalculation starts where the vehicle drives, with its
  // heading, so turning round on the start link costs.
  bool StartHasHeading() const { return kind == kRecalculation; }
  std::int32_t phase = 0;
  std::int32_t firstPhase = 1;
  std::int32_t targetCount = 0;
  std::int32_t calcType = 0;
  std::uint8_t reportProgress = 1;
  std::uint8_t startLinkKnown = 0;
  std::uint8_t retryCount = 0;
  RouteOptions options;
  RouteCalcPointSource* pointSource = nullptr;
  RouteCalcResultListener* resultListener = nullptr;
  RouteCalcProgressListener* progressListener = nullptr;
  SearchTarget* targets = nullptr;  // targetCount entries from the allocator
  RouteSearch* search = nullptr;    // owned
  RoutePointsHolder startPoints;
  MapPoint destination;
  std::uint32_t startLink = 0;  // valid while startLinkKnown is set
  MemoryPoolAdapter* allocator = nullptr;
  // The traffic messages around the start, copied before the job was queued; the traffic phase
  // keeps those in the seeds' blocks.
  std::vector<TrafficLinkRecord> traffic;
};

std::ostream& operator<<(std::ostream& os, const RouteCalcJob& job);

// What a route job tells the ones that follow it: progress of the whole job, each leg's result,
// the end of the calculation, the legs' own events, that a route is there, and legs driven to their
// end. Every call names the job first.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

class RouteJob;

class RouteJobListener {
 public:
  virtual ~RouteJobListener() = default;
  // Never called by the job; kept for listeners that share the interface with older callers.
  virtual void OnJobEvent(RouteJob* /*job*/) {}
  virtual void OnProgress(RouteJob* job, std::uint32_t overallPercent, std::uint32_t legPercent,
                          const MapPoint& legEnd) = 0;
  virtual void OnLegCalculated(RouteJob* job, const MapPoint& legEnd, int result) = 0;
  // result 0: every leg is calculated; otherwise the failing leg's result.
  virtual void OnJobFinished(RouteJob* job, int result) = 0;
  virtual void OnLegEvent(RouteJob* job, const MapPoint& legEnd, bool legGuided, std::int32_t value) = 0;
  virtual void OnLegEventPair(RouteJob* job, const MapPoint& legEnd, bool legGuided, std::int32_t a,
                              std::int32_t b) = 0;
  virtual void OnRouteAvailable(RouteJob* job) = 0;
  virtual void OnLegFinished(RouteJob* job, int legIndex, bool isLast) = 0;
};

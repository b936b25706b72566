// How the legs of a route job report to it. The real leg's own listener events are mapped onto
// these by its adapter: calculation ended -> OnLegCalculated, progress -> OnLegProgress, route
// published -> OnLegRouteReady, route complete -> OnLegRouteEnd, leg stopped -> OnLegFinished, the
// started and recalculation events -> OnLegValue / OnLegValuePair.
#pragma once

#include <cstdint>

class RouteJobLeg;

class RouteLegListener {
 public:
  virtual ~RouteLegListener() = default;
  // The leg's place in the job; -1 when the job does not know it.
  virtual int GetLegIndex(const RouteJobLeg* leg) = 0;
  virtual void OnLegProgress(RouteJobLeg* leg, std::uint32_t percent) = 0;
  virtual void OnLegCalculated(RouteJobLeg* leg, int result) = 0;
  virtual void OnLegValue(RouteJobLeg* leg, std::int32_t value) = 0;
  virtual void OnLegValuePair(RouteJobLeg* leg, std::int32_t a, std::int32_t b) = 0;
  virtual void OnLegRouteReady(RouteJobLeg* leg) = 0;
  virtual void OnLegRouteEnd(RouteJobLeg* leg) = 0;
  virtual void OnLegFinished(RouteJobLeg* leg) = 0;
};

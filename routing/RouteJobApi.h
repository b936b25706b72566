// One route job as its users see it: the legs of a route through an ordered list of route points,
// each with its calculated route. The routing manager lends a job out through RouteJobAccess; the
// route follower, the route map layer and the guidance fetch the legs' routes through it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MapPoint.h"

class Route;
class RouteHolder;

class RouteJobApi {
 public:
  virtual ~RouteJobApi() = default;

  // End of the current leg (of the first leg when there is none).
  virtual MapPoint GetCurrentLegEnd() = 0;
  virtual MapPoint GetFinalDestination() = 0;
  virtual int GetLegCount() = 0;
  // The current leg's ready route, held for the holder until ReleaseRoute; false when there is no
  // current leg or no ready route.
  virtual bool TakeCurrentRoute(Route** route, RouteHolder* holder, int flag) = 0;
  // Gives a taken route back; ignored for a route of another job.
  virtual void ReleaseRoute(Route* route, RouteHolder* holder) = 0;
  // The ready route of leg index; false when the index is not below the leg count or no route is
  // ready.
  virtual bool TakeLegRoute(int index, Route** route, RouteHolder* holder) = 0;
  // Empties the list and appends every leg's end position in order.
  virtual void GetLegEnds(std::vector<MapPoint>& ends) = 0;
  // Index of the leg that owns the route; -1 when none or when it belongs to another job.
  virtual int FindLegOfRoute(const Route* route) = 0;
  // 0 when there is none.
  virtual int GetCurrentLegIndex() = 0;
  virtual void RequestRecalculation(std::int32_t value) = 0;
  virtual bool IsLastLegReached() = 0;
  virtual bool RequestRestart() = 0;

  std::int32_t jobNumber = 0;
};

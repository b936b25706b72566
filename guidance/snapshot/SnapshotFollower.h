// The route follower as the snapshot updater uses it. Every operation takes the follower's own
// lock, and some take the followed route's lock (arrival sets the route's arrived flag under its
// exclusive lock): the updater never calls the follower while it holds a route's lock.
#pragma once

#include <cstdint>

#include "engine/MapPoint.h"

class GuidanceInfo;
class PositionSample;
class RouteSegmentNameList;
class SnapshotJobProvider;
class SnapshotRoute;

class SnapshotFollower {
 public:
  virtual ~SnapshotFollower() = default;

  // 0 when no routing manager is attached.
  virtual int GetManagerState() = 0;
  // The last leg is finished; nothing is followed while this holds.
  virtual bool IsFinished() = 0;
  // Follows the sample: 0 none, 1 on the route, 2 off the route, 3 arrived.
  virtual int Update(const PositionSample& sample) = 0;
  // The routing manager's job provider, or null.
  virtual SnapshotJobProvider* GetRouteJobInterface() = 0;
  // Refreshes, and returns, the follower's list of roads of the leg that owns the route.
  virtual void UpdateLegItem(SnapshotRoute* route) = 0;
  virtual RouteSegmentNameList* GetLegItem(SnapshotRoute* route) = 0;
  // Arrival test: true when a leg is finished; near = the vehicle is within the target's zone,
  // reached = it reached the target.
  virtual bool CheckWaypointReached(std::uint8_t* near, std::uint8_t* reached) = 0;
  // A leg was finished; last tells it was the job's last leg.
  virtual void OnLegFinished(bool last) = 0;
  // Returns and clears the flag that a route list changed.
  virtual std::uint8_t TakeNewRouteFlag() = 0;
  // Returns and clears the flag that a new route was taken after a recalculation.
  virtual std::uint8_t TakeNewRouteByte() = 0;
  // Sign text of the road after the next manoeuvre; false when none.
  virtual bool GetNextDirectionText(char* buffer, int capacity) = 0;
  // Direction from the vehicle to the route ahead relative to its heading; 367 when unknown.
  virtual std::int16_t ComputeGuidanceValues() = 0;
  virtual bool GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading) = 0;
  virtual int GetRouteState() = 0;
  // Identity of the followed route (0 none) and positions matched onto it since it was taken.
  virtual std::int32_t GetFollowedRouteId() = 0;
  virtual std::int32_t GetRouteMatchCount() = 0;
  // Metres from the vehicle to the route.
  virtual std::int32_t GetDistanceFromRoute() = 0;
  // The snapshot through which the follower posts its traffic status and clears its leg records;
  // null takes it away.
  virtual void SetGuidanceInfo(GuidanceInfo* info) = 0;
};

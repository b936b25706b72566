// The snapshot updater's view of the route follower: forwards to the follower's operations and
// reads the fields the updater copies under the follower's lock. The routes the updater hands back
// are the route views that the job provider lent.
#pragma once

#include "guidance/snapshot/RouteJobAccessProvider.h"
#include "guidance/snapshot/SnapshotFollower.h"

class Route;
class RouteFollower;

class RouteFollowerView : public SnapshotFollower {
 public:
  explicit RouteFollowerView(RouteFollower* follower);

  int GetManagerState() override;
  bool IsFinished() override;
  int Update(const PositionSample& sample) override;
  // The job provider over the follower's current job access.
  SnapshotJobProvider* GetRouteJobInterface() override;
  void UpdateLegItem(SnapshotRoute* route) override;
  RouteSegmentNameList* GetLegItem(SnapshotRoute* route) override;
  bool CheckWaypointReached(std::uint8_t* near, std::uint8_t* reached) override;
  void OnLegFinished(bool last) override;
  std::uint8_t TakeNewRouteFlag() override;
  std::uint8_t TakeNewRouteByte() override;
  bool GetNextDirectionText(char* buffer, int capacity) override;
  std::int16_t ComputeGuidanceValues() override;
  bool GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading) override;
  int GetRouteState() override;
  std::int32_t GetFollowedRouteId() override;
  std::int32_t GetRouteMatchCount() override;
  std::int32_t GetDistanceFromRoute() override;
  void SetGuidanceInfo(GuidanceInfo* info) override;

 private:
  // The route behind a view lent by the job provider; null for anything else.
  static Route* RouteOf(SnapshotRoute* route);

  RouteFollower* follower_;
  RouteJobAccessProvider provider_;
};

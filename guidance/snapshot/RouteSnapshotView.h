// The snapshot updater's view of a calculated route of route calculation. A route job lends its
// routes wrapped in this view; the view only forwards to the route and takes no lock (the updater
// holds the route's lock around its reads).
//
// Values the route object keeps under other names:
//   identity (routeId)            routeRef
//   mode value (routeValue40)     routeKind, the kind of the route job
//   index value (routeValue188)   jobNumber, the route job that owns the route
//   traffic route (routeFlag9)    a traffic message was given for the calculation (trafficMessageId),
//                                 or it was tested against the route (trafficChecked)
//   match succeeded               matched
// Whether the route is the one being followed is known to the job that lends it, not to the route.
#pragma once

#include "guidance/snapshot/SnapshotRoute.h"

class Route;

class RouteSnapshotView : public SnapshotRoute {
 public:
  // active: the route of the current leg, which the vehicle follows.
  RouteSnapshotView(Route* route, bool active) : route_(route), active_(active) {}

  Route* GetRoute() const { return route_; }

  RwLock* GetLock() override;
  SnapshotRouteValues GetValues() override;
  const RoutePosition& GetPosition() override;
  int GetRemainingDistance(const MapPoint& point) override;
  int GetLegLength() override;
  int GetRemainingTime() override;
  std::int16_t FillGuidanceState(const PositionSample& sample) override;
  int GetDistanceTo(const MapPoint& point) override;
  std::int16_t GetCurrentHeading() override;
  std::uint16_t GetCurrentWaypointValue() override;
  bool GetCurrentSegmentInfo(int* limit, int* unit) override;
  const std::vector<GuidanceTextItem>* GetCurrentNameRecord() override;
  const std::vector<GuidanceTextItem>* GetNextManoeuvreNameRecord() override;
  bool IsNextRoadPending() override;
  const std::vector<GuidanceNameItem>* GetCurrentSegmentData() override;
  const std::vector<GuidanceNameItem>* GetNextManoeuvreSegmentData() override;
  int GetNamedSegmentClass(int i) override;
  bool GetNextManoeuvreFlag() override;
  int GetNextManoeuvreDetails(int* gap, int* family, int* arms, int* exit) override;
  bool IsFollowingSegmentFlag200() override;
  int GetNextManoeuvreKind() override;
  int GetFollowingManoeuvreKind() override;
  int GetCurrentSegmentKind() override;
  int GetAfterNextManoeuvreKind() override;
  bool IsCurrentSegmentFlag20() override;
  bool IsCurrentSegmentFlag400() override;
  bool IsCurrentSegmentFlag1000() override;
  bool IsCurrentSegmentFlag80000() override;
  bool IsOnLastSegment() override;
  bool GetCurrentStreetName(char* buffer, int capacity) override;
  bool GetNextStreetName(char* buffer, int capacity) override;
  bool GetNextExtraText(char* buffer, int capacity, std::int32_t* value) override;
  bool GetManoeuvreSide(std::uint8_t* side, std::uint8_t* side2) override;

 private:
  Route* route_;
  bool active_;
};

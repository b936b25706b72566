// The guidance snapshot's record of one leg of the route job: its remaining distance and time, its
// target and the route follower's list of roads for it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/MapPoint.h"

// The route follower's list of the roads of one leg (the screens' route list); owned by the
// follower.
class RouteSegmentNameList;

class GuidanceLegItem {
 public:
  GuidanceLegItem() = default;
  virtual ~GuidanceLegItem() = default;

  std::uint8_t valid = 0;
  std::uint8_t reached = 0;        // current leg: waypointReached; other legs: a byte of their route
  std::int32_t distance = -1;      // remaining metres of the leg, -1 without a route
  std::int32_t time = -1;          // remaining minutes of the leg
  std::uint8_t routeByte = 0;
  std::int32_t segmentCount = 0;
  std::uint8_t passed = 0;         // the leg is finished
  std::uint8_t hasRoute = 0;
  std::int32_t revision = -1;      // -1 without a route
  std::uint8_t changed = 0;        // folded into the change set's legsChanged at the end of an update
  MapPoint target;                 // the leg's end point
  RouteSegmentNameList* record = nullptr;  // the follower's list of the leg; not owned, null once passed
};

std::ostream& operator<<(std::ostream& os, const GuidanceLegItem& item);

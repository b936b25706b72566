// The three interfaces that whoever asks for a route calculation hands in with the request (a
// route leg; the route calculation service forwards the calculator's calls through the same
// interfaces), and the start-point record that crosses them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/MapPoint.h"

class RouteTraceRegistry;

// The start of a route: id -1 while nobody filled it, the start position or positions and a
// trailing value.
struct RoutePointsHolder {
  std::int32_t id = -1;
  std::vector<MapPoint> positions;
  std::int32_t trailing = 0;
};

std::ostream& operator<<(std::ostream& os, const RoutePointsHolder& holder);

// Receives the result. Status 0: success, and route is the new route, whose ownership passes to
// the listener; any other status is a failure code of the calculator and route is null.
class RouteCalcResultListener {
 public:
  virtual ~RouteCalcResultListener() = default;
  virtual void OnRouteCalculated(int status, RouteTraceRegistry* route) = 0;
};

// Receives the progress, 0 to 100 percent.
class RouteCalcProgressListener {
 public:
  virtual ~RouteCalcProgressListener() = default;
  virtual void OnProgress(int percent) = 0;
};

// Supplies the start while the calculation runs.
class RouteCalcPointSource {
 public:
  virtual ~RouteCalcPointSource() = default;
  // Fills the holder with the current start position or positions; true when it did.
  virtual bool GetStartPoints(RoutePointsHolder* holder) = 0;
  // Stores the directed link id on which the route has to start; false while it is not known.
  virtual bool GetStartLink(std::uint32_t* link) = 0;
  // Where the start lies on the start link, in percent of the link in its direction of travel;
  // -1 when that is not known (the start then counts as lying in the link's middle).
  virtual int GetStartPercent() { return -1; }
};

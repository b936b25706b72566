// What the engine tests ask of a route request: destinations at map points of the drawn test maps,
// the request manager's status record as the screens read it, and waiting for the engine's
// threads.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <thread>

#include "engine/GeoMath.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "guidance/GuidanceInfo.h"
#include "routing/DestinationRecord.h"
#include "routing/request/RouteRequestManager.h"

// Latitude and longitude that convert back to the map point.
inline double LatitudeOf(int y) {
  const double my = y + (y >= 0 ? 0.5 : -0.5);
  return (2.0 * std::atan(std::exp(my / geo::kEarthRadius)) - geo::kQuarterPi * 2.0) / (geo::kHalfDegToRad * 2.0);
}

inline double LongitudeOf(int x) {
  const double mx = x + (x >= 0 ? 0.5 : -0.5);
  return mx / (geo::kEarthRadius * geo::kDegToRad);
}

inline DestinationRecord DestinationAt(int x, int y) {
  DestinationRecord destination;
  destination.longitude = LongitudeOf(x);
  destination.latitude = LatitudeOf(y);
  destination.geocodeType = 0;
  return destination;
}

// Polls until the condition holds or the time has passed.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 20000) {
  for (int waited = 0; waited < milliseconds; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// What the screens read of the request manager's status record.
struct StatusView {
  std::int32_t state = 0;
  std::int32_t code = 0;
  std::int32_t resultCode = 0;
};

inline std::ostream& operator<<(std::ostream& os, const StatusView& s) {
  return os << "status{state " << s.state << " step " << s.code << " result " << s.resultCode << "}";
}

// The status record of the engine's request manager, read under the snapshot's lock.
inline StatusView StatusOf(NavEngine* engine) {
  GuidanceInfo* info = engine->GetGuidanceInfo();
  ScopedLock hold(info->lock);
  const RouteRequestStatus* status = info->GetRouteRequestStatus(engine->GetRouteRequestManager()->GetId());
  return {status->state, status->code, status->resultCode};
}

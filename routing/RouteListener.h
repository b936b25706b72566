// The interface that a route leg hands to every route it creates. The route itself only asks it
// for segment names; the route follower makes the other calls, with the route's lock released.
#pragma once

#include <cstdint>

class Route;

// Told the outcome of a recalculation that a follower asked for: 1 a new route is ready, 0 the
// recalculation failed.
class RerouteResultListener {
 public:
  virtual ~RerouteResultListener() = default;
  virtual void OnRerouteResult(int result) = 0;
};

class RouteListener {
 public:
  // RequestRecalculation answers.
  static constexpr int kAccepted = 0;
  static constexpr int kAlreadyRecalculating = 1;
  static constexpr int kNotPossible = 2;
  static constexpr int kLegFinished = 3;

  virtual ~RouteListener() = default;
  virtual int RequestRecalculation(Route* route, RerouteResultListener* requester) = 0;
  // Fills the segment's name data and sets its bit 0x8000 when the names are available; the caller
  // tests the bit again.
  virtual void LoadSegmentNames(Route* route, int segmentIndex, std::uint32_t linkId) = 0;
  virtual void OnLegFinished(Route* route) = 0;
  virtual void ContinueAhead(Route* route) = 0;
  virtual void OnManoeuvrePassed(Route* route) = 0;
  virtual void OnPositionAdvanced(Route* route) = 0;
};

// What the route request manager needs of its neighbours: the route point resolver, the routing
// manager with its route job, and the online routing service. Each is a narrow interface so that
// the engine wires the real components and tests wire small doubles.
#pragma once

#include <cstdint>
#include <vector>

class DestinationRecord;
class LockFactory;
class RouteOptions;
class RoutePoint;
class RouteRequestManager;

// The process-wide factory of the screens' destination search inputs, as the request manager hands
// it out: the inputs take their locks from the lock factory stored in it.
class SearchInputAccess {
 public:
  virtual ~SearchInputAccess() = default;
  virtual void SetLockFactory(LockFactory* factory) = 0;
};

// The resolver matches destinations onto the road network; its reports come back through
// RouteRequestManager::OnResolutionEvent.
class RequestResolver {
 public:
  virtual ~RequestResolver() = default;
  // Starts resolving the destination into output; false when it cannot start.
  virtual bool Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
                       RouteRequestManager* listener) = 0;
  // Starts the prefix search of a link reference; false when it cannot start.
  virtual bool StartLinkSearch(std::int32_t linkReference, std::vector<RoutePoint*>* output,
                               RouteRequestManager* listener) = 0;
  // Cancels the running work; no report follows.
  virtual void Cancel() = 0;
  // Adds the country codes of every map file.
  virtual void CollectCountryCodes(std::vector<std::uint16_t>& codes) = 0;
};

// The routing manager and its current route job; the job's reports come back through
// RouteRequestManager::OnRouteProgress, OnRouteJobFinished and OnLegFinished with the job number.
class RequestRoutingManager {
 public:
  // Open state of the map files.
  enum MapFileState : int { kMapsOpen = 0, kMapsNotOpened = 1, kMapsUnsupportedVersion = 2 };

  virtual ~RequestRoutingManager() = default;
  // Starts a route job from start (null: the vehicle position) through the points, which the job
  // takes over. False when no job could be started.
  virtual bool StartRouteJob(const RoutePoint* start, std::vector<RoutePoint*>& points, const RouteOptions& options,
                             std::int32_t kind, RouteRequestManager* listener) = 0;
  // Removes the listener (and the manager's own) from the current job, then stops it.
  virtual void StopCurrentJob(RouteRequestManager* listener) = 0;
  // Cancels the current job.
  virtual void CancelCurrentJob() = 0;
  // Switches guidance on for the job of that number when it was started without guidance.
  virtual void EnableGuidance(std::int32_t jobNumber) = 0;
  // Removes the listener from the job of that number.
  virtual void RemoveJobListener(std::int32_t jobNumber, RouteRequestManager* listener) = 0;
  // Has the current job recalculate; false when there is no current job.
  virtual bool RecalculateCurrentJob() = 0;
  // Reworks the current leg with value at the next position.
  virtual void ReworkCurrentLeg(std::int32_t value) = 0;
  // Hands the options to every leg of the current job.
  virtual void UpdateOptions(const RouteOptions& options) = 0;
  virtual MapFileState GetMapFileState() = 0;
};

// One report of the online routing service.
struct ServiceEvent {
  std::int32_t code = 0;
  bool flag = false;
  std::int32_t type = 0;
};

// The request side of the online routing and traffic service.
class OnlineRouteService {
 public:
  virtual ~OnlineRouteService() = default;
  // Null forgets the listener.
  virtual void SetListener(RouteRequestManager* listener) = 0;
  virtual void Start(std::int32_t value) = 0;
  virtual void Cancel() = 0;
  virtual void PrepareRetry() = 0;
  // The request must be confirmed before it is sent / the service's second confirmation.
  virtual bool NeedsConfirmation() = 0;
  virtual bool NeedsServiceConfirmation() = 0;
  // Time of the service's last answer in seconds since 1970; false when there is none.
  virtual bool GetLastAnswerTime(std::uint32_t& time) = 0;
};

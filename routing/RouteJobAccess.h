// The routing manager's shared access to its current route job, and the listeners it tells when a
// route becomes available or ends. A job lent by GetCurrentJob or GetJob stays valid until
// ReleaseJob.
#pragma once

#include <cstdint>

class RouteJobApi;

class RouteJobAccessListener {
 public:
  virtual ~RouteJobAccessListener() = default;
  virtual void OnRouteAvailable(std::int32_t jobNumber, int flag) = 0;
  virtual void OnRouteEnded(std::int32_t jobNumber, int flag) = 0;
};

class RouteJobAccess {
 public:
  virtual ~RouteJobAccess() = default;
  // Lends the current job; false when none is active.
  virtual bool GetCurrentJob(RouteJobApi** job) = 0;
  // Lends the job of that number; false when it is not the active one.
  virtual bool GetJob(std::int32_t jobNumber, RouteJobApi** job) = 0;
  // Gives a lent job back and clears the caller's pointer.
  virtual void ReleaseJob(RouteJobApi** job) = 0;
  // False for null; a listener present already is not added twice.
  virtual bool AddAccessListener(RouteJobAccessListener* listener) = 0;
  virtual void RemoveAccessListener(RouteJobAccessListener* listener) = 0;
  virtual bool RestartRoute() = 0;
};

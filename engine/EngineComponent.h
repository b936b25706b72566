// The interface of the engine's two long-lived components (routing manager and position handler),
// through which creation wires them and tear-down shuts them down.
#pragma once

class PositionSample;
class RouteFollower;
class RouteJobAccess;

class EngineComponent {
 public:
  enum Kind : int { kPositionHandler = 1, kRoutingManager = 2 };

  virtual ~EngineComponent() = default;
  virtual int GetState() = 0;
  virtual void Shutdown() = 0;
  virtual bool GetPositionSample(PositionSample& sample) = 0;
  // Switches the component's map query providers on / off.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  // Stops the current work.
  virtual void Stop() = 0;
  virtual int GetKind() = 0;
  // The route job access; null where the component has none.
  virtual RouteJobAccess* GetJobAccess() = 0;
  virtual bool IsActive() = 0;
  virtual RouteFollower* GetRouteFollower() = 0;
  virtual void SetRouteFollower(RouteFollower* follower) = 0;
};

// An empty interface that the application's notifier lists implement; the engine never calls it.
class NavCoreInterface {
 public:
  virtual ~NavCoreInterface() = default;
};

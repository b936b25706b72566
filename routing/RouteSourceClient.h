// A map layer that draws from the routing manager's route jobs: the route follower hands it the
// manager's job access when it attaches to a manager, and null when it lets go.
#pragma once

class RouteJobAccess;

class RouteSourceClient {
 public:
  virtual ~RouteSourceClient() = default;
  virtual void ReleaseClient(RouteJobAccess* source) = 0;
};

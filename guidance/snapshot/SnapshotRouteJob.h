// The route job as the snapshot updater reads it: its legs, their targets and routes. Routes are
// lent to a route user and must be handed back to the job that lent them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MapPoint.h"

class SnapshotRoute;

// A borrower of routes. Sync waits for the borrower's work in progress to end.
class SnapshotRouteUser {
 public:
  virtual ~SnapshotRouteUser() = default;
  virtual void Sync() = 0;
};

class SnapshotRouteJob {
 public:
  virtual ~SnapshotRouteJob() = default;
  // Changes with every new job.
  virtual std::int32_t GetJobId() = 0;
  // Target point of the current leg.
  virtual MapPoint GetCurrentTarget() = 0;
  virtual int GetLegCount() = 0;
  virtual int GetCurrentLegIndex() = 0;
  // One target point per leg.
  virtual void GetLegTargets(std::vector<MapPoint>* targets) = 0;
  // Lends the route of the current leg, or of leg i; null when the leg has none.
  virtual SnapshotRoute* LendCurrentRoute(SnapshotRouteUser* user) = 0;
  virtual SnapshotRoute* LendLegRoute(int leg, SnapshotRouteUser* user) = 0;
  virtual void TakeBackRoute(SnapshotRoute* route, SnapshotRouteUser* user) = 0;
  // Gives the job itself back to its owner ahead of its routes, so that the borrower can call
  // components that take the job's lock under their own. Routes lent stay lent (a route about to
  // be deleted waits for the borrower's Sync) and go back through the owner when taken back; the
  // job's other getters are not called afterwards.
  virtual void LetGo() = 0;
};

// The routing manager's side: hands out its current job and takes it back.
class SnapshotJobProvider {
 public:
  virtual ~SnapshotJobProvider() = default;
  // Null when there is no job.
  virtual SnapshotRouteJob* TakeCurrentJob() = 0;
  virtual void ReleaseJob(SnapshotRouteJob* job) = 0;
};

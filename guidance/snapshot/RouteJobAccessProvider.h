// The snapshot updater's view of the routing manager's job access: hands out the current route job
// as a SnapshotRouteJob, whose routes are lent as RouteSnapshotViews. Every job and route taken
// here goes back to where it came from when the updater gives it back.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "guidance/snapshot/RouteSnapshotView.h"
#include "guidance/snapshot/SnapshotRouteJob.h"
#include "routing/leg/LegRouteList.h"

class RouteJobAccess;
class RouteJobApi;

class RouteJobAccessProvider : public SnapshotJobProvider {
 public:
  explicit RouteJobAccessProvider(RouteJobAccess* access) : access_(access) {}
  ~RouteJobAccessProvider() override;
  RouteJobAccessProvider(const RouteJobAccessProvider&) = delete;
  RouteJobAccessProvider& operator=(const RouteJobAccessProvider&) = delete;

  RouteJobAccess* GetAccess() const { return access_; }
  void SetAccess(RouteJobAccess* access) { access_ = access; }

  SnapshotRouteJob* TakeCurrentJob() override;
  void ReleaseJob(SnapshotRouteJob* job) override;

 private:
  class JobView;
  // The borrower holds a route only during its update. A route about to be deleted waits for
  // that update to end; the other events need nothing. The holder belongs to the provider, not
  // to a lent job: a leg tells its holders after leaving its lock, and by then the updater may
  // have given the job back and deleted its view.
  class Holder : public RouteHolder {
   public:
    void OnRouteRemoved(Route*) override {
      SnapshotRouteUser* u = user.load();
      if (u != nullptr) u->Sync();
    }
    void OnRouteSuperseded(Route*) override {}
    void OnRouteComplete(Route*) override {}
    void OnRouteDeleted(Route*) override {}
    std::atomic<SnapshotRouteUser*> user{nullptr};
  };

  RouteJobAccess* access_;
  Holder holder_;
};

// One lent route job.
class RouteJobAccessProvider::JobView : public SnapshotRouteJob {
 public:
  JobView(RouteJobAccess* access, RouteJobApi* job, Holder* holder);
  ~JobView() override;

  std::int32_t GetJobId() override;
  MapPoint GetCurrentTarget() override;
  int GetLegCount() override;
  int GetCurrentLegIndex() override;
  void GetLegTargets(std::vector<MapPoint>* targets) override;
  SnapshotRoute* LendCurrentRoute(SnapshotRouteUser* user) override;
  SnapshotRoute* LendLegRoute(int leg, SnapshotRouteUser* user) override;
  void TakeBackRoute(SnapshotRoute* route, SnapshotRouteUser* user) override;
  void LetGo() override;

 private:
  SnapshotRoute* Lend(Route* route, bool active);
  // Gives one route back: to the held job, or once let go to the job of the same number if it is
  // still the owner's (a job replaced meanwhile deletes its routes itself).
  void GiveBack(Route* route);

  RouteJobAccess* access_;
  RouteJobApi* job_;
  std::int32_t jobNumber_;
  bool held_ = true;
  Holder* holder_;
  std::vector<std::unique_ptr<RouteSnapshotView>> lent_;
};

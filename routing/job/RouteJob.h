// One route through an ordered list of route points: a leg per pair of consecutive points,
// calculated one after another, with the progress of the whole job as one percentage. The legs'
// routes go to the guidance controller one at a time while the vehicle drives them.
//
// The routing manager calls the job under its job lock, and the legs serialise their own
// callbacks; the listener list has a small lock of its own (when given one), because the legs'
// callbacks copy it on the calculation's threads while the manager changes it.
//
// A cancelled job is retired before it is deleted: its legs' work is cancelled and its listeners
// forgotten, and a leg's call that was already on its way when the job was cancelled finds the job
// (and its legs) still there and is ignored. The manager deletes a retired job only later.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PositionSample.h"
#include "routing/RouteJobApi.h"
#include "routing/job/RouteJobLeg.h"
#include "routing/job/RouteLegListener.h"

class GuidanceController;
class Lockable;
class RouteJobListener;
class RouteOptions;
class RoutePoint;

// The job's owner as the legs need it: the link under the vehicle.
class RouteJobOwner {
 public:
  virtual ~RouteJobOwner() = default;
  virtual bool GetCurrentLink(std::int32_t* link) = 0;
};

class RouteJob : public RouteJobApi, public RouteLegListener {
 public:
  // The result of a leg that cannot start its calculation (its services are missing): the job
  // ends with it instead of waiting for a calculation that never comes. It is a failure, not 1:
  // listeners read 1 as a cancelled calculation and keep waiting (a route request would stay
  // unfinished for ever).
  static constexpr int kLegNotStarted = 3;

  // start: may be null (the job then starts at the first position). The legs are made by the
  // factory (not owned) at construction; number is the job's number, which the legs' routes carry.
  RouteJob(const RoutePoint* start, const std::vector<const RoutePoint*>& points, const RouteOptions& options,
           std::int32_t kind, RouteJobLegFactory* legs, std::int32_t number = 0);
  ~RouteJob() override;
  RouteJob(const RouteJob&) = delete;
  RouteJob& operator=(const RouteJob&) = delete;

  // ---- RouteJobApi
  MapPoint GetCurrentLegEnd() override;
  MapPoint GetFinalDestination() override;
  int GetLegCount() override { return legCount_; }
  bool TakeCurrentRoute(Route** route, RouteHolder* holder, int flag) override;
  void ReleaseRoute(Route* route, RouteHolder* holder) override;
  bool TakeLegRoute(int index, Route** route, RouteHolder* holder) override;
  void GetLegEnds(std::vector<MapPoint>& ends) override;
  int FindLegOfRoute(const Route* route) override;
  int GetCurrentLegIndex() override;
  void RequestRecalculation(std::int32_t value) override;
  bool IsLastLegReached() override { return lastLegReached_; }
  bool RequestRestart() override;

  // ---- used by the routing manager
  void SetOwner(RouteJobOwner* owner) { owner_ = owner; }
  void SetGuidanceController(GuidanceController* controller) { controller_ = controller; }
  // The lock of the listener list (owned from now on; null: unlocked).
  void SetListenerLock(Lockable* lock);
  // False for null or a listener already present.
  bool AddListener(RouteJobListener* listener);
  void RemoveListener(RouteJobListener* listener);
  void SetLastPosition(const PositionSample& sample) { lastPosition_ = sample; }
  const PositionSample& GetLastPosition() const { return lastPosition_; }
  // Ignored once started.
  void SetStart(const MapPoint& position, std::int32_t link);
  // False when already started or without a start.
  bool Start(bool withGuidance);
  void ReworkCurrentLeg(std::int32_t value);
  void OnPosition();
  void SetOptions(const RouteOptions& options);
  bool GetCurrentLink(std::int32_t* link);
  void EnableGuidance();
  // Drops every leg.
  void Reset();
  // Cancels the legs' work and forgets the listeners; later calls of the legs are ignored. The
  // legs stay until the job is deleted.
  void Retire();
  bool IsRetired() const { return retired_; }

  bool HasStart() const { return hasStart_; }
  bool IsStarted() const { return started_; }
  bool IsWithGuidance() const { return withGuidance_; }
  bool IsRecalculating() const { return recalculating_; }
  bool IsRestarting() const { return restarting_; }
  int GetRestartLegCount() const { return restartLegCount_; }
  RouteJobLeg* GetLeg(int index) const;

  // ---- RouteLegListener
  int GetLegIndex(const RouteJobLeg* leg) override;
  void OnLegProgress(RouteJobLeg* leg, std::uint32_t percent) override;
  void OnLegCalculated(RouteJobLeg* leg, int result) override;
  void OnLegValue(RouteJobLeg* leg, std::int32_t value) override;
  void OnLegValuePair(RouteJobLeg* leg, std::int32_t a, std::int32_t b) override;
  void OnLegRouteReady(RouteJobLeg* leg) override;
  void OnLegRouteEnd(RouteJobLeg* leg) override;
  void OnLegFinished(RouteJobLeg* leg) override;

 private:
  void BuildLegs(const RoutePoint* start, const std::vector<const RoutePoint*>& points, const RouteOptions& options,
                 std::int32_t kind);
  // Starts a leg's calculation; a leg that refuses is reported as calculated with kLegNotStarted.
  void StartLeg(RouteJobLeg* leg, bool attachGuidance);
  // Legs counted by the progress: the restart count while restarting, else all; never 0.
  std::uint32_t ProgressLegCount() const;
  std::vector<RouteJobListener*> CopyListeners() const;

  RouteJobLegFactory* factory_;
  RouteJobOwner* owner_ = nullptr;
  GuidanceController* controller_ = nullptr;
  // The flags are read and written by the position thread, the legs' calculation threads and the
  // manager's callers; each is atomic on its own.
  std::atomic<bool> hasStart_{false};
  std::atomic<RouteJobLeg*> currentLeg_{nullptr};
  std::atomic<bool> withGuidance_{false};
  std::atomic<bool> started_{false};
  int legCount_ = 0;
  std::atomic<bool> routeAnnounced_{false};
  std::atomic<bool> lastLegReached_{false};
  std::atomic<bool> recalculationRequested_{false};
  std::atomic<bool> recalculationValue_{false};
  std::atomic<bool> recalculating_{false};
  std::atomic<bool> restartRequested_{false};
  std::atomic<bool> restarting_{false};
  std::atomic<int> restartLegCount_{-1};
  PositionSample lastPosition_;
  // The sample (its sequence number) of the last OnPosition: the listeners run again for one fix
  // on the follower's wakes.
  std::uint32_t steppedSample_ = 0;
  std::vector<std::unique_ptr<RouteJobLeg>> legs_;
  std::vector<RouteJobListener*> listeners_;
  std::unique_ptr<Lockable> listenerLock_;
  std::atomic<bool> retired_{false};
};

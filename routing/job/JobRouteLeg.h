// A real route leg as the route job drives it: the RouteLeg, calculated through the route
// calculation service, with its events turned into the job's leg events:
//   calculation ended -> leg calculated          progress -> leg progress
//   route published   -> leg route ready         route complete -> leg route end
//   leg stopped       -> leg finished
//   calculation started -> leg value 0; recalculation started -> leg value (its kind);
//   recalculation ended -> leg value pair (kind, code).
// The leg's owner is the routing manager (the job's services); the route numbers of the leg's
// routes are its job's number.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "routing/job/LegCalculationAdapter.h"
#include "routing/job/RouteJobLeg.h"
#include "routing/leg/RouteLeg.h"

class RouteCalculationService;

class JobRouteLeg : public RouteJobLeg, public LegListener, public LegOwner {
 public:
  // host: what the leg needs of the routing manager (its job number is answered here).
  JobRouteLeg(const RouteJobLegSetup& setup, RouteLegListener* listener, LegOwner* host,
              RouteCalculationService* service);
  ~JobRouteLeg() override;
  JobRouteLeg(const JobRouteLeg&) = delete;
  JobRouteLeg& operator=(const JobRouteLeg&) = delete;

  RouteLeg* GetLeg() const { return leg_.get(); }
  LegCalculationAdapter& GetCalculation() { return calculation_; }

  // ---- RouteJobLeg
  MapPoint GetEndPosition() const override { return end_; }
  void SetStart(const MapPoint& position, std::int32_t link) override;
  void SetStartLink(std::int32_t link) override;
  // A calculation starts anew: the start is no longer flagged as changed.
  bool StartCalculation(bool startRequested, bool attachGuidance, GuidanceController* controller) override;
  bool IsGuidanceAttached() const override;
  void AttachGuidance(GuidanceController* controller) override;
  void DetachGuidance() override;
  void Reset() override;
  bool GetEndLink(std::int32_t* link) override;
  bool HasResult() const override;
  bool IsStartChanged() const override { return startChanged_; }
  void SetStartChanged(bool changed) override { startChanged_ = changed; }
  // The leg's step, once per position.
  void OnPosition(const PositionSample& sample) override;
  void RequestRecalculation(std::int32_t value) override;
  void SetOptions(const RouteOptions& options) override;
  bool TakeRoute(Route** route, RouteHolder* holder, int flag) override;
  void ReleaseRoute(Route* route, RouteHolder* holder) override;
  bool IsKnownRoute(const Route* route) override;

  // ---- LegListener
  void OnCalculationStarted(RouteLeg* leg) override;
  void OnProgress(RouteLeg* leg, int percent) override;
  void OnCalculationEnded(RouteLeg* leg, int code) override;
  void OnRecalculationStarted(RouteLeg* leg, int kind) override;
  void OnRecalculationEnded(RouteLeg* leg, int kind, int code) override;
  void OnRoutePublished(RouteLeg* leg) override;
  void OnRouteComplete(RouteLeg* leg) override;
  void OnLegStopped(RouteLeg* leg) override;

  // ---- LegOwner (the routing manager's, with the job's number)
  LockFactory* GetLockFactory() override;
  bool GetLatestSample(PositionSample* sample) override;
  bool GetVehicleLink(std::uint32_t* link) override;
  LegMapAccess* GetMapAccess(RouteLeg* leg) override;
  void ReleaseMapAccess(RouteLeg* leg, LegMapAccess* access) override;
  std::int32_t GetOwnerValue() override { return jobNumber_; }

 private:
  RouteLegListener* listener_;
  LegOwner* host_;
  MapPoint end_;
  std::int32_t jobNumber_;
  std::atomic<bool> startChanged_{false};
  // Outlives the leg, which cancels its requests through it when it goes.
  LegCalculationAdapter calculation_;
  std::unique_ptr<RouteLeg> leg_;
};

// Makes the real legs of the routing manager's jobs.
class RouteLegFactory : public RouteJobLegFactory {
 public:
  RouteLegFactory(LegOwner* host, RouteCalculationService* service) : host_(host), service_(service) {}
  std::unique_ptr<RouteJobLeg> CreateLeg(const RouteJobLegSetup& setup, RouteLegListener* listener) override;

 private:
  LegOwner* host_;
  RouteCalculationService* service_;
};

// The request queue in front of the route calculator: route legs ask for a new calculation or a
// recalculation; requests wait in four priority slots (0 first, then 1, 2, 3; first in, first out
// within a slot) and are fed to the calculator one at a time from the service's own worker. The
// running request's requester hears the calculator's progress and result and answers its
// start-point questions through the service.
//
// Every request ends with exactly one result for its listener (unless cancelled silently): the
// route, a failure status of the calculator, 1 when cancelled, 2 when the calculator refused it.
// Listeners are called with no lock of the service held; IsDelivering tells when none is.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/WorkerFactory.h"
#include "routing/RouteCalcRequester.h"
#include "routing/calc/RouteCalculationSlot.h"

class LockFactory;
class Lockable;
class RouteCalculator;

class RouteCalculationService : public RouteCalcResultListener,
                                public RouteCalcProgressListener,
                                public RouteCalcPointSource,
                                public WorkerTask {
 public:
  static constexpr int kSlots = 4;

  RouteCalculationService() = default;
  ~RouteCalculationService() override;
  RouteCalculationService(const RouteCalculationService&) = delete;
  RouteCalculationService& operator=(const RouteCalculationService&) = delete;

  // Set by the owner before Init.
  void SetCalculator(RouteCalculator* calculator) { calculator_ = calculator; }
  void SetLockFactory(LockFactory* factory) { lockFactory_ = factory; }
  void SetWorker(WorkerHandle* worker) { worker_ = worker; }

  void Init();
  // Queued requests are dropped without their listeners being told; a running one is aborted.
  void Shutdown();

  bool RequestRoute(int priority, const MapPoint& from, const MapPoint& to, int calcType, const WaypointLinks& links,
                    const RouteOptions* options, RouteCalcPointSource* pointSource, RouteCalcProgressListener* progress,
                    RouteCalcResultListener* result, int* idOut);
  bool RequestRecalculation(int priority, const MapPoint& from, const MapPoint& to, int calcType, const WaypointLinks& links,
                            const RouteOptions* options, RouteCalcPointSource* pointSource,
                            RouteCalcProgressListener* progress, RouteCalcResultListener* result, int* idOut);
  bool Cancel(int id, bool silent);
  void DiscardRoute(RouteTraceRegistry* route);
  std::int32_t GetLastNaviMode() const;

  bool Step() override;
  void OnProgress(int percent) override;
  void OnRouteCalculated(int status, RouteTraceRegistry* route) override;
  bool GetStartPoints(RoutePointsHolder* holder) override;
  bool GetStartLink(std::uint32_t* link) override;
  int GetStartPercent() override;

  // A progress or a result is being handed to a requester's listener, or a request (with the
  // requester's options and waypoint links) to the calculator. A requester whose request was
  // cancelled silently before a moment at which this was false is not reached by the service any
  // more and may be deleted.
  bool IsDelivering() const;
  bool IsBusy() const { return busy_ != 0; }
  int QueuedCount() const;

 private:
  bool Queue(int priority, std::uint8_t recalculation, const MapPoint& from, const MapPoint& to, int calcType,
             const WaypointLinks& links, const RouteOptions* options, RouteCalcPointSource* pointSource,
             RouteCalcProgressListener* progress, RouteCalcResultListener* result, int* idOut);
  RouteCalcRequest* TakeRequest();
  // Under lock_: takes the next request and marks it running (null when none may start); the
  // caller hands it to the calculator with lock_ left.
  RouteCalcRequest* ProcessNext();
  bool RunRequest(RouteCalcRequest* request);
  void Wake();

  std::int32_t counter_ = 1;
  std::uint8_t busy_ = 0;
  std::uint8_t cancelRequested_ = 0;
  // Cancels on their way to the calculator with the lock left; no request starts meanwhile, so
  // the abort cannot reach a calculation started after the cancel.
  int abortsInFlight_ = 0;
  // Listener calls and hand-overs of a request made with the lock left (see IsDelivering).
  int deliveries_ = 0;
  RouteCalculator* calculator_ = nullptr;
  RouteCalcRequest* running_ = nullptr;
  std::vector<std::unique_ptr<RouteCalculationSlot>> slots_;
  LockFactory* lockFactory_ = nullptr;
  Lockable* lock_ = nullptr;
  WorkerHandle* worker_ = nullptr;
  std::atomic<std::uint8_t> shuttingDown_{0};  // read by the calculator's and the callers' threads
};

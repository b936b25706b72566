// One leg of a route job: the way from one route point to the next. The leg asks the route
// calculation service for its route, keeps the calculation's result (the route trace), follows the
// vehicle and recalculates: with type 2 when asked (a follower that left the route, a traffic
// message), with type 3 when the route cannot be continued from the vehicle's link, and with type 4
// after the departure check. Its route versions live in a LegRouteList.
//
// States (sub-states): 0 idle; 1 calculating (1 block search out, 2 calculation out); 2 calculated
// (3: after a requested recalculation, the old route may not be kept); 3 route (0 watching,
// 4 waiting for manoeuvres, 5 manoeuvres arrived, 6 next chunk, 7 waiting for shapes, 8 position
// changed on a complete route); 4 stopped, reset by the next step.
//
// Threads and locks. The route job's worker steps the leg; calculation results, progress and
// map-data answers arrive on the services' threads; the follower calls the route-listener
// operations on the position dispatcher's thread while it holds its own lock (after the guidance
// snapshot's). Every entry point takes the leg lock. Calls out of the leg to its listeners, to the
// holders of its routes and to a follower's rebuild callback are collected under the lock and made
// after it is released: the dispatcher's order is guidance, follower, leg, and a leg calling back
// under its lock would close the cycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/NavJob.h"
#include "engine/PositionSample.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "routing/RouteCalcRequester.h"
#include "routing/RouteListener.h"
#include "routing/RouteOptions.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/leg/LegMapAccess.h"
#include "routing/leg/LegRouteList.h"
#include "routing/leg/SegmentNameRequests.h"

class GuidanceController;
class LockFactory;
class Lockable;
class RouteLeg;
class RouteSegment;
class Manoeuvre;

// What the leg reports to its route job.
class LegListener {
 public:
  // OnCalculationEnded codes of the leg's own.
  static constexpr int kRefused = 1;
  static constexpr int kNoMapData = 6;

  virtual ~LegListener() = default;
  virtual void OnCalculationStarted(RouteLeg* leg) = 0;
  virtual void OnProgress(RouteLeg* leg, int percent) = 0;
  virtual void OnCalculationEnded(RouteLeg* leg, int code) = 0;
  virtual void OnRecalculationStarted(RouteLeg* leg, int kind) = 0;
  virtual void OnRecalculationEnded(RouteLeg* leg, int kind, int code) = 0;
  virtual void OnRoutePublished(RouteLeg* leg) = 0;
  virtual void OnRouteComplete(RouteLeg* leg) = 0;
  virtual void OnLegStopped(RouteLeg* leg) = 0;
};

// One calculation request of a leg.
struct LegCalculationRequest {
  int priority = 0;
  MapPoint from;
  MapPoint to;
  int calcType = 4;
  std::int32_t value = 0;
  const std::vector<TraceRoutePoint>* vias = nullptr;
  const RouteOptions* options = nullptr;
  RouteCalcPointSource* startSource = nullptr;
  RouteCalcProgressListener* progress = nullptr;
  RouteCalcResultListener* result = nullptr;
};

// The route calculation service as the leg uses it. The result comes back through the request's
// result listener: status 0 with the route trace (then the leg's until it hands it back through
// DiscardRoute), or a failure status.
class LegCalculationService {
 public:
  virtual ~LegCalculationService() = default;
  virtual bool RequestRoute(const LegCalculationRequest& request, int* id) = 0;
  virtual bool RequestRecalculation(const LegCalculationRequest& request, int* id) = 0;
  // Removes a queued request (telling its requester unless silent) or aborts the running one.
  virtual bool Cancel(int id, bool silent) = 0;
  virtual void DiscardRoute(RouteTraceRegistry* route) = 0;
  // Copied into every route the leg makes.
  virtual std::int32_t GetServiceValue() = 0;
};

// What the leg needs of its route job.
class LegOwner {
 public:
  virtual ~LegOwner() = default;
  virtual LockFactory* GetLockFactory() = 0;
  // The latest position sample; false when there is none.
  virtual bool GetLatestSample(PositionSample* sample) = 0;
  // The link under the vehicle as the job knows it; false when unknown.
  virtual bool GetVehicleLink(std::uint32_t* link) = 0;
  // The leg's map access, made on first use; null when it cannot be made.
  virtual LegMapAccess* GetMapAccess(RouteLeg* leg) = 0;
  virtual void ReleaseMapAccess(RouteLeg* leg, LegMapAccess* access) = 0;
  virtual std::int32_t GetOwnerValue() = 0;
};

class RouteLeg : public NavJobCallback,
                 public RouteCalcResultListener,
                 public ManoeuvreWaiter,
                 public RouteCalcProgressListener,
                 public RouteListener,
                 public RouteCalcPointSource {
 public:
  enum State : int { kIdle = 0, kCalculating = 1, kCalculated = 2, kRoute = 3, kStopped = 4 };
  // Recalculation kinds.
  static constexpr int kRequested = 1;
  static constexpr int kInternal = 2;
  // Calculation types.
  static constexpr int kFirstCalculation = 4;
  static constexpr int kRequestedType = 2;
  static constexpr int kCannotContinueType = 3;
  static constexpr int kDepartureType = 4;
  // Map request tags.
  static constexpr std::uintptr_t kTagBlockSearch = 1;
  static constexpr std::uintptr_t kTagPosition = 2;
  static constexpr std::uintptr_t kTagShape = 3;
  static constexpr std::uintptr_t kTagLinkInfo = 4;
  static constexpr std::uintptr_t kTagName = 5;
  // After the hand-over to guidance a chunk of building holds at most this many trace entries.
  static constexpr int kChunkEntries = 45;
  // Priorities at the service: the driver waits for a guided calculation and for every
  // recalculation; a route planned without guidance may wait behind them.
  static constexpr int kGuidedPriority = 0;
  static constexpr int kPlanningPriority = 2;

  // The first leg starts at the vehicle; later legs at the previous leg's destination.
  RouteLeg(LegOwner* owner, const MapPoint& destination, const std::vector<TraceRoutePoint>& vias,
           const RouteOptions& options, std::int32_t value);
  RouteLeg(LegOwner* owner, const MapPoint& start, std::uint32_t startLink, const MapPoint& destination,
           const std::vector<TraceRoutePoint>& vias, const RouteOptions& options, std::int32_t value);
  ~RouteLeg() override;
  RouteLeg(const RouteLeg&) = delete;
  RouteLeg& operator=(const RouteLeg&) = delete;

  void SetCalculationService(LegCalculationService* service) { service_ = service; }
  void SetDestinationLink(std::uint32_t link) { destinationLink_ = link; }

  // False without a service or map access, or with attach and no controller.
  bool StartCalculation(bool startRequested, bool attach, GuidanceController* controller);
  bool Step();
  // A recalculation of kind 1 (type 2) from the vehicle, with a value for the next route.
  void RequestRecalculation(std::int32_t routeValue);
  void AttachGuidance(GuidanceController* controller);
  void DetachGuidance();
  Route* AcquireRoute(RouteHolder* holder, bool anyReady);
  void ReleaseRoute(Route** route, RouteHolder* holder);
  bool IsKnownRoute(const Route* route);
  bool HasResult();
  bool GetEndLink(std::uint32_t* link);
  void RequestStart();
  // The route job moves the start of a leg that starts at the vehicle (before its first
  // calculation) or at the previous leg's route end, and hands new options to every leg.
  void SetStart(const MapPoint& start, std::uint32_t startLink);
  void SetStartLink(std::uint32_t startLink);
  void SetOptions(const RouteOptions& options);
  // A copy of the options the leg's next calculation is asked with.
  RouteOptions GetOptions();
  bool IsGuidanceAttached();
  void AddListener(LegListener* listener);
  void Reset();

  int GetState();
  int GetSubState();
  bool IsRecalculating();
  // The route being built or followed; null when none.
  Route* GetRoute();
  bool IsComplete();
  bool IsHandedOver();

  // NavJobCallback: a map request ended.
  void OnDataReady(std::uintptr_t id, std::uintptr_t tag, std::uintptr_t value) override;
  // RouteCalcResultListener.
  void OnRouteCalculated(int status, RouteTraceRegistry* record) override;
  // ManoeuvreWaiter.
  void OnManoeuvresAvailable() override;
  // RouteCalcProgressListener.
  void OnProgress(int percent) override;
  // RouteListener: RequestRecalculation is the follower's rebuild request.
  int RequestRecalculation(Route* route, RerouteResultListener* requester) override;
  void LoadSegmentNames(Route* route, int segmentIndex, std::uint32_t linkId) override;
  void OnLegFinished(Route* route) override;
  void ContinueAhead(Route* route) override;
  void OnManoeuvrePassed(Route* route) override;
  void OnPositionAdvanced(Route* route) override;
  // RouteCalcPointSource.
  bool GetStartPoints(RoutePointsHolder* holder) override;
  bool GetStartLink(std::uint32_t* link) override;
  // Where the start lies on the start link (in its direction of travel); -1 unknown, and so while
  // the leg starts from the vehicle.
  int GetStartPercent() override;
  void SetStartPercent(int percent) { startPercent_ = percent; }

 private:
  // Calls out of the leg, collected under its lock.
  struct Outbox;

  void Init();
  void ResetLocked(Outbox& out);
  void StartRouteCalculation(bool found, Outbox& out);
  bool Recalculate(const MapPoint& from, int calcType, Outbox& out);
  void CheckDeparture(Outbox& out);
  // The route of the current calculation (RouteLegBuild.cpp). False when building must be tried
  // again by the next step.
  bool BuildRoute(bool mayKeep, Outbox& out);
  // The link under the vehicle: false while it is being looked up (or cannot be).
  bool LocateVehicleLink(std::uint32_t* link, Outbox& out);
  // Whether the current route starts on the link towards the leg's destination.
  bool KeepsRoute(std::uint32_t link);
  const TraceLinkEntry* FindEntryWithValue(std::uint32_t link);
  void CancelMapRequests();
  Route* CreateRoute();
  // One chunk of building: a new route from the first entry, or the route continued (from the
  // given entry, else from where it ends).
  bool BuildMore(const TraceLinkEntry* first, bool continuing, Outbox& out);
  // Appends the segments of one trace entry from a section on; true when a shape is awaited.
  bool AddEntrySegments(const TraceLinkEntry* entry, int fromSection, Outbox& out);
  // Appends one segment and asks for its shape; true when the shape is awaited.
  bool AddSegment(const TraceLinkEntry* entry, int section, int sectionCount, int* count, Outbox& out);
  void SetSegmentValues(RouteSegment* segment, const TraceLinkEntry* entry);
  // A shape arrived for segment index: stored, bounds grown, U-turns flagged, link info asked for.
  void ApplyShape(int index, const MapPointList* points, std::uint32_t sectionCount, Outbox& out);
  void ExtendBounds(const MapPointList& points);
  void LinkSpanSections(int index);
  void RequestLinkInfo(int index);
  void ApplyLinkInfo(const RouteLinkInfo& info);
  void OnSegmentShape(std::uintptr_t key, Outbox& out);
  void OnLinkInfo(std::uintptr_t key);
  void CloseSection();
  void StartSection(const TraceLinkEntry* entry);
  void HandOver(Outbox& out);
  // Applies what the controller has found so far and leaves the route to be made ready by a step
  // during a later position sample, once the controller's queue has manoeuvres.
  void AwaitManoeuvres(Outbox& out);
  // Whether the latest position sample is still the one during which the route was handed over.
  bool SameSampleAsHandOver();
  void FinishBuild(Outbox& out);
  void CompleteRoute(Outbox& out);
  void Publish(Outbox& out);
  void SetReady();
  // Writes the queued manoeuvres into the segments; false when it must wait for more. With
  // allowRebuild, a fresh route whose first turn the driver is about to miss continues along the
  // link the driver is expected to take.
  bool ApplyManoeuvres(bool allowRebuild, Outbox& out);
  bool WriteManoeuvres(bool allowRebuild, Outbox& out);
  // The trace entry to continue from instead of the route's next segment; null when none.
  const TraceLinkEntry* PredictedEntry(const Manoeuvre& m, int index);
  MapPoint VehiclePosition();
  // Names (RouteLegNames.cpp): writes the answers that arrived into the current route.
  void ApplyFinishedNames();
  // Asks for the names of the roads that the manoeuvres ahead lead onto, as soon as they are in
  // the route, and writes those the map has at hand at once.
  void LoadManoeuvreNames();
  void RequestManoeuvreNames(int index);
  void ApplySegmentName(const SegmentNameRequests::Answer& answer);
  void MergeRoadNumbers(int n);
  MapPoint StartingPoint();
  LegCalculationRequest MakeRequest(const MapPoint& from, int calcType);
  void Deliver(Outbox& out);
  void PassManoeuvre(Route* route, Outbox& out);

  // A shape or link-information request out at the map; the key is its value there.
  struct ShapeRequest {
    int id = -1;
    int failed = 0;
    MapPointList* points = nullptr;
    std::uint32_t sectionCount = 0;
    int segmentIndex = 0;
  };
  struct InfoRequest {
    int id = -1;
    int failed = 0;
    RouteLinkInfo info;
  };

  int recalculating_ = 0;
  LegOwner* owner_;
  MapPoint start_;
  MapPoint destination_;
  std::int32_t value_ = 0;
  std::vector<TraceRoutePoint> vias_;
  // Atomic: the calculation service asks for the start (GetStartLink, GetStartPoints) while it
  // holds its own lock, and the leg calls the service under the leg lock, so those two never
  // take the leg lock.
  std::atomic<std::uint8_t> guidanceAttached_{0};
  int state_ = kIdle;
  int subState_ = 0;
  // The position sample (its sequence number) during which the route was last handed to guidance:
  // the route is made ready during a later sample only (see AwaitManoeuvres). 0: none known.
  std::uint32_t handOverSample_ = 0;
  std::uint8_t published_ = 0;
  int recalculationKind_ = 0;
  std::int32_t routeValue_ = 0;
  int requestId_ = -1;
  int progress_ = -1;
  std::uint8_t complete_ = 0;
  std::uint8_t startRequested_ = 0;
  std::uint32_t startLink_ = 0;
  int startPercent_ = -1;
  RerouteResultListener* rebuildCallback_ = nullptr;
  // Block search of the start.
  int searchId_ = -1;
  int searchFailed_ = 0;
  std::uint8_t searchFound_ = 0;
  std::uint8_t searchPending_ = 0;
  // Link under the vehicle.
  int positionId_ = -1;
  int positionFailed_ = 0;
  std::uint32_t positionLink_ = 0xFFFFFFFFu;
  std::uint8_t positionPending_ = 0;
  std::uint8_t positionKnown_ = 0;
  std::vector<LegListener*> listeners_;
  LegCalculationService* service_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<Lockable> recordLock_;
  Route* route_ = nullptr;
  GuidanceController* controller_ = nullptr;
  std::unique_ptr<Lockable> listLock_;
  LegRouteList routes_;
  std::unique_ptr<Lockable> lock_;
  LegMapAccess* map_ = nullptr;
  RouteTraceRegistry* record_ = nullptr;
  std::uint32_t destinationLink_ = 0;
  RouteOptions options_;
  // Building.
  int pendingShapes_ = 0;
  int pendingInfos_ = 0;
  int routeId_ = 0;
  std::uint8_t handedOver_ = 0;
  int threshold_ = 0;      // time sum after which a new route goes to guidance
  std::int64_t timeSum_ = 0;
  int section_ = -1;       // the route section being filled
  std::uintptr_t requestSerial_ = 0;
  std::map<std::uintptr_t, std::unique_ptr<ShapeRequest>> shapes_;
  std::map<std::uintptr_t, std::unique_ptr<InfoRequest>> infos_;
  std::unique_ptr<Lockable> nameLock_;
  SegmentNameRequests names_;
};

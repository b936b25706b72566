// Follows the vehicle along the active route: takes the active route from the routing manager's
// current job, places every position sample on it, advances the progress to the next manoeuvre,
// decides with a hysteresis whether the vehicle is on the route, asks the route's leg for a new
// calculation when it is not, declares the arrival, tests traffic messages against the route and
// keeps the lists of roads of the legs (the route lists).
//
// Locks: the guidance snapshot's lock before the follower's lock before the route's lock, held
// exclusively while the follower writes the vehicle's place on the route (the route layer and the
// guidance read it meanwhile) and shared to read. The route's lock is released around every call
// into the route's leg. Calls into the traffic
// watcher, the traffic store and the position dispatcher are collected while the follower's lock
// is held and made after it is released.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IdList.h"
#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/PositionSample.h"
#include "routing/leg/LegRouteList.h"
#include "routing/RouteJobAccess.h"
#include "routing/RouteListener.h"
#include "routing/follow/RouteSegmentName.h"

class ComponentRegistry;
class EngineComponent;
class GuidanceInfo;
class LockFactory;
class Lockable;
class MapFileList;
class MapQueryProvider;
class PositionDispatcher;
class Route;
class RouteJobApi;
class TrafficMessage;
class TrafficRouteWatcherApi;

class RouteFollower : public RouteJobAccessListener, public RerouteResultListener {
 public:
  // followState values.
  static constexpr std::int32_t kStateNone = 0;
  static constexpr std::int32_t kStateOnRoute = 1;
  static constexpr std::int32_t kStateOffRoute = 2;      // or waiting for the next route
  static constexpr std::int32_t kStateNotFollowing = 3;  // arrived, stopped or route deleted
  // The registry id of the route map layer.
  static constexpr std::uint32_t kRouteLayerId = 7;
  // Moving this far (metres, in x or in y) from where the route was taken makes a reroute worth it.
  static constexpr int kRerouteMoveMetres = 15;

  RouteFollower();
  ~RouteFollower() override;
  RouteFollower(const RouteFollower&) = delete;
  RouteFollower& operator=(const RouteFollower&) = delete;

  // Wiring by the engine.
  void SetRegistry(ComponentRegistry* r) { registry = r; }
  void SetDispatcher(PositionDispatcher* d) { dispatcher = d; }
  void SetGuidanceInfo(GuidanceInfo* g) { guidanceInfo = g; }
  void SetTrafficWatcher(TrafficRouteWatcherApi* w) { trafficWatcher = w; }
  // The host's map file list, whose Sleep lets long walks over a route yield the processor.
  void SetMapFileList(MapFileList* files) { mapFiles = files; }
  // Makes the locks; switches the route layer on and lists its id.
  void Init(LockFactory* factory);
  void Shutdown();
  void AttachRoutingManager(EngineComponent* manager);
  RouteJobAccess* GetRouteJobInterface() const { return routeJob; }
  // Takes and releases the lock: everything that held it before has finished.
  void Sync();
  void SetGuidanceActive(bool on);

  // Per sample, from the guidance updater. Returns followState.
  std::int32_t Update(const PositionSample& sample);
  // routeState of the active route; 0 without one.
  std::int32_t GetRouteState();
  // The routing manager's state; 0 without a manager.
  int GetManagerState();
  // The 40 m arrival test; near tells that the vehicle is on the last stretch, which also ends the
  // following (reached).
  bool CheckWaypointReached(bool* near, bool* reached);
  // Direction from the vehicle to the route ahead, relative to its heading: 0 when stopped or
  // without a heading, 367 without a route.
  std::int16_t GetBearingToRouteAhead();
  bool GetNextDirectionText(char* buffer, int capacity);
  // Returns and clears routeListChanged.
  std::uint8_t TakeNewRouteFlag();
  // The guidance finished a leg. Returns last.
  bool OnLegFinished(bool last);
  bool GetMatchedPosition(MapPoint* point, std::uint8_t* headingValid, std::int16_t* heading);
  bool GetTargetPoint(MapPoint* point);
  // For the traffic watcher: whether the message is newly found on the route ahead.
  bool CheckTrafficOnRoute(TrafficMessage* message, int mode);
  // Block ids of the links along the active route from the vehicle on, consecutive repeats dropped.
  bool CollectPathAhead(IdList* blocks);
  // The stretch of the active route ahead of the vehicle up to limit metres: the link ids of its
  // segments (consecutive repeats dropped), the matched point, the end point and the metres
  // covered. False without an active route or without geometry at the current segment.
  bool CollectSegmentAhead(int limit, IdList* links, MapPoint* start, MapPoint* end, int* metres);

  // Route lists.
  void UpdateLegItem(Route* route);
  RouteSegmentNameList* GetLegItem(Route* route);
  // Drops every list, after taking them out of the guidance snapshot.
  void ClearGuidanceLists();

  // Route events of the leg (through the holder interface).
  void OnRouteDeleted(Route* route);
  void OnRouteReset();
  void OnRouteUpdated(Route* route);
  RouteHolder* GetRouteHolder() { return &events_; }

  // RouteJobAccessListener.
  void OnRouteAvailable(std::int32_t jobNumber, int flag) override;
  void OnRouteEnded(std::int32_t jobNumber, int flag) override;
  // RerouteResultListener.
  void OnRerouteResult(int result) override;

  // ---- State (read by the guidance and by tests under the follower's lock) ----
  std::uint8_t routeListChanged = 0;
  PositionSample lastSample;
  std::uint8_t fetchRoute = 1;
  std::int32_t distanceFromRoute = 0;
  MapPoint matchedPoint;
  std::int16_t offRouteCount = 4;
  std::int16_t headingFailCount = 3;
  std::uint8_t headingTolerated = 0;
  std::int32_t onRouteStreak = 0;
  std::int32_t requiredStreak = 5;
  std::uint8_t onRoute = 0;
  std::uint8_t distanceOk = 0;
  std::uint8_t headingOk = 0;
  std::int32_t graceCount = 0;
  std::uint8_t stopped = 0;
  std::uint8_t routeListComplete = 0;
  std::uint8_t arrivedHold = 0;
  std::int32_t routeRefSeen = -1;
  std::uint8_t guidanceActive = 0;
  std::int32_t acceptedCount = 0;
  std::uint8_t awaitingRoute = 0;
  std::uint8_t rerouteTaken = 0;
  std::uint8_t rerouteAccepted = 0;
  std::uint8_t rerouteBlocked = 0;
  std::int32_t followState = kStateNone;
  std::uint8_t clearTrafficTags = 0;
  std::int32_t legCounter = 0;
  EngineComponent* routingManager = nullptr;
  std::unique_ptr<RouteSegmentNameList> activeRouteList;
  PositionSample routeStartSample;
  Route* activeRoute = nullptr;
  PositionDispatcher* dispatcher = nullptr;
  IntRect routeRect;
  std::unique_ptr<Lockable> spareLock;
  MapQueryProvider* routeComponent = nullptr;
  ComponentRegistry* registry = nullptr;
  GuidanceInfo* guidanceInfo = nullptr;
  TrafficRouteWatcherApi* trafficWatcher = nullptr;
  RouteJobAccess* routeJob = nullptr;
  std::unique_ptr<Lockable> lock;
  std::vector<std::unique_ptr<RouteListLegItem>> legItems;
  std::uint8_t clearGuidance = 0;
  MapFileList* mapFiles = nullptr;

 private:
  // The follower's side of the route holder protocol.
  class RouteEvents : public RouteHolder {
   public:
    explicit RouteEvents(RouteFollower* owner) : owner_(owner) {}
    void OnRouteRemoved(Route* route) override { owner_->OnRouteDeleted(route); }
    void OnRouteSuperseded(Route*) override { owner_->OnRouteReset(); }
    void OnRouteComplete(Route* route) override { owner_->OnRouteUpdated(route); }
    void OnRouteDeleted(Route*) override {}

   private:
    RouteFollower* owner_;
  };

  // Calls collected under the follower's lock, made after it is released.
  struct Pending {
    bool clearAllMarks = false;
    std::vector<std::int32_t> clearMarks;
    bool evaluateAll = false;
    bool checkMessage = false;
    std::int32_t messageId = 0;
    bool passedTraffic = false;  // messages that start behind this segment lose their marks
    std::int32_t passedSegment = 0;
    bool wake = false;
  };

  // A route the follower let go of, given back to its job once the follower's lock is left (the
  // job's lock comes before the follower's: legs call the follower while the job is held).
  struct RouteToGiveBack {
    RouteJobAccess* access = nullptr;
    std::int32_t jobNumber = 0;
    Route* route = nullptr;
  };

  // job: the current route job when the update may take its route, held by the caller.
  std::int32_t UpdateLocked(const PositionSample& sample, RouteJobApi* job, Pending& pending);
  bool EvaluateRouteMatch(Pending& pending);
  bool ShouldRequestReroute();
  void RequestReroute(Pending& pending);
  // Follows the current route of the job (held by the caller since before the follower's lock;
  // null when there is none).
  bool FetchActiveRoute(RouteJobApi* job, Pending& pending);
  // Forgets the active route; it goes back to its job at the next GiveBackRoutes. A route its leg
  // removed is not given back (giveBack false).
  void ReleaseRoute(bool giveBack = true);
  void ReleaseRouteLater(Route* route);
  void ForgetRouteToGiveBack(Route* route);
  // Gives back every route let go of; called with the follower's lock left.
  void GiveBackRoutes();
  // The index of the leg owning the route in the current job; asked with the follower's lock left.
  int LegOfRoute(Route* route);
  // An unchecked traffic message the route was calculated for is checked once it is complete.
  void NoteUncheckedTraffic(Pending& pending);
  void ResetMatchState();
  void AssumeOnRoute();
  // OnRouteAvailable and OnRouteEnded share everything but the state they end in.
  void RestartFollowing(std::int32_t state, std::uint8_t stop);
  void RunPending(Pending& pending);
  void CheckTrafficForMessage(std::int32_t id, int mode);

  // Route lists (RouteLists.cpp).
  static int FindLegIndex(RouteJobAccess* access, Route* route);
  bool BuildRouteList(bool incremental, Route* route, std::int32_t* lastIndex, RouteSegmentNameList* list,
                      std::uint8_t* done, int from);
  void RebuildActiveRouteList(Route* route);
  // Asks for the names of every segment from i on that lacks them, yielding every 1000 segments.
  void RequestMissingNames(Route* route, int from);
  // Takes the lists out of the follower (under its lock) and out of the snapshot (under its lock),
  // then deletes them.
  void DropGuidanceLists();

  RouteEvents events_{this};
  std::vector<RouteToGiveBack> giveBack_;  // under the lock
};

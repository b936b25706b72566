// The engine object through which the screens ask for a route and follow its progress: it has the
// destinations resolved onto the road network, starts the route job, drives requests to the online
// routing service and reports every step into its status record of the guidance snapshot. It keeps
// the destination and options of the last successful route in the engine's settings storage.
//
// Every operation runs under the snapshot's lock; the lock is released (and the update closed)
// before the routing manager or the online service is called, so their callbacks can take it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "routing/DestinationList.h"
#include "routing/PoiTypeRangeList.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestPorts.h"

class EngineStorage;
class GuidanceInfo;
class Lockable;
class LockFactory;
class RoutePoint;
class RouteRequestStatus;

// Eight capability flags the screens read from a route job.
struct RouteJobState {
  bool flags[8] = {false, false, false, false, true, true, false, true};
};

// The common part of every object in the engine's route-job map.
class RouteJobBase {
 public:
  virtual ~RouteJobBase() = default;
  // The key of the job in the engine's route-job map.
  virtual std::int32_t GetId() const = 0;
  void SetCollect(bool value) { collect = value; }
  bool GetCollect() const { return collect; }
  bool IsCollected(bool flag) const { return flag ? collect : true; }
  bool WantsOnlineService() const { return true; }
  // A message for the user about the job (shown on the CSM screen), or null when there is none;
  // the route jobs of this engine have none.
  virtual const char* GetMessageText() { return nullptr; }
  // The user confirmed the message.
  virtual void AcknowledgeMessage() {}
  // The on-board map the user chose for this job (its identification text); kept for the engine.
  virtual void SetMapReference(const char* reference) { mapReference = reference ? reference : ""; }
  const std::string& GetMapReference() const { return mapReference; }

  bool stopped = true;
  RequestRoutingManager* routingManager = nullptr;
  OnlineRouteService* onlineService = nullptr;
  bool collect = true;
  Lockable* sharedLock = nullptr;
  GuidanceInfo* guidance = nullptr;
  std::string mapReference;
};

class RouteRequestManager : public RouteJobBase {
 public:
  // Status states and steps.
  enum State : std::int32_t { kIdle = 0, kRunning = 1, kFound = 2, kCandidates = 3, kRefused = 4, kFailed = 5, kReady = 6 };
  enum Step : std::int32_t {
    kNoStep = 0, kConfirm = 1, kServiceStarted = 2, kServiceWait = 3, kResolving = 4, kCalculating = 5,
    kHandedOver = 6, kServiceFinished = 7
  };
  // Request types of the status record.
  enum RequestType : std::int32_t { kSingleDestination = 1, kServiceRequest = 2, kDestinationList = 3 };
  // Result codes.
  static constexpr std::int32_t kNoDestinationFound = 191;
  static constexpr std::int32_t kRouteFailed = 211;
  static constexpr std::int32_t kServiceStopped = 801;
  static constexpr std::int32_t kUnsupportedMaps = 900;
  static constexpr std::int32_t kMapsNotOpened = 901;
  static constexpr std::int32_t kServiceFailure = 1;

  RouteRequestManager();
  ~RouteRequestManager() override;
  RouteRequestManager(const RouteRequestManager&) = delete;
  RouteRequestManager& operator=(const RouteRequestManager&) = delete;

  // Wiring by the engine creation.
  void Wire(GuidanceInfo* guidanceInfo, RequestRoutingManager* manager, RequestResolver* pointResolver,
            EngineStorage* store, LockFactory* locks, Lockable* engineLock);
  void SetOnlineService(OnlineRouteService* service) { onlineService = service; }
  // Kinds 1 to 4 give ids 4 to 7 and true; any other value gives kind 0, id 3 and false.
  bool SetKind(std::int32_t value);
  std::int32_t GetKind() const { return kind; }
  // Every request of this engine is a primary one and takes a destination handed over by another
  // program; the destination input keeps separate paths for requests that answer false.
  bool IsPrimary() const { return true; }
  bool AcceptsExternalDestination() const { return true; }
  // Bits 24 to 31 of a POI type id name the request that serves the type: true when both ids of
  // the range name this request.
  bool AcceptsPoiTypeRange(const PoiTypeRange& range) const {
    return ((range.UpperCode() >> 24) & 0xFF) == static_cast<std::uint32_t>(id) &&
           ((range.LowerCode() >> 24) & 0xFF) == static_cast<std::uint32_t>(id);
  }

  void Stop();
  void ClearRoute();
  std::int32_t GetId() const override { return id; }
  bool StartLinkResolution(std::int32_t linkReference);
  bool SetDestination(const DestinationRecord& destination);
  void ContinueRequest();
  bool RestoreServiceRequest(DestinationRecord& destination, std::uint32_t& age);
  void LoadPersisted();
  void RetryServiceRequest();
  void OnEvent(std::int32_t type, std::int32_t value);
  void ClearPersisted();
  bool StartServiceRequest(const RouteOptions& routeOptions, std::int32_t requestType, std::uint32_t currentTime);
  bool StartWithDestinations(const DestinationList& list, const RouteOptions& routeOptions, bool listHasStart);
  void GetCapabilities(RouteJobState& out) const;
  void CollectCountryCodes(std::vector<std::uint16_t>& codes);
  const RouteOptions& GetOptions() const { return options; }
  void UpdateTrafficOptions(const RouteOptions& routeOptions);
  // The options of the next calculation, traffic use and its update interval among them; the
  // routing service learns them at once.
  void SetRouteOptions(const RouteOptions& routeOptions);
  // The process-wide search input factory after storing this manager's lock factory in it; null
  // when the engine gave none.
  SearchInputAccess* GetSearchInputFactory();
  void OnRoutingStatus();

  // Resolver reports: 1 finished (value: progress), 5 progress, anything else failure.
  void OnResolutionEvent(std::int32_t type, std::int32_t value);
  // Online service reports.
  void OnServiceEvent(const ServiceEvent& event);
  void OnServiceProgress(std::int32_t percent);
  // Route job reports.
  void OnRouteProgress(std::int32_t jobNumber, std::int32_t percent);
  void OnRouteJobFinished(std::int32_t jobNumber, std::int32_t result);
  void OnLegFinished(std::int32_t jobNumber, std::int32_t leg, bool isLast);

  // Result code and hint for an online service error code.
  static void TranslateServiceCode(std::int32_t serviceCode, std::int32_t& resultCode, bool& hint);

  std::int32_t kind = 0;
  std::int32_t id = 3;
  bool jobStarted = false;
  bool noStartPoint = false;
  std::int32_t resolveIndex = 0;
  RequestResolver* resolver = nullptr;
  RouteOptions options;
  std::vector<RoutePoint*> resolverOutput;  // owned
  EngineStorage* settingsStore = nullptr;
  LockFactory* lockFactory = nullptr;
  SearchInputAccess* searchInputs = nullptr;  // not owned
  RoutePoint* startPoint = nullptr;         // owned
  std::vector<RoutePoint*> routePoints;     // owned
  DestinationList destinations;

 private:
  class Guard;
  RouteRequestStatus* Status();
  bool IsActive() const;
  // The request waits for its route job's end.
  bool IsCalculating();
  bool OtherActive() const;
  void SetActive(bool active);
  void StopResolution();
  void ClearOnRouteFlags();
  void Fail(RouteRequestStatus& status, std::int32_t code);
  void ServiceStopped();
  std::int32_t OverallProgress(std::int32_t value) const;
  // Resolves destination index into the resolver output; on refusal reports (1, progress of 100).
  void ResolveNext(Guard& guard);
  bool RefuseServiceRequest(std::int32_t requestType);
  static void DeletePoints(std::vector<RoutePoint*>& points);

  // Counts the route calculations asked for (a list started, a recalculation) and the stops, so
  // that a call made with the lock released can tell whether its request is still the current one.
  std::uint32_t requestNumber_ = 0;
};

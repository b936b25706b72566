/*
 * Takes a route request from its destinations to a route that is handed to guidance, and shows its
 * state in this manager's status record of the guidance snapshot. Destinations are resolved one
 * after the other, each report arriving in OnResolutionEvent; the route job starts once the last
 * one is resolved and ContinueRequest has confirmed. Requests to the online service use the same
 * record and advance through OnServiceEvent. The snapshot's activeRequest names the manager that
 * holds the current request, stopped marks this manager's request as ended, and requestNumber_
 * tells a waiting method that its request was replaced.
 */
#include "routing/request/RouteRequestManager.h"

#include "engine/EngineStorage.h"
#include "engine/Lockable.h"
#include "engine/RoutePoint.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

constexpr const char* kRequestTimeName = "DestRequestTime";
constexpr const char* kServiceIdName = "DestServiceID";
// Written when the stored request is cleared and read as the default when nothing is stored. It
// equals no id that SetKind gives out, as those run from 3 to 7.
constexpr std::uint32_t kNoService = 255;

// One translation: the code the service reports, the result code put into the status, and whether
// the status hint is set with it.
struct ServiceCode {
  std::int32_t service;
  std::int32_t result;
  bool hint;
};

// TranslateServiceCode takes the first entry that matches. Code 160, for example, becomes result
// 113 without the hint, while a code that is not listed, such as 170, becomes kServiceFailure with
// the hint.
constexpr ServiceCode kServiceCodes[] = {
    {100, 100, true},   {110, 101, true},   {120, 102, true},   {130, 110, true},   {140, 111, true},
    {150, 112, true},   {160, 113, false},  {200, 130, false},  {210, 131, true},   {220, 132, false},
    {300, 150, true},   {310, 151, false},  {320, 152, false},  {330, 153, false},  {350, 154, false},
    {351, 155, false},  {400, 170, true},   {410, 171, false},  {500, 190, false},  {510, 191, false},
    {530, 192, false},  {540, 193, false},  {600, 210, false},  {610, 211, false},  {620, 212, false},
    {630, 213, false},  {640, 214, false},  {1000, 230, false}, {1001, 231, false}, {1002, 232, false},
    {1099, 233, false}, {1100, 234, false}, {1101, 235, false}, {1900, 830, false}, {1902, 832, false},
    {3000, 236, false}, {3001, 237, false}, {3002, 238, false}, {3003, 239, false}, {3100, 240, false},
};

}  // namespace

// The snapshot's lock with one update of this manager's status record. Release closes the update
// and unlocks before a call into another component; Relock takes both again.
class RouteRequestManager::Guard {
 public:
  explicit Guard(GuidanceInfo* info) : info_(info) { Relock(); }
  ~Guard() { Release(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  void Release() {
    // Makes a repeated call harmless: the destructor does nothing after an explicit Release, so a
    // method may return with the guard released.
    if (!held_) return;
    held_ = false;
    // The update is closed while the lock is still held, the reverse of the order in Relock, so
    // that no other thread gets in between the two.
    info_->EndUpdate();
    if (info_->lock != nullptr) info_->lock->Unlock();
  }
  void Relock() {
    if (held_) return;
    if (info_->lock != nullptr) info_->lock->Lock();
    info_->BeginUpdate();
    held_ = true;
  }

 private:
  GuidanceInfo* info_;
  bool held_ = false;
};

RouteRequestManager::RouteRequestManager() = default;

RouteRequestManager::~RouteRequestManager() {
  DeletePoints(resolverOutput);
  DeletePoints(routePoints);
  delete startPoint;
}

// Nothing passed here is owned. guidance must be set before the other methods are used, because
// Guard dereferences it without a check; the resolver, the routing manager and the store may be
// null and are tested where they are used.
void RouteRequestManager::Wire(GuidanceInfo* guidanceInfo, RequestRoutingManager* manager,
                               RequestResolver* pointResolver, EngineStorage* store, LockFactory* locks,
                               Lockable* engineLock) {
  guidance = guidanceInfo;
  routingManager = manager;
  resolver = pointResolver;
  settingsStore = store;
  lockFactory = locks;
  sharedLock = engineLock;
}

// Kinds 1 to 4 give ids 4 to 7, so kind 2 selects the status record with id 5. Any other value
// answers false but still takes effect, as kind 0 with id 3. The id is also what is stored to
// recognise this manager's last request.
bool RouteRequestManager::SetKind(std::int32_t value) {
  if (value >= 1 && value <= 4) {
    kind = value;
    id = value + 3;
    return true;
  }
  kind = 0;
  id = 3;
  return false;
}

void RouteRequestManager::DeletePoints(std::vector<RoutePoint*>& points) {
  for (RoutePoint* point : points) delete point;
  points.clear();
}

// Needs the guard. Methods that release the guard select the record again after Relock instead of
// keeping the old pointer.
RouteRequestStatus* RouteRequestManager::Status() { return guidance->SelectRouteRequestStatus(id, 1, 1); }

bool RouteRequestManager::IsActive() const { return guidance->activeRequest == this; }

bool RouteRequestManager::OtherActive() const {
  return guidance->activeRequest != nullptr && guidance->activeRequest != this;
}

void RouteRequestManager::SetActive(bool active) {
  if (active) {
    guidance->activeRequest = this;
  } else if (guidance->activeRequest == this) {
    guidance->activeRequest = nullptr;
  }
}

// Drops the points and destinations of the current request and leaves stopped set. A method that
// starts a request therefore has to call this first and clear stopped afterwards. startPoint must
// go back to null, because OnResolutionEvent takes a null startPoint as the sign that the start is
// still to come. The resolver itself is not cancelled here.
void RouteRequestManager::StopResolution() {
  DeletePoints(resolverOutput);
  DeletePoints(routePoints);
  delete startPoint;
  startPoint = nullptr;
  destinations.RemoveAll();
  jobStarted = false;
  noStartPoint = false;
  resolveIndex = 0;
  stopped = true;
}

void RouteRequestManager::ClearOnRouteFlags() {
  if (guidance->trafficStore != nullptr) guidance->trafficStore->ResetRouteMarks();
}

// Ends the request with code as both the result and the raw code. Since stopped is set and the
// state leaves kRunning, progress and finish reports of a route job that arrive later are ignored.
// The caller holds the guard.
void RouteRequestManager::Fail(RouteRequestStatus& status, std::int32_t code) {
  stopped = true;
  status.resultCode = code;
  status.rawServiceCode = code;
  status.hint = 0;
  status.state = kFailed;
  status.code = kNoStep;
  SetActive(false);
}

// Spreads the progress of one destination over the whole list, rounded down: with one of four
// destinations resolved and the second at 50, the result is (100 + 50) / 4 = 37. An empty list
// counts as complete, which also avoids a division by zero.
std::int32_t RouteRequestManager::OverallProgress(std::int32_t value) const {
  const int count = destinations.GetCount();
  if (count == 0) return 100;
  return (resolveIndex * 100 + static_cast<std::int8_t>(value)) / count;
}

// Needs resolveIndex below the number of destinations and an empty resolverOutput.
void RouteRequestManager::ResolveNext(Guard&) {
  const DestinationRecord& next = *destinations.GetAt(resolveIndex);
  // A resolver that did not start will not report, so its final event is made here; with no point
  // in resolverOutput it ends the request with kNoDestinationFound. That event takes the guard a
  // second time on this thread, so the snapshot's lock and its updates have to allow nesting.
  if (resolver == nullptr || !resolver->Resolve(next, &resolverOutput, this)) {
    OnResolutionEvent(1, OverallProgress(100));
  }
}

void RouteRequestManager::Stop() {
  Guard guard(guidance);
  // stopped is also set once a route job has finished, so calling Stop after that leaves the
  // status and lastSuccessfulRequest as they are.
  if (OtherActive() || stopped) return;
  // The routing manager's job calls back into this object (under the snapshot's lock) while it
  // holds the job: it is called with the lock released.
  if (routingManager != nullptr) {
    guard.Release();
    routingManager->StopCurrentJob(this);
    guard.Relock();
  }
  RouteRequestStatus* status = Status();
  if (status->kind == kServiceRequest && onlineService != nullptr) {
    guard.Release();
    // Cancelled while this manager is still the listener, so the service may report from inside
    // the call. Whatever state such a report leaves is replaced by kIdle below.
    onlineService->Cancel();
    onlineService->SetListener(nullptr);
    guard.Relock();
    status = Status();
  }
  status->state = kIdle;
  status->code = kNoStep;
  status->hint = 1;
  guidance->lastSuccessfulRequest = nullptr;
  guidance->activeRequest = nullptr;
  // Tells a recalculation in OnEvent, which waits with the guard released, that its request is
  // gone.
  ++requestNumber_;
  StopResolution();
  if (resolver != nullptr) resolver->Cancel();
}

// This manager's own points and destinations are dropped even when another manager's request is
// active, but the routing job, the traffic marks and the status record are left alone in that
// case.
void RouteRequestManager::ClearRoute() {
  Guard guard(guidance);
  StopResolution();
  if (OtherActive()) return;
  if (routingManager != nullptr) {
    guard.Release();
    routingManager->CancelCurrentJob();
    guard.Relock();
  }
  ClearOnRouteFlags();
  ++requestNumber_;
  RouteRequestStatus* status = Status();
  status->state = kIdle;
  status->code = kNoStep;
  SetActive(false);
}

bool RouteRequestManager::StartLinkResolution(std::int32_t linkReference) {
  Guard guard(guidance);
  // Any active request refuses this one, even one of this manager, whereas StartWithDestinations
  // replaces its own.
  if (guidance->activeRequest != nullptr) return false;
  StopResolution();
  SetActive(true);
  RouteRequestStatus* status = Status();
  status->kind = kSingleDestination;
  status->state = kRunning;
  // The state and code have to be set before the resolver is called: OnResolutionEvent takes
  // kRunning with kResolving as the sign of a single destination, and any other pair as part of a
  // list.
  status->code = kResolving;
  status->progress = 0;
  status->confirmFirst = 0;
  status->confirmService = 0;
  status->resultCode = 0;
  status->rawServiceCode = 0;
  stopped = false;
  if (resolver == nullptr || !resolver->StartLinkSearch(linkReference, &resolverOutput, this)) {
    OnResolutionEvent(1, 100);
  }
  return true;
}

bool RouteRequestManager::SetDestination(const DestinationRecord& destination) {
  Guard guard(guidance);
  if (guidance->activeRequest != nullptr) return false;
  StopResolution();
  RouteRequestStatus* status = Status();
  status->destination.CopyAssign(destination);
  SetActive(true);
  stopped = false;
  status->kind = kSingleDestination;
  status->state = kRunning;
  status->resultCode = 0;
  status->rawServiceCode = 0;
  status->progress = 0;
  status->confirmService = 0;
  // A search near the vehicle is not resolved yet: the request waits at kConfirm, and
  // ContinueRequest starts the resolver with the destination kept in the status record.
  if (destination.poiSearchType == DestinationRecord::kSearchNearVehicle) {
    status->code = kConfirm;
    status->confirmFirst = 1;
    return true;
  }
  status->confirmFirst = 0;
  status->code = kResolving;
  if (resolver == nullptr || !resolver->Resolve(status->destination, &resolverOutput, this)) {
    OnResolutionEvent(1, 100);
  }
  return true;
}

// Answers the confirmation that a request waits for at kConfirm. In any other state, or once the
// request was stopped, the call has no effect, so a repeated confirmation does not start a second
// job.
void RouteRequestManager::ContinueRequest() {
  Guard guard(guidance);
  RouteRequestStatus* status = Status();
  if (status->state != kRunning || status->code != kConfirm || stopped) return;
  switch (status->kind) {
    case kServiceRequest:
      status->state = kRunning;
      // If the service asks for a confirmation of its own that was not noted in confirmService
      // when the request began, nothing is started here and the code goes to kServiceWait.
      if (status->confirmService != 0 || onlineService == nullptr || !onlineService->NeedsServiceConfirmation()) {
        status->code = kServiceStarted;
        guard.Release();
        if (onlineService != nullptr) onlineService->Start(0);
      } else {
        status->code = kServiceWait;
      }
      return;
    case kSingleDestination:
      status->code = kResolving;
      if (resolver == nullptr || !resolver->Resolve(status->destination, &resolverOutput, this)) {
        OnResolutionEvent(1, 100);
      }
      return;
    case kDestinationList: {
      status->state = kRunning;
      status->code = kCalculating;
      // jobStarted is set when the last destination is resolved, not when a route job starts.
      // While it is false only the code changes to kCalculating, and OnResolutionEvent starts the
      // job after the last destination.
      if (!jobStarted) return;
      status->progress = 0;
      // The manager gets copies, so that routePoints stays with this object until StopResolution.
      // startPoint is passed as it is and is null when the list had no start.
      std::vector<RoutePoint*> points;
      for (const RoutePoint* point : routePoints) {
        auto* copy = new RoutePoint();
        copy->Assign(*point);
        points.push_back(copy);
      }
      guard.Release();
      const bool started = routingManager != nullptr &&
                           routingManager->StartRouteJob(startPoint, points, options, kind, this);
      DeletePoints(points);  // left over when the manager did not take them
      if (!started) {
        // A job that never starts never reports: end the request instead of leaving it running.
        guard.Relock();
        if (IsActive()) Fail(*Status(), kRouteFailed);
      }
      return;
    }
    default:
      return;
  }
}

// Answers the destination of the last successful request and its age, provided this manager's id
// stored it and it was not cleared since. When the answer is false, neither output is changed.
bool RouteRequestManager::RestoreServiceRequest(DestinationRecord& destination, std::uint32_t& age) {
  Guard guard(guidance);
  if (settingsStore == nullptr) return false;
  std::uint32_t time = 0;
  std::uint32_t service = kNoService;
  settingsStore->ReadValue(kRequestTimeName, time, 0);
  settingsStore->ReadValue(kServiceIdName, service, kNoService);
  if (time == 0 || service != static_cast<std::uint32_t>(id)) return false;
  const std::uint32_t now = settingsStore->GetTime();
  // Both times are unsigned, so a clock that was set back must not be subtracted: a stored time of
  // 1000 gives an age of 600 at 1600, and 0 at 900.
  age = now > time ? now - time : 0;
  destination.ReadFromStore(*settingsStore);
  return true;
}

void RouteRequestManager::LoadPersisted() {
  if (settingsStore == nullptr) return;
  DestinationRecord destination;
  RouteOptions stored;
  {
    Guard guard(guidance);
    destination.ReadFromStore(*settingsStore);
    stored.ReadFromStore(*settingsStore);
  }
  // The list has one destination and no start, so the request comes to rest at kConfirm until
  // ContinueRequest is called.
  DestinationList list;
  list.AddCopy(destination);
  StartWithDestinations(list, stored, false);
}

void RouteRequestManager::RetryServiceRequest() {
  Guard guard(guidance);
  RouteRequestStatus* status = Status();
  // The test for kNoStep refuses a retry while the failure still shows kServiceFinished; the
  // service's type 5 event moves the code on to kNoStep.
  if (guidance->activeRequest != nullptr || status->state != kFailed || status->code != kNoStep ||
      status->kind != kServiceRequest || onlineService == nullptr) {
    return;
  }
  OnlineRouteService* service = onlineService;
  service->SetListener(this);
  guard.Release();
  service->PrepareRetry();
  guard.Relock();
  status = Status();
  SetActive(true);
  stopped = false;
  status->resultCode = 0;
  status->rawServiceCode = 0;
  status->retryCounter = 0;
  status->progress = 0;
  status->state = kRunning;
  // These flags are still those of the first attempt, as the service is not asked again. If either
  // was set, the retry waits for ContinueRequest, which then calls Start.
  if (status->confirmFirst != 0 || status->confirmService != 0) {
    status->code = kConfirm;
    return;
  }
  status->code = kServiceWait;
  guard.Release();
  service->Start(0);
}

void RouteRequestManager::OnEvent(std::int32_t type, std::int32_t value) {
  Guard guard(guidance);
  if (type == 3) {
    TrafficMessageStore* store = guidance->trafficStore;
    // A value of 0 stands for the store's next relevant message. If there is none, nothing is
    // marked as handled and 0 goes on to the routing manager.
    if (value == 0 && store != nullptr && store->nextRelevant != nullptr) value = store->nextRelevant->id;
    if (value != 0 && store != nullptr) store->MarkHandled(value);
    guard.Release();  // the empty update tells the screens
    if (routingManager != nullptr) routingManager->ReworkCurrentLeg(value);
    return;
  }
  if (type == 4 && routingManager != nullptr) {
    ClearOnRouteFlags();
    RouteRequestStatus* status = Status();
    // Set before the recalculation begins, because OnRouteProgress and OnRouteJobFinished drop
    // reports unless the status shows a running calculation and stopped is false.
    status->state = kRunning;
    status->code = kCalculating;
    status->kind = kDestinationList;
    status->progress = 0;
    SetActive(true);
    stopped = false;
    const std::uint32_t request = ++requestNumber_;
    guard.Release();
    if (routingManager->RecalculateCurrentJob()) return;
    // No job to recalculate (stopped, cleared or never started): nothing will report, so the
    // request ends here instead of showing a calculation that never comes. A request started
    // meanwhile is left alone.
    guard.Relock();
    status = Status();
    if (request == requestNumber_ && status->state == kRunning && status->code == kCalculating) {
      Fail(*status, kRouteFailed);
    }
  }
}

// Only the time and the service id are reset, which is enough for RestoreServiceRequest to answer
// false. The destination and the options are not touched, so LoadPersisted can still read them.
void RouteRequestManager::ClearPersisted() {
  Guard guard(guidance);
  if (settingsStore == nullptr) return;
  settingsStore->WriteValue(kRequestTimeName, 0);
  settingsStore->WriteValue(kServiceIdName, kNoService);
}

// Answers true when the refusal was written into the status record. With a request active it
// answers false and writes nothing, so the status of that request is kept.
bool RouteRequestManager::RefuseServiceRequest(std::int32_t requestType) {
  if (guidance->activeRequest != nullptr) return false;
  stopped = true;
  RouteRequestStatus* status = Status();
  status->state = kRefused;
  status->code = kNoStep;
  status->kind = kServiceRequest;
  status->calcMode = 3;
  status->serviceRequestType = requestType;
  return true;
}

// True means that the request was started, waits for confirmation or was recorded as refused, so
// the caller has to read the status to tell these apart. False means that another request is
// active.
bool RouteRequestManager::StartServiceRequest(const RouteOptions& routeOptions, std::int32_t requestType,
                                              std::uint32_t currentTime) {
  Guard guard(guidance);
  if (onlineService == nullptr) return RefuseServiceRequest(requestType);
  const bool wanted = requestType == 2 || (routeOptions.useTrafficInfo && routeOptions.trafficUpdateTime != 0);
  if (!wanted) return RefuseServiceRequest(requestType);
  std::uint32_t lastAnswer = 0;
  // Type 1 requests keep a minimum interval: with the last answer at 1000 and an update time of
  // 300, a request at 1300 is still refused and one at 1301 goes ahead. Other types skip this
  // test.
  if (requestType == 1 && onlineService->GetLastAnswerTime(lastAnswer) &&
      currentTime <= lastAnswer + routeOptions.trafficUpdateTime) {
    return RefuseServiceRequest(requestType);
  }
  if (guidance->activeRequest != nullptr) return false;
  OnlineRouteService* service = onlineService;
  service->SetListener(this);
  stopped = false;
  SetActive(true);
  RouteRequestStatus* status = Status();
  status->kind = kServiceRequest;
  status->retryCounter = 0;
  status->resultCode = 0;
  status->rawServiceCode = 0;
  status->progress = 0;
  status->serviceRequestType = requestType;
  status->confirmFirst = service->NeedsConfirmation() ? 1 : 0;
  status->confirmService = service->NeedsServiceConfirmation() ? 1 : 0;
  status->calcMode = 3;
  status->state = kRunning;
  if (status->confirmFirst != 0 || status->confirmService != 0) {
    status->code = kConfirm;
    return true;
  }
  // Written before Start, so that events the service raises during the call are not overwritten
  // afterwards.
  status->code = kServiceWait;
  guard.Release();
  service->Start(0);
  return true;
}

bool RouteRequestManager::StartWithDestinations(const DestinationList& list, const RouteOptions& routeOptions,
                                                bool listHasStart) {
  Guard guard(guidance);
  if (OtherActive()) return false;
  // An empty list has no first destination to show or to resolve.
  const int first = listHasStart ? 1 : 0;
  // With a start in the list a destination has to follow it, so a single entry is enough only when
  // listHasStart is false.
  if (list.GetCount() <= first) return false;
  StopResolution();
  ClearOnRouteFlags();
  RouteRequestStatus* status = Status();
  options.Assign(routeOptions);
  for (int i = 0; i < list.GetCount(); ++i) destinations.AddCopy(*list.GetAt(i));
  noStartPoint = !listHasStart;
  status->confirmFirst = 1;
  status->confirmService = 0;
  status->kind = kDestinationList;
  status->state = kRunning;
  // Resolution begins at once, while the status already waits for confirmation. The two may finish
  // in either order, and the later one starts the route job.
  status->code = kConfirm;
  status->progress = 0;
  status->calcMode = 0;
  status->destination.CopyAssign(*destinations.GetAt(first));
  SetActive(true);
  stopped = false;
  ++requestNumber_;
  ResolveNext(guard);
  return true;
}

void RouteRequestManager::GetCapabilities(RouteJobState& out) const {
  static constexpr bool kValues[8] = {true, true, false, true, true, false, false, false};
  for (int i = 0; i < 8; ++i) out.flags[i] = kValues[i];
}

void RouteRequestManager::CollectCountryCodes(std::vector<std::uint16_t>& codes) {
  if (resolver != nullptr) resolver->CollectCountryCodes(codes);
}

void RouteRequestManager::UpdateTrafficOptions(const RouteOptions& routeOptions) {
  Guard guard(guidance);
  options.useTrafficInfo = routeOptions.useTrafficInfo;
  options.trafficJamAvoidanceMode = routeOptions.trafficJamAvoidanceMode;
  options.trafficUpdateTime = routeOptions.trafficUpdateTime;
  options.useTrafficInfoIfPedestrianOrCyclist = routeOptions.useTrafficInfoIfPedestrianOrCyclist;
  // Copied under the guard, so that the routing manager gets a consistent set although it is
  // called after the release.
  const RouteOptions copy(options);
  guard.Release();
  if (routingManager != nullptr) routingManager->UpdateOptions(copy);
}

void RouteRequestManager::SetRouteOptions(const RouteOptions& routeOptions) {
  Guard guard(guidance);
  options = routeOptions;
  const RouteOptions copy(options);
  guard.Release();
  if (routingManager != nullptr) routingManager->UpdateOptions(copy);
}

SearchInputAccess* RouteRequestManager::GetSearchInputFactory() {
  if (searchInputs != nullptr) searchInputs->SetLockFactory(lockFactory);
  return searchInputs;
}

void RouteRequestManager::OnRoutingStatus() {
  Guard guard(guidance);
  if (routingManager == nullptr) return;
  const RequestRoutingManager::MapFileState state = routingManager->GetMapFileState();
  RouteRequestStatus* status = Status();
  if (state == RequestRoutingManager::kMapsNotOpened) {
    status->state = kFailed;
    status->code = kNoStep;
    status->resultCode = kMapsNotOpened;
  } else if (state == RequestRoutingManager::kMapsUnsupportedVersion) {
    status->state = kFailed;
    status->code = kNoStep;
    status->resultCode = kUnsupportedMaps;
  }
}

void RouteRequestManager::OnResolutionEvent(std::int32_t type, std::int32_t value) {
  Guard guard(guidance);
  RouteRequestStatus* status = Status();
  // A list shows kConfirm or kCalculating while it is being resolved, so kResolving belongs to a
  // single destination or a link search.
  const bool single = status->state == kRunning && status->code == kResolving;
  if (type == 5) {
    status->progress = static_cast<std::uint8_t>(single ? value : OverallProgress(value));
    return;
  }
  // Type 5 is progress and type 1 the final report; any other type ends the request as not found.
  if (type != 1) {
    Fail(*status, kNoDestinationFound);
    return;
  }
  if (single) {
    status->progress = static_cast<std::uint8_t>(value);
    if (resolverOutput.empty()) {
      Fail(*status, kNoDestinationFound);
      return;
    }
    if (resolverOutput.size() == 1) {
      resolverOutput[0]->StoreToDestination(status->destination);
      status->destination.origin = id;
      status->destination.geocodeType = 0;
      status->state = kFound;
    } else {
      // Each candidate takes over the search type of the original query, beside the id of this
      // manager as its origin.
      const std::int32_t searchType = status->destination.poiSearchType;
      status->destinations.RemoveAll();
      for (const RoutePoint* point : resolverOutput) {
        auto* record = new DestinationRecord();
        point->StoreToDestination(*record);
        record->origin = id;
        record->geocodeType = 0;
        record->poiSearchType = searchType;
        status->destinations.Add(record);
      }
      status->state = kCandidates;
    }
    DeletePoints(resolverOutput);
    stopped = true;
    SetActive(false);
    status->code = kNoStep;
    return;
  }
  // An entry of a list has to resolve to exactly one point. There is no choice between candidates
  // as for a single destination, so one ambiguous entry fails the whole list.
  if (resolverOutput.size() != 1 || destinations.GetCount() == 0) {
    DeletePoints(resolverOutput);
    Fail(*status, kNoDestinationFound);
    return;
  }
  ++resolveIndex;
  RoutePoint* point = resolverOutput[0];
  // Cleared without deleting: the point now belongs to startPoint or routePoints. The vector has
  // to be empty before ResolveNext fills it again.
  resolverOutput.clear();
  // For a list of three with a start, the first point becomes startPoint and the other two go to
  // routePoints. Without a start all three go to routePoints. The first one in routePoints also
  // replaces the destination shown in the status.
  if (noStartPoint || startPoint != nullptr) {
    routePoints.push_back(point);
    if (routePoints.size() == 1) {
      point->StoreToDestination(status->destination);
      status->destination.origin = id;
      status->destination.geocodeType = 0;
    }
  } else {
    startPoint = point;
  }
  if (resolveIndex < destinations.GetCount()) {
    ResolveNext(guard);
    return;
  }
  // From here on ContinueRequest can start the job. If it was called earlier, the code is
  // kCalculating already and the job is started below.
  jobStarted = true;
  if (status->state == kRunning && status->code == kCalculating) {
    status->progress = 0;
    std::vector<RoutePoint*> points;
    for (const RoutePoint* routePoint : routePoints) {
      auto* copy = new RoutePoint();
      copy->Assign(*routePoint);
      points.push_back(copy);
    }
    guard.Release();
    const bool started = routingManager != nullptr &&
                         routingManager->StartRouteJob(startPoint, points, options, kind, this);
    DeletePoints(points);
    if (!started) {
      guard.Relock();
      if (IsActive()) Fail(*Status(), kRouteFailed);
    }
  }
}

// Marks the request as ended and detaches from the service, so its later events no longer reach
// this manager until a new service request or a retry sets the listener again.
void RouteRequestManager::ServiceStopped() {
  stopped = true;
  if (onlineService != nullptr) onlineService->SetListener(nullptr);
}

void RouteRequestManager::TranslateServiceCode(std::int32_t serviceCode, std::int32_t& resultCode, bool& hint) {
  for (const ServiceCode& entry : kServiceCodes) {
    if (entry.service == serviceCode) {
      resultCode = entry.result;
      hint = entry.hint;
      return;
    }
  }
  resultCode = kServiceFailure;
  hint = true;
}

void RouteRequestManager::OnServiceEvent(const ServiceEvent& event) {
  Guard guard(guidance);
  RouteRequestStatus* status = Status();
  auto finish = [&](std::int32_t code, bool hint, std::int32_t raw) {
    status->resultCode = static_cast<std::uint16_t>(code);
    status->hint = hint ? 1 : 0;
    status->rawServiceCode = raw;
    status->state = kFailed;
    status->code = kServiceFinished;
    SetActive(false);
  };
  switch (event.type) {
    case 0:
      ServiceStopped();
      status->state = kRefused;
      status->code = kServiceFinished;
      SetActive(false);
      return;
    case 1:
      status->state = kRunning;
      status->code = kServiceWait;
      return;
    case 3:
      // The service cannot be reached: nothing more will come, so the request ends here.
      ServiceStopped();
      finish(kServiceFailure, true, 0);
      return;
    case 4:
      status->state = kRunning;
      status->code = kConfirm;
      // An event with the flag raises the count by one; one without it starts the count again at
      // 0.
      status->retryCounter = event.flag ? status->retryCounter + 1 : 0;
      return;
    case 5:
      // A request that is still open ends here as failed with kServiceStopped. One that was
      // stopped before keeps its result, and only its code is reset.
      if (!stopped) {
        ServiceStopped();
        status->rawServiceCode = 0;
        status->hint = 1;
        status->state = kFailed;
        status->resultCode = kServiceStopped;
        SetActive(false);
      }
      status->code = kNoStep;
      // Reached with kRunning only when stopped was set before this event, since the branch above
      // leaves kFailed.
      if (status->state == kRunning) {
        status->state = kIdle;
        SetActive(false);
      }
      return;
    case 6:
    case 8:
    case 9:
      finish(kServiceFailure, true, 0);
      return;
    case 7: {
      std::int32_t code = 0;
      bool hint = false;
      TranslateServiceCode(event.code, code, hint);
      finish(code, hint, event.code);
      return;
    }
    // Differs from types 6, 8 and 9 only in that the hint stays off.
    case 11:
      finish(kServiceFailure, false, 0);
      return;
    default:
      return;
  }
}

void RouteRequestManager::OnServiceProgress(std::int32_t percent) {
  Guard guard(guidance);
  const std::uint8_t value = static_cast<std::uint8_t>(percent);
  RouteRequestStatus* status = guidance->GetRouteRequestStatus(id);
  // Only a rise of at least 5 is written: at a progress of 40, a report of 44 is dropped and 45 is
  // taken. Lower values are dropped as well, so the progress does not run backwards.
  if (status == nullptr || value <= status->progress + 4) return;
  Status()->progress = value;
}

bool RouteRequestManager::IsCalculating() {
  // Not the snapshot's active request: the guidance update clears that at every position while
  // no route is followed, which is the case while a first route is calculated.
  const RouteRequestStatus* status = Status();
  return !stopped && status->state == kRunning && status->code == kCalculating;
}

void RouteRequestManager::OnRouteProgress(std::int32_t, std::int32_t percent) {
  Guard guard(guidance);
  if (!IsCalculating()) return;
  Status()->progress = static_cast<std::uint8_t>(percent);
}

void RouteRequestManager::OnRouteJobFinished(std::int32_t jobNumber, std::int32_t result) {
  Guard guard(guidance);
  // Result 1 leaves the request running, 0 is success and anything else fails it. Reports for a
  // request that was stopped or has already finished are dropped.
  if (!IsCalculating() || result == 1) return;
  RouteRequestStatus* status = Status();
  if (result != 0) {
    Fail(*status, kRouteFailed);
    return;
  }
  // Ends IsCalculating, so a second finish report that arrives while the guard is released below
  // is ignored.
  stopped = true;
  if (settingsStore != nullptr) {
    status->destination.WriteToStore(*settingsStore);
    options.WriteToStore(*settingsStore);
    settingsStore->WriteValue(kRequestTimeName, settingsStore->GetTime());
    settingsStore->WriteValue(kServiceIdName, static_cast<std::uint32_t>(id));
  }
  status->state = kRunning;
  status->code = kHandedOver;
  guidance->lastSuccessfulRequest = this;
  // ClearRoute, StartWithDestinations and a recalculation raise the number. If one of them runs
  // during EnableGuidance, the status belongs to it and must not be set to kReady here.
  const std::uint32_t request = requestNumber_;
  guard.Release();
  if (routingManager != nullptr) routingManager->EnableGuidance(jobNumber);
  guard.Relock();
  // Ended or replaced meanwhile (the active request may have been cleared by the guidance update).
  if (request != requestNumber_) return;
  if (settingsStore != nullptr) {
    settingsStore->WriteValue(kRequestTimeName, settingsStore->GetTime());
    settingsStore->WriteValue(kServiceIdName, static_cast<std::uint32_t>(id));
  }
  status = Status();
  status->state = kReady;
  status->code = kNoStep;
  guidance->lastSuccessfulRequest = this;
  guidance->activeRequest = nullptr;
}

// After the last leg the stored request is forgotten and the job listener removed, with the guard
// not held during the call to the routing manager. After an earlier leg only the traffic marks of
// the route are reset and the listener stays.
void RouteRequestManager::OnLegFinished(std::int32_t jobNumber, std::int32_t, bool isLast) {
  if (isLast) {
    ClearPersisted();
    if (routingManager != nullptr) routingManager->RemoveJobListener(jobNumber, this);
    return;
  }
  Guard guard(guidance);
  ClearOnRouteFlags();
}

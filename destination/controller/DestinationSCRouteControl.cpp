// The destination controller's route calculation control: handing a destination to a route
// request, following the request's status through the guidance snapshot (progress, questions,
// failures and retries), the traffic-aware recalculations while driving, the view after a
// calculation, the steps of the tour at each stop and the home destination.
//
// The snapshot's observer runs on the engine's thread: it touches only atomic flags and posts
// codes; everything else runs on the user-interface thread.
#include <cstring>
#include <string>

#include "app/frame/PositionManager.h"
#include "app/screen/ISkinHost.h"
#include "destination/controller/DestinationSC.h"
#include "destination/controller/UnfoundAddressParts.h"
#include "destination/favourites/SingleConversionText.h"
#include "engine/DateTime.h"
#include "engine/GeoCoord.h"
#include "engine/Lockable.h"
#include "foundation/CommSettings.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidance/RouteRequestStatus.h"
#include "navengine/NavEngineApi.h"
#include "platform/SystemTime.h"
#include "routing/request/RouteRequestManager.h"

namespace {

// As a selected status slot this value means none, so the observer reads no status for it.
constexpr int kNoSlot = 255;
// Status slots of the status table.
constexpr int kDeviceSlot = 0;
// Zero stands for a usable position here: any other value postpones traffic updates and disables
// the exit menu's element 206.
constexpr int kGpsSlot = 2;
constexpr int kConnectionIconSlot = 3;
constexpr int kCommunicationSlot = 4;
constexpr int kConnectionSlot = 5;
// Slot values.
constexpr std::uint16_t kConnected = 90;
constexpr std::uint16_t kNotConnected = 91;
constexpr std::uint16_t kConnectionFailed = 50;
// A lost connection is retried this often.
constexpr int kMaxRetries = 2;
// Within this distance of where the route was calculated, a traffic update waits a minute more.
constexpr int kNearCalculationMetres = 100;
constexpr int kNearIntervalSeconds = 60;

// Holds the snapshot's lock (none without a snapshot or lock).
class SnapshotLock {
 public:
  // The lock pointer is kept from construction, so the destructor releases the very lock that was
  // taken, even if the controller's guidance_ is cleared in between.
  explicit SnapshotLock(GuidanceInfo* guidance) : lock_(guidance != nullptr ? guidance->lock : nullptr) {
    if (lock_ != nullptr) lock_->Lock();
  }
  ~SnapshotLock() {
    if (lock_ != nullptr) lock_->Unlock();
  }
  SnapshotLock(const SnapshotLock&) = delete;
  SnapshotLock& operator=(const SnapshotLock&) = delete;

 private:
  Lockable* lock_;
};

// What the controller reads of one request's status, copied under the snapshot's lock.
struct StatusCopy {
  // Stays false, with the other fields at zero, when there is no snapshot, request or status. Such
  // a copy then reads as a request that needs neither connection nor position.
  bool found = false;
  std::int32_t state = 0;
  std::int32_t code = 0;
  bool needsConnection = false;
  bool needsPosition = false;
  std::int32_t resultCode = 0;
  std::int32_t kind = 0;
  std::int32_t recalculation = 0;
};

// Returns a copy so that the callers can change state, connect or disconnect with the lock already
// released. A null snapshot or request gives the default copy.
StatusCopy ReadStatus(GuidanceInfo* guidance, RouteRequestManager* request) {
  StatusCopy copy;
  if (guidance == nullptr || request == nullptr) return copy;
  SnapshotLock lock(guidance);
  // The status pointer is used only while the lock is held; nothing keeps it beyond this function.
  RouteRequestStatus* status = guidance->GetRouteRequestStatus(request->GetId());
  if (status == nullptr) return copy;
  copy.found = true;
  copy.state = status->state;
  copy.code = status->code;
  copy.needsConnection = status->confirmService != 0;
  copy.needsPosition = status->confirmFirst != 0;
  copy.resultCode = status->resultCode;
  copy.kind = status->kind;
  copy.recalculation = status->serviceRequestType;
  return copy;
}

}  // namespace

// ---- Timers ----

DestinationSC::ControllerTimer::~ControllerTimer() { Stop(); }

// running_ takes the answer of Add, so without a manager, or when Add returns false, a later Start
// tries again. A running timer is left alone and its time does not begin anew.
void DestinationSC::ControllerTimer::Start() {
  if (running_) return;
  if (TimerManager* timers = TimerManager::Instance()) running_ = timers->Add(this);
}

// May be called at any time, also from the destructor, because a timer that is not running returns
// at once. The flag is cleared even if the manager is already gone.
void DestinationSC::ControllerTimer::Stop() {
  if (!running_) return;
  if (TimerManager* timers = TimerManager::Instance()) timers->Remove(this);
  running_ = false;
}

// The flag is cleared before the handler is called, so the handler of a one-shot timer can start
// it again; with the flag still set, Start would return without doing anything.
void DestinationSC::ControllerTimer::OnTimer() {
  // A one-shot timer leaves the manager when it fires.
  if (!IsPeriodic()) running_ = false;
  (owner_.*fire_)();
}

// Operation 0 starts the timer, 1 stops it and 2 sets its interval in seconds. Starting does
// nothing while the interval is zero, so operation 2 has to come before the first start.
void DestinationSC::ControlTrafficTimer(int operation, int seconds) {
  switch (operation) {
    case 0:
      if (!trafficTimer_.IsRunning() && trafficTimer_.GetInterval() > 0) trafficTimer_.Start();
      break;
    case 1:
      trafficTimer_.Stop();
      break;
    case 2:
      // A zero interval leaves the old one in force; RefreshCalculationPosition can pass such a
      // value when intervalInUse_ was never set.
      if (seconds <= 0) break;
      trafficTimer_.SetInterval(seconds * 1000);
      // Only a running timer is restarted, so that its new interval counts from now. A stopped one
      // merely remembers the interval until operation 0.
      if (trafficTimer_.IsRunning()) {
        trafficTimer_.Stop();
        trafficTimer_.Start();
      }
      break;
    default:
      break;
  }
}

// Runs each time the traffic interval ends and either asks for a new calculation or puts it off.
// Does nothing without a real position.
void DestinationSC::OnTrafficUpdateTimer() {
  if (!realPosition_) return;
  // A nonzero GPS slot is treated like being near the old position: the update waits and no
  // distance is measured.
  bool near = statusTable_ != nullptr && statusTable_->GetSlot(kGpsSlot) != 0;
  if (!near) {
    LockGuard guard(&positionLock_);
    // Both fixes must be valid for a distance to mean anything. If one is not, near stays false
    // and the calculation is requested.
    if (calculationPosition_.fixStatus == PositionRecord::kValidFix && lastValid_.fixStatus == PositionRecord::kValidFix) {
      const GeoCoord from{calculationPosition_.latitude, calculationPosition_.longitude};
      const GeoCoord to{lastValid_.latitude, lastValid_.longitude};
      // The distance comes in centimetres: 9,900 cm gives 99 m and counts as near, 10,000 cm gives
      // 100 m and does not.
      near = from.GreatCircleDistanceCm(to) / 100 < kNearCalculationMetres;
    }
  }
  if (near) {
    // This replaces the configured interval with 60 seconds until RefreshCalculationPosition puts
    // intervalInUse_ back.
    ControlTrafficTimer(2, kNearIntervalSeconds);
    return;
  }
  RequestTrafficCalculation(3);
}

// Clears the connection icon that OnRequestRunning showed when it restarted this timer.
void DestinationSC::OnStatusIconTimer() {
  if (statusTable_ != nullptr) statusTable_->SetSlot(kConnectionIconSlot, 0);
}

// ---- Starting a calculation ----

void DestinationSC::AddDestinationToTour(bool push) {
  DestinationRecord* current = GetCurrentRecord();
  if (current != nullptr) {
    // The record must be in the plan before its origin is set below, because the origin is added
    // to a copy of the plan's element, which is then written back.
    tourPlan_.SetCurrentElement(*current);
    const int index = tourPlan_.GetCurrentIndex();
    if (selected_ != nullptr && tourPlan_.IsElementValid(index)) {
      DestinationRecord element;
      element.CopyAssign(*tourPlan_.GetElement(index));
      // The element remembers the id of the request that was selected for it.
      element.origin = selected_->GetId();
      tourPlan_.SetElementAt(index, element);
    }
  }
  SelectTourElement(tourPlan_.GetCurrentIndex());
  SaveTourPlan();
  const std::int32_t mode = tourPlan_.GetMode();
  // Only the single and search-around modes go straight on to the calculation. In the other modes
  // the plan, already saved, leads to state 1 first.
  if (mode != TourPlanModel::kModeSingle && mode != TourPlanModel::kModeSearchAround) {
    GotoState(1, push, false);
  } else {
    StartRouteCalculation(push);
  }
}

// Starts with a traffic calculation when traffic is in use, and otherwise, or if that cannot be
// started, goes to state 27.
void DestinationSC::StartRouteCalculation(bool push) {
  // With optionsFirst_ set the first call only leads to state 9. A call made from state 9 passes
  // this test, which keeps the two from going round in a circle.
  if (optionsFirst_ && state_ != 9) {
    GotoState(9, push, false);
    return;
  }
  std::uint16_t interval = 0;
  bool traffic = false;
  {
    // Flag and interval are read under one lock so that they belong to the same set of options.
    SnapshotLock lock(guidance_);
    traffic = routeOptions_.useTrafficInfo;
    interval = routeOptions_.trafficUpdateTime;
  }
  if (traffic && interval != 0) {
    // The observer starts the traffic timer only while this value is not zero, and
    // RefreshCalculationPosition uses it to restore the interval.
    intervalInUse_ = interval;
    ControlTrafficTimer(2, interval);
    if (RequestTrafficCalculation(1)) return;
  }
  GotoState(27, push, false);
}

// Mode 1 works on the selected request, before there is a route to follow; any other mode works on
// the active route's request, as the timer does with mode 3. Returns false when there is no such
// request, and the caller must then go on without traffic.
bool DestinationSC::RequestTrafficCalculation(int mode) {
  // States 12 and 13 are those in which OnRequestRunning shows progress, so a calculation already
  // on display keeps its phase.
  if (state_ != 12 && state_ != 13) progress_.SetPhase(2);
  RouteRequestManager* request = nullptr;
  GuidanceInfo* guidance = guidance_;
  if (mode == 1) {
    request = selected_;
  } else if (guidance != nullptr) {
    SnapshotLock lock(guidance);
    request = screen_readings::GetActiveRouteRequest(*guidance);
  }
  if (request == nullptr) return false;
  ce::SYSTEMTIME now{};
  ce::GetLocalTime(&now);
  DateTime time(now.wYear, static_cast<std::uint8_t>(now.wMonth), static_cast<std::uint8_t>(now.wDay),
                static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
                static_cast<std::uint8_t>(now.wSecond));
  RouteOptions options;
  {
    // The options are copied so that the service request starts after the lock is released. In
    // mode 1 the snapshot may be null, which the lock accepts.
    SnapshotLock lock(guidance);
    options = routeOptions_;
  }
  return request->StartServiceRequest(options, mode, time.ToUnixSeconds());
}

// Tells whether a secondary request could take over. For an address any secondary request will do;
// for other searches one of them must accept at least one of the record's POI ranges.
bool DestinationSC::IsAlternativeAvailable(const DestinationRecord& record, bool flag) {
  if (!flag) return false;
  SnapshotLock lock(guidance_);
  if (secondaryRequests_.GetCount() == 0) return false;
  if (record.poiSearchType == DestinationRecord::kSearchAddress) return true;
  for (RouteRequestManager* request : SecondaryRequests()) {
    const PoiTypeRangeList& ranges = record.GetPoiTypeRanges();
    for (int i = 0; i < ranges.GetSize(); ++i) {
      if (request->AcceptsPoiTypeRange(ranges.GetAt(i))) return true;
    }
  }
  return false;
}

std::vector<RouteRequestManager*> DestinationSC::SecondaryRequests() {
  std::vector<RouteRequestManager*> requests;
  for (RouteRequestManager* request : CollectRequests()) {
    if (!request->IsPrimary()) requests.push_back(request);
  }
  return requests;
}

// Searches for the home city without asking for a request, provided the choice is clear; otherwise
// it leads to state 2 with the collected requests in agentList_.
void DestinationSC::StartHomeDestination() {
  workingRecord_.Clear();
  workingRecord_.SetCity(kHomeCity);
  selected_ = nullptr;
  agentList_.requests.RemoveAll();
  RouteRequestManager* candidate = nullptr;
  RouteRequestManager* withIdZero = nullptr;
  int count = 0;
  for (RouteRequestManager* request : CollectRequests(true)) {
    agentList_.requests.Add(request);
    candidate = request;
    if (request->GetId() == 0) withIdZero = request;
    ++count;
  }
  // A single request is taken whatever its id. With several, only the one with id 0 is: ids 0 and
  // 4 give 0, ids 3 and 4 give none. Without requests the candidate is null as well.
  if (count != 1) candidate = withIdZero;
  history_.clear();
  if (candidate != nullptr) {
    selected_ = candidate;
    if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(workingRecord_);
    AddDestinationToTour(true);
  } else {
    GotoState(2, true, false);
  }
}

// ---- The snapshot's observer (engine thread) ----

void DestinationSC::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  if (source == nullptr && changes == nullptr) {
    // The snapshot goes with the engine: nothing of either may be used afterwards.
    engine_ = nullptr;
    guidance_ = nullptr;
    // Each list model holds its own pointer to the snapshot and has to drop it too.
    for (DestinationListModel& model : listModels_) model.SetGuidanceInfo(nullptr);
    return;
  }
  if (source == nullptr || changes == nullptr) return;
  const bool traffic = routeOptions_.useTrafficInfo && routeOptions_.trafficUpdateTime != 0;
  // The timer updates the route followed: it stops with that route (the last successful request
  // stays set after it ended).
  if (traffic && screen_readings::GetActiveRouteRequest(*source) != nullptr && realPosition_ && intervalInUse_ != 0) {
    // Timers are started and stopped on the user-interface thread, so only a code is posted.
    // Checking IsRunning first keeps every further update from posting the same code while the
    // timer runs.
    if (!trafficTimer_.IsRunning()) Post(kTrafficTimer, 0, 0);
  } else if (trafficTimer_.IsRunning()) {
    Post(kTrafficTimer, 1, 0);
  }
  if (changes->statusChanged != 0 && changes->selectedStatusSlot != kNoSlot) {
    RouteRequestStatus* status = source->GetRouteRequestStatus(changes->selectedStatusSlot);
    if (status != nullptr) {
      // Stored before the event is posted, so that OnRequestRunning finds the value of this update
      // or a newer one.
      connectionValue_ = status->retryCounter;
      retryAllowed_ = status->hint != 0;
      const bool idle = changes->selectedStatusSlot == 1 || source->activeRequest == nullptr;
      // The exchange returns the previous value, so a code is posted only when the idle state
      // changes.
      if (requestIdle_.exchange(idle) != idle) Post(kRequestIdle, 0, 0);
      Post(kRequestEvent, status->state, status->code);
    }
  }
  if (source->destinationReached == 1) {
    // A reached destination can be reported by many updates but is posted once; the flag is set
    // back only when an update no longer reports it.
    if (!arrived_.exchange(true)) Post(kDestinationReached, 0, 0);
  } else {
    arrived_ = false;
    // The destination-reached flag comes only with the last leg: a stop-over is told by the
    // update that finishes its leg. A leg reported again (its route handed out anew before the
    // job moved on) takes out no second stop; a leg before it, or another count of legs, is a
    // new route.
    const std::int32_t leg = source->currentLeg;
    const std::int32_t legs = source->legCount;
    // With three legs, finishing leg 0 posts once and sets the mark to 0; a repeat is not above
    // the mark, while leg 1 is and posts again. If leg 0 then returns, it lies below mark 1, so
    // the mark falls to -1 and the leg can count anew. This reset must come before the comparison
    // below.
    if (leg < lastStopLeg_.load() || legs != lastStopLegCount_.load()) lastStopLeg_ = -1;
    lastStopLegCount_ = legs;
    if (source->legFinished == 1 && leg > lastStopLeg_.load()) {
      lastStopLeg_ = leg;
      Post(kStopOverReached, 0, 0);
    }
  }
}

// ---- Posted codes (user-interface thread) ----

RouteRequestManager* DestinationSC::EventRequest() {
  // The selected request comes first, then the one being worked on, then the last successful one,
  // so an event still finds a request when nothing is selected.
  if (selected_ != nullptr) return selected_;
  GuidanceInfo* guidance = guidance_;
  if (guidance == nullptr) return nullptr;
  SnapshotLock lock(guidance);
  return guidance->activeRequest != nullptr ? guidance->activeRequest : guidance->lastSuccessfulRequest;
}

void DestinationSC::OnRouteRequestEvent(int state, int code) {
  GuidanceInfo* guidance = guidance_;
  bool csm = false;
  if (RouteRequestManager* request = EventRequest(); request != nullptr && guidance != nullptr) {
    SnapshotLock lock(guidance);
    RouteRequestStatus* status = guidance->GetRouteRequestStatus(request->GetId());
    if (status != nullptr && status->spare != 0) {
      // Cleared under the same lock that read it, so the skin action runs once for each time the
      // field is set. The action itself is invoked after the lock is released.
      status->spare = 0;
      csm = true;
    }
  }
  if (csm) {
    if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("CSM", "111", nullptr);
  }
  switch (state) {
    case RouteRequestManager::kIdle:
      // An idle request leaves only the two progress states; any other screen stays as it is.
      if (state_ == 12 || state_ == 13) GotoState(2, true, false);
      break;
    case RouteRequestManager::kRunning:
      OnRequestRunning(code, csm);
      break;
    case RouteRequestManager::kFound:
      OnDestinationFound();
      break;
    case RouteRequestManager::kCandidates:
      if (selected_ != nullptr) {
        Record("candidates to list model " + GetActiveListModel());
        if (DestinationListModel* model = ActiveListModel()) {
          // Cleared before the status is looked up, so a missing status leaves an empty list and
          // not the results of an earlier search.
          model->Clear();
          if (GuidanceInfo* guidance = guidance_) {
            SnapshotLock lock(guidance);
            if (RouteRequestStatus* status = guidance->GetRouteRequestStatus(selected_->GetId())) {
              model->GetResults().AssignFrom(status->destinations);
            }
          }
          // This is a pointer into the list model and no copy: refilling or clearing the model
          // changes these candidates too. The generation is taken after the filling and so belongs
          // to these results.
          candidates_.list = &model->GetResults();
          candidates_.generation = model->GetResults().GetGeneration();
          // Copied, because workingRecord_ is overwritten by the next search.
          candidates_.asked.CopyAssign(workingRecord_);
        }
        GotoState(10, true, false);
      }
      break;
    case RouteRequestManager::kRefused:
      OnRequestFinished();
      break;
    case RouteRequestManager::kFailed:
      OnRequestFailed(code);
      break;
    case RouteRequestManager::kReady:
      // A ready route is followed to state 19 only from these four states; elsewhere the event
      // changes nothing.
      if (state_ == 10 || state_ == 12 || state_ == 13 || state_ == 17) GotoState(19, true, false);
      break;
    default:
      break;
  }
}

// Shows the request's progress. A changed connection counter lights the icon for one run of its
// timer, and the code then chooses state 12, where the connection is made, or state 13.
void DestinationSC::OnRequestRunning(int code, bool csm) {
  const std::int32_t connection = connectionValue_;
  if (connection != shownConnection_) {
    shownConnection_ = connection;
    if (connection != 0 && statusTable_ != nullptr) {
      const bool connected = connection_ != nullptr && connection_->IsConnected();
      statusTable_->SetSlot(kConnectionIconSlot, connected ? kConnected : kNotConnected);
      // Stopping first gives the icon its full time again, since Start does nothing on a running
      // timer.
      statusIconTimer_.Stop();
      statusIconTimer_.Start();
    }
  }
  switch (code) {
    case 1: {
      progress_.SetMode(0);
      // State 12 comes before the slots are set, because OnStatusSlotEvent moves the request on
      // only in that state.
      GotoState(12, true, false);
      RouteRequestManager* request = EventRequest();
      // OnDestinationFound and the candidates branch ignore events without a selected request, so
      // the one found for the event becomes the selected one.
      if (selected_ == nullptr) selected_ = request;
      if (statusTable_ != nullptr) {
        statusTable_->SetSlot(kConnectionSlot, 1);
        statusTable_->SetSlot(kCommunicationSlot, 1);
      }
      // While the device slot is not zero no connection is tried here; both slots stay at 1 and
      // OnStatusSlotEvent takes it from there.
      if (statusTable_ != nullptr && statusTable_->GetSlot(kDeviceSlot) != 0) break;
      const StatusCopy status = ReadStatus(guidance_, request);
      if (status.needsConnection) {
        if (connection_ == nullptr || !connection_->EnsureConnected()) ShowFailure(3002, 21);
      } else if (statusTable_ != nullptr) {
        statusTable_->SetSlot(kConnectionSlot, 0);
      }
      break;
    }
    case 2:
      GotoState(13, true, false);
      break;
    case 3:
    case 4:
    case 5:
      progress_.SetMode(1);
      GotoState(13, true, false);
      break;
    case 6:
      // The view is left alone when OnRouteRequestEvent has just invoked the skin's CSM action.
      if (!csm) ShowViewAfterCalculation();
      progress_.SetMode(1);
      GotoState(13, true, false);
      break;
    default:
      break;
  }
}

// Chooses between map and turn view by skin text 7010. Without a known text a simulated position
// gets the map, and otherwise the toggle is posted without an action.
void DestinationSC::ShowViewAfterCalculation() {
  NavEngineApi* engine = engine_;
  if (engine != nullptr && engine->IsStoppedMode()) {
    PostMapTurn(nullptr);
    return;
  }
  const char* view = SkinText(7010);
  bool map = false;
  bool turn = false;
  // Only the first 17 characters are compared, so a text that goes on after them matches as well.
  if (view != nullptr && std::strncmp(view, "MapTurnToggle.Map", 17) == 0) {
    map = true;
  } else if (view != nullptr && std::strncmp(view, "MapTurnToggle.Turn", 18) == 0) {
    turn = true;
  } else {
    map = IsPositionSimulated();
  }
  if (map) {
    if (IsPositionSimulated() && mapViewArea_ != nullptr) mapViewArea_->ShowRouteOverview();
    PostMapTurn("Map");
  } else if (turn) {
    PostMapTurn("Turn");
  } else {
    PostMapTurn(nullptr);
  }
}

void DestinationSC::PostMapTurn(const char* action) {
  if (host_ != nullptr) host_->PostAction("MapTurnToggle", action);
}

void DestinationSC::OnDestinationFound() {
  if (selected_ == nullptr) return;
  DestinationRecord found;
  if (GuidanceInfo* guidance = guidance_) {
    SnapshotLock lock(guidance);
    if (RouteRequestStatus* status = guidance->GetRouteRequestStatus(selected_->GetId())) {
      found.CopyAssign(status->destination);
    }
  }
  // This also changes found, giving it the asked name when it has none, so the current record must
  // be filled afterwards.
  const bool partly = TakePartlyFound(workingRecord_, found);
  if (DestinationRecord* current = GetCurrentRecord()) current->CopyAssign(found);
  // The lower 16 bits of an entry tell where the search came from, the upper ones hold the request
  // id: (2 << 16) | 105 is 131177, and the mask gives 105 back. An empty history gives -1, which
  // matches none of the branches below.
  const int newest = history_.empty() ? -1 : static_cast<int>(history_.front() & 0xFFFF);
  if (partly) {
    // TakePartlyFound has already filled and saved the free input, so the saving below is left
    // out.
    GotoState(11, true, false);
    return;
  }
  freeInput_.SetDestination(found);
  if (newest == 105 || (newest == 2 && freeInput_.poiInput)) {
    freeInput_.SavePoi(found);
  } else if (newest == 100 || newest == 101 || newest == 108) {
    freeInput_.SaveAddress(found);
  } else if (newest == 103) {
    freeInput_.SaveStreet(found);
  }
  GotoState(11, true, false);
}

// Compares what was asked with what was found and prepares the notices for the part that is
// missing. Returns false for a complete match.
bool DestinationSC::NotePartlyFound(const DestinationRecord& asked, DestinationRecord& found) {
  // Emptied before the comparison, so a complete result does not keep the notice of an earlier
  // search.
  partlyFound_ = PartlyFound();
  const UnfoundAddressParts unfound = UnfoundAddressParts::Of(asked, found);
  if (!unfound.Any()) return false;
  // A contact's or a favourite's name stays with its address, found whole or not.
  if (*found.GetName() == '\0') found.SetName(asked.GetName());
  // A missing street takes precedence: the notice then names the street, even if the house number
  // is missing too.
  const bool streetMissing = !unfound.street.empty();
  const char* form = SkinText(streetMissing ? kStreetNotFoundText : kHouseNumberNotFoundText);
  const std::string& missing = streetMissing ? unfound.street : unfound.houseNumber;
  partlyFound_.notice = FormatOneText(form != nullptr ? form : "%s", missing.c_str(), kNoticeChars);
  if (form != nullptr) {
    // The short form is the text before the placeholder without trailing blanks and colons: "Not
    // found: %s" becomes "Not found". A text without a placeholder is kept whole.
    std::string words(form, std::strcspn(form, "%"));
    while (!words.empty() && (words.back() == ' ' || words.back() == ':')) words.pop_back();
    partlyFound_.shortNotice = words;
  }
  partlyFound_.found.CopyAssign(found);
  return true;
}

bool DestinationSC::TakePartlyFound(const DestinationRecord& asked, DestinationRecord& found) {
  if (!NotePartlyFound(asked, found)) return false;
  // The address screen shows what was found, ready to be completed: a found street is the chosen
  // one (its Next takes it), a found town leaves the street to be typed. A place the search
  // resolved carries no word on its street data: the street it lacks may be typed there.
  DestinationRecord place(found);
  place.streetSearchPossible = true;
  freeInput_.SetDestination(place);
  freeInput_.SaveAddress(place);
  freeInput_.SaveStreet(place);
  freeInput_.KeepAcceptedDestination(place, false);
  if (*found.GetStreet() == '\0') {
    chosenAddress_.CopyAssign(DestinationRecord());
  } else {
    chosenAddress_.CopyAssign(found);
  }
  const std::uint32_t request = selected_ != nullptr ? static_cast<std::uint32_t>(selected_->GetId()) : kNoRequest;
  // This becomes the newest history entry, ahead of the one the search was started from.
  history_.push_front((request << 16) | 3);
  return true;
}

// Gives the notice only for the very place it was made for, and an empty text for any other record
// or after a complete match.
std::string DestinationSC::PartlyFoundNotice(const DestinationRecord* record, bool shortForm) const {
  if (record == nullptr || partlyFound_.notice.empty()) return {};
  const DestinationRecord& found = partlyFound_.found;
  // Coordinates are compared exactly, which holds for copies of the found record. The name is not
  // compared, so a renamed place keeps its notice.
  const bool same = record->latitude == found.latitude && record->longitude == found.longitude &&
                    std::strcmp(record->GetStreet(), found.GetStreet()) == 0 &&
                    std::strcmp(record->GetHouseNumber(), found.GetHouseNumber()) == 0 &&
                    std::strcmp(record->GetCity(), found.GetCity()) == 0;
  if (!same) return {};
  return shortForm ? partlyFound_.shortNotice : partlyFound_.notice;
}

// Takes the present position as the place of the latest calculation, from which
// OnTrafficUpdateTimer measures its distance, and brings back the configured interval.
void DestinationSC::RefreshCalculationPosition() {
  {
    // The manager's position first: it calls this controller's position listener under its own
    // lock, so its lock is never taken while ours is held.
    const PositionRecord fromManager = LastValidOfManager();
    LockGuard guard(&positionLock_);
    calculationPosition_ = fromManager;
    // The controller's own last valid position stands in when the manager has no valid fix.
    if (calculationPosition_.fixStatus != PositionRecord::kValidFix) calculationPosition_ = lastValid_;
  }
  ControlTrafficTimer(2, intervalInUse_);
}

void DestinationSC::OnRequestFinished() {
  RouteRequestManager* request = selected_ != nullptr ? selected_ : EventRequest();
  // Read separately from the status below: without a selected request this copy stays at its
  // defaults and no recalculation follows.
  const StatusCopy selected = ReadStatus(guidance_, selected_);
  const StatusCopy status = ReadStatus(guidance_, request);
  // Only a refused or failed traffic calculation of the recalculation kind asks for a new one.
  const bool recalculate = selected.kind == RouteRequestManager::kServiceRequest && selected.recalculation == 1;
  if (status.needsConnection) Disconnect(0, 0, 1);
  RefreshCalculationPosition();
  if (recalculate) {
    GotoState(27, true, false);
  } else if (state_ == 13) {
    Back();
  }
}

// Tries the remedies in order: a secondary request, a limited number of retries, and at last a
// message. Without a selected or last successful request nothing happens.
void DestinationSC::OnRequestFailed(int code) {
  RouteRequestManager* failed = selected_;
  if (failed == nullptr) {
    if (GuidanceInfo* guidance = guidance_) {
      SnapshotLock lock(guidance);
      failed = guidance->lastSuccessfulRequest;
    }
  }
  if (failed == nullptr) return;
  const StatusCopy status = ReadStatus(guidance_, failed);
  if (status.kind == RouteRequestManager::kServiceRequest) RefreshCalculationPosition();
  const int result = status.resultCode;
  // Only the failure of a primary request offers the alternative, so a failed secondary one does
  // not lead back to the same offer.
  if (IsAlternativeAvailable(workingRecord_, secondary_) && failed->IsPrimary()) {
    if (result == RouteRequestManager::kNoDestinationFound || result == 152) {
      GotoState(14, true, false);
      return;
    }
    if (result == RouteRequestManager::kRouteFailed) {
      bool motor = true;
      {
        SnapshotLock lock(guidance_);
        motor = routeOptions_.IsMotorVehicle();
      }
      if (motor) {
        GotoState(16, true, false);
      } else {
        ShowFailure(2211, 17);
      }
      return;
    }
  }
  // retryCount_ goes from 0 to 1 and from 1 to 2; a third such failure skips this branch and ends
  // in the message below.
  if ((result == 2 || result == RouteRequestManager::kServiceStopped) && retryCount_ < kMaxRetries) {
    // A nonzero code ends the handling without a message and without using up a retry.
    if (code != 0) return;
    ++retryCount_;
    Disconnect(0, 1, 0);
    failed->RetryServiceRequest();
    return;
  }
  // Message texts are numbered from 2000 by result: result 2, once its retries are used up, shows
  // text 2002.
  messageTextId_ = result + 2000;
  const bool recalculation = failed->IsPrimary() && status.kind == RouteRequestManager::kServiceRequest &&
                             status.recalculation == 1;
  GotoState(recalculation ? 15 : 17, true, false);
}

void DestinationSC::ShowFailure(int text, int state) {
  // Set before the state changes, so the new state finds the right text.
  messageTextId_ = text;
  GotoState(state, true, false);
}

void DestinationSC::OnStatusSlotEvent(int slot) {
  // The menu element follows the position in every state; the rest of the method matters only in
  // state 12.
  if (host_ != nullptr && host_->FindElement("DestinationExitMenu", 206) != nullptr) {
    bool valid = false;
    {
      LockGuard guard(&positionLock_);
      valid = lastValid_.fixStatus == PositionRecord::kValidFix;
    }
    const bool usable = valid && statusTable_ != nullptr && statusTable_->GetSlot(kGpsSlot) == 0;
    host_->EnableElement("DestinationExitMenu", 206, usable, true);
  }
  if (state_ != 12 || statusTable_ == nullptr) return;
  RouteRequestManager* request = selected_;
  if (request == nullptr) {
    if (GuidanceInfo* guidance = guidance_) {
      SnapshotLock lock(guidance);
      request = guidance->lastSuccessfulRequest;
    }
  }
  if (request == nullptr) return;
  const StatusCopy status = ReadStatus(guidance_, request);
  // For a request that needs no connection this also overwrites a failed connection's value, so
  // the check below cannot stop it. The conditions further down then pass or skip it by
  // needsConnection.
  if (!status.needsConnection) {
    statusTable_->SetSlot(kCommunicationSlot, 1);
    statusTable_->SetSlot(kConnectionSlot, 1);
  }
  auto slotValue = [this](int number) { return statusTable_->GetSlot(number); };
  if (slotValue(kConnectionSlot) == kConnectionFailed) {
    retryAllowed_ = true;
    ShowFailure(3000, 21);
    return;
  }
  // Nothing is connected or continued until the position is there; the next slot event checks
  // again.
  if (status.needsPosition && (slotValue(kGpsSlot) != 0 || slotValue(kDeviceSlot) != 0)) return;
  // A change of the connection slot itself does not call Connect, so an attempt's own progress
  // does not set off another one.
  if (slotValue(kCommunicationSlot) == 0 && slotValue(kConnectionSlot) != 0 && status.needsConnection &&
      (slot != kConnectionSlot || slotValue(kConnectionSlot) == kConnectionFailed)) {
    // A missing connection object counts as answer 1 and shows the same message as a failed
    // attempt.
    const int answer = connection_ != nullptr ? connection_->Connect() : 1;
    if (answer == 1) {
      ShowFailure(3002, 21);
      return;
    }
    if (answer == 2) {
      ShowFailure(3004, 21);
      return;
    }
  }
  // The request goes on only when each thing it needs is there and it still waits at code 1, the
  // code that led to state 12. Once its code has moved on, further slot events do not continue it
  // again.
  if ((slotValue(kConnectionSlot) == 0 || !status.needsConnection) &&
      (slotValue(kGpsSlot) == 0 || !status.needsPosition) && status.state == RouteRequestManager::kRunning &&
      status.code == 1) {
    request->ContinueRequest();
  }
  if ((slotValue(kConnectionSlot) != 0 || slotValue(kCommunicationSlot) != 0) && status.needsConnection &&
      (connection_ == nullptr || !connection_->EnsureConnected())) {
    ShowFailure(3002, 21);
  }
}

void DestinationSC::OnDestinationReached() {
  // A last index below 2 means a start and at most one destination, so the tour is over and the
  // plan is deleted. Otherwise the reached stop, element 1, goes and the next one moves into its
  // place.
  if (tourPlan_.GetLastIndex() < 2) {
    SetTourMode(TourPlanModel::kModeSearchAround, true);
    DeleteTourPlan();
  } else {
    tourPlan_.RemoveElement(1);
    SaveTourPlan();
  }
  tourPlan_.SaveSnapshot();
}

void DestinationSC::OnStopOverReached() {
  // A plan of a start and one destination has no stop-over to take out: its route was not made
  // from this plan.
  if (tourPlan_.GetLastIndex() < 2) return;
  tourPlan_.RemoveElement(1);
  // The element being worked on stays the same one; the reached stop's place goes to the next.
  const int current = tourPlan_.GetCurrentIndex();
  // With element 3 being worked on, the index becomes 2 after the removal. An index of 1 stays and
  // now names the next stop.
  if (tourPlan_.GetMode() != TourPlanModel::kModeSingle && current > 1) tourPlan_.SetCurrentIndex(current - 1);
  SaveTourPlan();
  tourPlan_.SaveSnapshot();
}

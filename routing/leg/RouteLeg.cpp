/*
 * Takes one route leg from a block search at its start through the route calculation to a route
 * built from the trace record. Answers arrive in OnDataReady and OnRouteCalculated and move the
 * state on; Step, called repeatedly, does the building and hands the route to guidance. Work on
 * the state runs under lock_, with recordLock_ taken inside it for the trace record. Calls to
 * holders and listeners are gathered in an Outbox meanwhile and made by Deliver once lock_ is
 * released.
 */
#include "routing/leg/RouteLeg.h"

#include <cmath>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/Route.h"
#include "routing/leg/RouteLegOutbox.h"

namespace {
constexpr std::uint32_t kNoLink = 0xFFFFFFFFu;
// A trace longer than this is broken (a cycle of following entries).
constexpr int kMaxTraceWalk = 1000000;

// Sine of whole degrees, headings of 180 and more through sin(d) = -sin(d - 180).
double SineOfDegrees(int d) {
  // The remainder keeps the sign in C++: -90 stays -90, becomes 270 in the next line and gives
  // -sin(90) = -1.
  d %= 360;
  if (d < 0) d += 360;
  if (d >= 180) return -std::sin((d - 180) * M_PI / 180.0);
  return std::sin(d * M_PI / 180.0);
}
}  // namespace

RouteLeg::RouteLeg(LegOwner* owner, const MapPoint& destination, const std::vector<TraceRoutePoint>& vias,
                   const RouteOptions& options, std::int32_t value)
    : owner_(owner), destination_(destination), value_(value), vias_(vias), options_(options) {
  Init();
}

RouteLeg::RouteLeg(LegOwner* owner, const MapPoint& start, std::uint32_t startLink, const MapPoint& destination,
                   const std::vector<TraceRoutePoint>& vias, const RouteOptions& options, std::int32_t value)
    : owner_(owner), start_(start), destination_(destination), value_(value), vias_(vias), startLink_(startLink),
      options_(options) {
  Init();
}

void RouteLeg::Init() {
  // Without an owner there is no factory and no lock is made; StartCalculation then refuses to
  // start.
  lockFactory_ = owner_ != nullptr ? owner_->GetLockFactory() : nullptr;
  if (lockFactory_ != nullptr) {
    lock_.reset(lockFactory_->CreateLock());
    recordLock_.reset(lockFactory_->CreateLock());
    listLock_.reset(lockFactory_->CreateLock());
    nameLock_.reset(lockFactory_->CreateLock());
  }
  routes_.SetLock(listLock_.get());
  names_.SetLock(nameLock_.get());
}

RouteLeg::~RouteLeg() {
  // Comes first, while the map access is still there for cancelling requests. Holders that still
  // hold a version are called from here, so they must be alive.
  Reset();
  names_.SetRoute(nullptr, 0, nullptr);
  if (map_ != nullptr && owner_ != nullptr) owner_->ReleaseMapAccess(this, map_);
  map_ = nullptr;
}

int RouteLeg::GetState() {
  ScopedLock hold(lock_.get());
  return state_;
}

int RouteLeg::GetSubState() {
  ScopedLock hold(lock_.get());
  return subState_;
}

bool RouteLeg::IsRecalculating() {
  ScopedLock hold(lock_.get());
  return recalculating_ != 0;
}

Route* RouteLeg::GetRoute() {
  ScopedLock hold(lock_.get());
  return route_;
}

bool RouteLeg::IsComplete() {
  ScopedLock hold(lock_.get());
  return complete_ != 0;
}

bool RouteLeg::IsHandedOver() {
  ScopedLock hold(lock_.get());
  return handedOver_ != 0;
}

// Must be called without lock_, since the callees may call back into the leg. Holders come before
// the deletions because they are passed the route pointer; the requester of a rebuild is told
// last.
void RouteLeg::Deliver(Outbox& out) {
  for (const Outbox::HolderCall& c : out.holders) {
    switch (c.kind) {
      case Outbox::kRemoved: c.holder->OnRouteRemoved(c.route); break;
      case Outbox::kSuperseded: c.holder->OnRouteSuperseded(c.route); break;
      case Outbox::kRouteComplete: c.holder->OnRouteComplete(c.route); break;
      case Outbox::kDeleted: c.holder->OnRouteDeleted(c.route); break;
    }
  }
  for (Route* r : out.deleteRoutes) delete r;
  for (const Outbox::Event& e : out.events) {
    for (LegListener* l : listeners_) {
      switch (e.kind) {
        case Outbox::kCalcStarted: l->OnCalculationStarted(this); break;
        case Outbox::kProgress: l->OnProgress(this, e.a); break;
        case Outbox::kCalcEnded: l->OnCalculationEnded(this, e.a); break;
        case Outbox::kRecalcStarted: l->OnRecalculationStarted(this, e.a); break;
        case Outbox::kRecalcEnded: l->OnRecalculationEnded(this, e.a, e.b); break;
        case Outbox::kPublished: l->OnRoutePublished(this); break;
        case Outbox::kComplete: l->OnRouteComplete(this); break;
        case Outbox::kStopped: l->OnLegStopped(this); break;
      }
    }
  }
  if (out.rebuildDue && out.rebuild != nullptr) out.rebuild->OnRerouteResult(out.rebuildResult);
}

// With guidance attached the newest position sample counts; start_ is the fallback when there is
// no sample yet.
MapPoint RouteLeg::StartingPoint() {
  if (guidanceAttached_ != 0 && owner_ != nullptr) {
    PositionSample sample;
    if (owner_->GetLatestSample(&sample)) return sample.mapPosition;
  }
  return start_;
}

// The request points at vias_, options_ and the leg itself instead of copying them, so the leg
// must outlive it; ResetLocked cancels a request that is still known by its id.
LegCalculationRequest RouteLeg::MakeRequest(const MapPoint& from, int calcType) {
  LegCalculationRequest r;
  r.from = from;
  r.to = destination_;
  r.calcType = calcType;
  r.value = value_;
  r.vias = &vias_;
  r.options = &options_;
  r.startSource = this;
  r.progress = this;
  r.result = this;
  return r;
}

// True means the attempt was made, even if the search was answered at once and found no map data;
// listeners learn that from kCalcEnded. On false no event is sent and the leg's state is
// untouched.
bool RouteLeg::StartCalculation(bool startRequested, bool attach, GuidanceController* controller) {
  Outbox out;
  bool result = false;
  {
    ScopedLock hold(lock_.get());
    if (map_ == nullptr && owner_ != nullptr) map_ = owner_->GetMapAccess(this);
    if (lockFactory_ != nullptr && service_ != nullptr && map_ != nullptr && !(attach && controller == nullptr)) {
      // Has to precede the assignments below, because it clears guidanceAttached_ and controller_.
      // Those in turn must be set before StartingPoint chooses between the vehicle and start_.
      ResetLocked(out);
      state_ = kCalculating;
      subState_ = 1;
      if (startRequested) startRequested_ = 1;
      guidanceAttached_ = attach ? 1 : 0;
      if (attach) controller_ = controller;
      searchFound_ = 0;
      searchFailed_ = 0;
      searchPending_ = 1;
      const int answer =
          map_->SubmitBlockSearch(StartingPoint(), &searchFailed_, &searchFound_, this, &searchId_, kTagBlockSearch);
      // 0 means the search was settled within the call, so the next phase starts here; otherwise
      // OnDataReady starts it.
      if (answer == 0) {
        searchPending_ = 0;
        StartRouteCalculation(searchFailed_ == 0 && searchFound_ != 0, out);
      }
      result = true;
    }
  }
  Deliver(out);
  return result;
}

// Second phase, entered with lock_ held. Both failures report kCalcEnded without a kCalcStarted
// before it, so listeners must cope with an end that had no start.
void RouteLeg::StartRouteCalculation(bool found, Outbox& out) {
  if (!found) {
    state_ = kIdle;
    out.Add(Outbox::kCalcEnded, LegListener::kNoMapData);
    return;
  }
  // The starting point is fetched again: with guidance attached, the vehicle may have moved on
  // since the block search.
  LegCalculationRequest r = MakeRequest(StartingPoint(), kFirstCalculation);
  r.priority = guidanceAttached_ != 0 ? kGuidedPriority : kPlanningPriority;
  if (service_->RequestRoute(r, &requestId_)) {
    state_ = kCalculating;
    subState_ = 2;
    out.Add(Outbox::kCalcStarted);
    progress_ = 0;
  } else {
    state_ = kIdle;
    out.Add(Outbox::kCalcEnded, LegListener::kRefused);
  }
}

void RouteLeg::OnDataReady(std::uintptr_t id, std::uintptr_t tag, std::uintptr_t value) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    // The pending flag and the id must both fit, so a late answer to an earlier search is ignored.
    if (tag == kTagBlockSearch && searchPending_ != 0 && static_cast<int>(id) == searchId_) {
      searchPending_ = 0;
      if (state_ == kCalculating && subState_ == 1) StartRouteCalculation(searchFailed_ == 0 && searchFound_ != 0, out);
    } else if (tag == kTagPosition && positionPending_ != 0 && static_cast<int>(id) == positionId_) {
      positionPending_ = 0;
      // A request can succeed and still find no road, which arrives as kNoLink; the position
      // counts as known only with a real link.
      positionKnown_ = positionFailed_ == 0 && positionLink_ != kNoLink ? 1 : 0;
    } else if (tag == kTagShape) {
      OnSegmentShape(value, out);
    } else if (tag == kTagLinkInfo) {
      OnLinkInfo(value);
    } else if (tag == kTagName) {
      if (names_.OnDone(value)) ApplyFinishedNames();
    }
  }
  Deliver(out);
}

// The record passes to the leg here: each path either keeps it in record_ or marks it for return
// to the service. A result that nobody waits for any more is returned too.
void RouteLeg::OnRouteCalculated(int status, RouteTraceRegistry* record) {
  Outbox out;
  RouteTraceRegistry* discard = nullptr;
  {
    ScopedLock hold(lock_.get());
    if (state_ == kStopped) {
      discard = record;
    } else if (state_ == kCalculating && subState_ == 2) {
      if (status != 0) {
        state_ = kIdle;
        discard = record;
        out.Add(Outbox::kCalcEnded, status);
      } else {
        {
          ScopedLock recordHold(recordLock_.get());
          record_ = record;
        }
        state_ = kCalculated;
        subState_ = 0;
        out.Add(Outbox::kCalcEnded, 0);
      }
    } else if (recalculating_ != 0) {
      if (status == 0) {
        ScopedLock recordHold(recordLock_.get());
        // The old record is replaced under recordLock_ and discarded only after that lock is
        // released, so a reader holding the lock never loses the record it is using.
        discard = record_;
        record_ = record;
        // Only a requested recalculation sends the leg back to kCalculated; sub-state 3 then makes
        // Step pass false to BuildRoute. An internal one merely exchanges the record.
        if (recalculationKind_ == kRequested) {
          state_ = kCalculated;
          subState_ = 3;
        }
      } else {
        discard = record;
      }
      out.Add(Outbox::kRecalcEnded, recalculationKind_, status);
      recalculating_ = 0;
      recalculationKind_ = 0;
    } else {
      discard = record;
    }
    if (discard != nullptr && service_ != nullptr) service_->DiscardRoute(discard);
  }
  Deliver(out);
}

void RouteLeg::OnProgress(int percent) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    if (state_ != kStopped && percent != progress_) {
      progress_ = percent;
      out.Add(Outbox::kProgress, percent);
    }
  }
  Deliver(out);
}

// Displaces a running internal recalculation but not another requested one. Without a record there
// is nothing to recalculate, and the call has no effect.
void RouteLeg::RequestRecalculation(std::int32_t routeValue) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    if (state_ == kStopped || record_ == nullptr || service_ == nullptr) return;
    if (recalculating_ != 0) {
      if (recalculationKind_ == kRequested) return;
      service_->Cancel(requestId_, true);
    }
    routeValue_ = routeValue;
    recalculating_ = 1;
    recalculationKind_ = kRequested;
    PositionSample sample;
    MapPoint from = start_;
    if (owner_ != nullptr && owner_->GetLatestSample(&sample)) from = sample.mapPosition;
    LegCalculationRequest r = MakeRequest(from, kRequestedType);
    r.priority = kGuidedPriority;
    if (service_->RequestRecalculation(r, &requestId_)) {
      out.Add(Outbox::kRecalcStarted, kRequested);
    } else {
      // A refusal leaves the present record and route in use and sends no kRecalcStarted.
      recalculating_ = 0;
      recalculationKind_ = 0;
    }
  }
  Deliver(out);
}

// Expects lock_ to be held and leaves its events in the caller's outbox. Unlike a requested
// recalculation it never displaces a running one, so CheckDeparture may call it on every Step.
bool RouteLeg::Recalculate(const MapPoint& from, int calcType, Outbox& out) {
  if (state_ == kStopped || record_ == nullptr || recalculating_ != 0 || service_ == nullptr) return false;
  recalculating_ = 1;
  recalculationKind_ = kInternal;
  LegCalculationRequest r = MakeRequest(from, calcType);
  r.priority = kGuidedPriority;
  if (service_->RequestRecalculation(r, &requestId_)) {
    out.Add(Outbox::kRecalcStarted, kInternal);
    return true;
  }
  recalculating_ = 0;
  recalculationKind_ = 0;
  return false;
}

// Starts an internal recalculation once the matched vehicle is too far from the record's reference
// point. Runs under lock_; the route's own lock is held just long enough to read matched.
void RouteLeg::CheckDeparture(Outbox& out) {
  if (record_ == nullptr || route_ == nullptr || recalculating_ != 0 || guidanceAttached_ == 0 || owner_ == nullptr) {
    return;
  }
  bool matched = false;
  {
    RwLock* lock = route_->GetLock();
    if (lock != nullptr) lock->LockShared();
    matched = route_->matched != 0;
    if (lock != nullptr) lock->UnlockShared();
  }
  if (!matched) return;
  PositionSample sample;
  if (!owner_->GetLatestSample(&sample)) return;
  MapPoint p = sample.mapPosition;
  std::int32_t limit = 0;
  MapPoint reference;
  {
    ScopedLock recordHold(recordLock_.get());
    limit = record_->departureLimit;
    reference = record_->departureReference;
  }
  // A limit of 0 or less switches the check off.
  if (limit <= 0) return;
  // The limit is compared with hundreds of centimetres, that is metres: with a limit of 500, 50000
  // cm is still within it and 50100 cm is beyond.
  if (reference.DistanceCm(p) / 100 <= limit) return;
  // A vehicle that stands still or has no valid heading is recalculated from where it is;
  // otherwise the start is moved ahead to allow for the time the calculation takes.
  MapPoint q = p;
  if (sample.headingValid != 0 && sample.speed > 0 && sample.heading >= 0) {
    // The distance of 15 seconds at the present speed, in map units at this latitude.
    const int d = static_cast<int>(sample.speed * 10 / 36) * 15;
    // A speed of 72 gives 20 * 15 = 300 for d; at latitude 60, where the cosine is 0.5, that
    // becomes about 600 map units. A speed of 3 is cut to 0, and the point stays put.
    const int dm = static_cast<int>(d / std::cos(sample.position.latitude * M_PI / 180.0));
    const int dx = static_cast<int>(dm * SineOfDegrees(sample.heading));
    // sin(h - 270) equals cos(h), so whole-degree sines serve both axes: heading 0 moves the point
    // by dm along y only, heading 90 by dm along x only.
    const int dy = static_cast<int>(dm * SineOfDegrees(sample.heading - 270));
    q = MapPoint(p.x + dx, p.y + dy);
  }
  Recalculate(q, kDepartureType, out);
}

// Does one piece of work per call, chosen by state and sub-state. In kRoute, 5 completes the
// hand-over, 6 and 7 take turns building on and waiting for shapes, and 8 and 0 watch for
// departure. Sub-state 4 does nothing here, as it waits for OnManoeuvresAvailable.
bool RouteLeg::Step() {
  Outbox out;
  bool result = false;
  {
    ScopedLock hold(lock_.get());
    ApplyFinishedNames();
    switch (state_) {
      case kCalculated:
        if (startRequested_ != 0) {
          const int saved = subState_;
          subState_ = 0;
          state_ = kRoute;
          // After a failed build the saved sub-state is put back, so the next Step tries again
          // with the same argument. If BuildRoute changed the state itself, that change stands.
          if (!BuildRoute(saved != 3, out) && state_ == kRoute) {
            state_ = kCalculated;
            subState_ = saved;
          }
          result = true;
        }
        break;
      case kRoute:
        result = true;
        switch (subState_) {
          case 5:
            // Until a different sample arrives the sub-state stays 5, and the next Step looks
            // again.
            if (SameSampleAsHandOver()) break;
            ApplyManoeuvres(true, out);
            SetReady();
            Publish(out);
            published_ = 1;
            if (complete_ != 0) {
              subState_ = 0;
            } else {
              subState_ = 7;
              BuildMore(nullptr, true, out);
            }
            break;
          case 6:
            if (complete_ != 0) {
              subState_ = 0;
              result = false;
            } else {
              subState_ = 7;
              if (route_ != nullptr) BuildMore(nullptr, true, out);
            }
            break;
          case 7:
            // With no shape outstanding the leg returns to 6, where the next Step builds on;
            // complete_ ends this cycle.
            if (pendingShapes_ == 0) subState_ = 6;
            break;
          case 8:
            if (ApplyManoeuvres(false, out)) subState_ = 0;
            CheckDeparture(out);
            break;
          case 0:
            CheckDeparture(out);
            break;
          default:
            result = false;
            break;
        }
        break;
      case kStopped:
        // The clean-up after OnLegFinished happens here, on a later Step, and returns the leg to
        // kIdle.
        ResetLocked(out);
        break;
      default:
        break;
    }
  }
  Deliver(out);
  return result;
}

// Can come before or after the route is ready. A route already handed over or complete is given to
// the controller at once; an earlier one gets there as Step goes on.
void RouteLeg::AttachGuidance(GuidanceController* controller) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    if (state_ == kStopped || controller == nullptr) return;
    controller_ = controller;
    guidanceAttached_ = 1;
    if (route_ != nullptr && routes_.IsCurrent(route_)) out.Add(Outbox::kPublished);
    if (route_ != nullptr && (handedOver_ != 0 || complete_ != 0)) {
      // Also a route that became ready before guidance came (a leg built ahead without guidance,
      // or one the vehicle reached before its job switched guidance on): guidance would never get
      // it otherwise.
      controller_->SetRoute(0, route_);
      if (state_ == kRoute) {
        AwaitManoeuvres(out);
      } else if (ApplyManoeuvres(true, out)) {
        // A route kept while a new one is being made: it was ready before.
        SetReady();
      } else {
        // Manoeuvres are not there yet: sub-state 4 waits until the queue calls
        // OnManoeuvresAvailable, which moves it to 5 for Step to finish the hand-over.
        state_ = kRoute;
        subState_ = 4;
        controller_->GetQueue()->AddWaiter(this);
      }
    }
  }
  Deliver(out);
}

void RouteLeg::DetachGuidance() {
  ScopedLock hold(lock_.get());
  guidanceAttached_ = 0;
  // Sub-states 4, 5 and 8 depend on guidance and would hold the leg up without it. A complete
  // route comes to rest in 0; an unfinished one goes on being built from 6.
  if (state_ == kRoute && (subState_ == 4 || subState_ == 5 || subState_ == 8)) subState_ = complete_ != 0 ? 0 : 6;
  if (controller_ != nullptr) {
    controller_->GetQueue()->ClearWaiters();
    controller_->SetRoute(0, nullptr);
    controller_ = nullptr;
  }
}

Route* RouteLeg::AcquireRoute(RouteHolder* holder, bool anyReady) {
  ScopedLock hold(lock_.get());
  return routes_.AcquireRoute(holder, anyReady);
}

// Gives back one hold and clears the caller's pointer in every case. The route is deleted only
// when its version is superseded and this was the last hold.
void RouteLeg::ReleaseRoute(Route** route, RouteHolder* holder) {
  Route* doomed = nullptr;
  {
    ScopedLock hold(lock_.get());
    bool releasable = false;
    if (*route != nullptr && routes_.ReleaseHolder(*route, holder, &releasable) && releasable) {
      routes_.RemoveEntry(*route);
      // The leg still uses route_, so it survives the loss of its entry; ResetLocked deletes it
      // later because it then finds no entry for it.
      if (*route != route_) doomed = *route;
    }
  }
  // Deleted outside lock_; with its entry already removed, nobody can acquire the route in
  // between.
  delete doomed;
  *route = nullptr;
}

bool RouteLeg::IsKnownRoute(const Route* route) {
  ScopedLock hold(lock_.get());
  return route != nullptr && routes_.FindEntry(route) != nullptr;
}

bool RouteLeg::HasResult() {
  ScopedLock hold(lock_.get());
  return state_ != kIdle && state_ != kCalculating;
}

// Fails only without a record. A complete route answers with its last segment; before that, the
// trace is followed to its end.
bool RouteLeg::GetEndLink(std::uint32_t* link) {
  ScopedLock hold(lock_.get());
  ScopedLock recordHold(recordLock_.get());
  if (record_ == nullptr) return false;
  if (complete_ != 0 && route_ != nullptr && route_->GetSegmentCount() > 0) {
    *link = route_->GetSegmentAt(route_->GetSegmentCount() - 1)->linkId;
    return true;
  }
  // The end of the trace: the last of the following entries from the start link.
  const TraceLinkEntry* entry = record_->FindLinkEntry(record_->startLink);
  int steps = 0;
  while (entry != nullptr && entry->next != nullptr && steps < kMaxTraceWalk) {
    entry = entry->next;
    ++steps;
  }
  // A missing start entry or a walk that hit the limit gives no usable end, so the destination's
  // link is the answer.
  if (entry != nullptr && steps < kMaxTraceWalk) {
    *link = record_->GetLinkId(entry);
  } else {
    *link = destinationLink_;
  }
  return true;
}

// May come before the calculation ends: Step checks the flag once the state is kCalculated and
// builds nothing until it is set.
void RouteLeg::RequestStart() {
  ScopedLock hold(lock_.get());
  startRequested_ = 1;
}

void RouteLeg::SetStart(const MapPoint& start, std::uint32_t startLink) {
  ScopedLock hold(lock_.get());
  start_ = start;
  startLink_ = startLink;
}

void RouteLeg::SetStartLink(std::uint32_t startLink) {
  ScopedLock hold(lock_.get());
  startLink_ = startLink;
}

void RouteLeg::SetOptions(const RouteOptions& options) {
  ScopedLock hold(lock_.get());
  options_ = options;
}

RouteOptions RouteLeg::GetOptions() {
  ScopedLock hold(lock_.get());
  return options_;
}

bool RouteLeg::IsGuidanceAttached() {
  ScopedLock hold(lock_.get());
  return guidanceAttached_ != 0;
}

void RouteLeg::AddListener(LegListener* listener) {
  ScopedLock hold(lock_.get());
  if (listener != nullptr) listeners_.push_back(listener);
}

void RouteLeg::Reset() {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    ResetLocked(out);
  }
  Deliver(out);
}

// Returns the leg to idle with lock_ held. Deletions and holder calls go into the outbox, so the
// caller must pass it to Deliver after releasing the lock, or the routes leak.
void RouteLeg::ResetLocked(Outbox& out) {
  if (service_ != nullptr && requestId_ >= 0) service_->Cancel(requestId_, true);
  requestId_ = -1;
  state_ = kIdle;
  subState_ = 0;
  if (controller_ != nullptr) {
    controller_->GetQueue()->ClearWaiters();
    controller_->SetRoute(0, nullptr);
    controller_ = nullptr;
  }
  CancelMapRequests();
  names_.SetRoute(nullptr, 0, map_);
  searchPending_ = 0;
  positionPending_ = 0;
  positionKnown_ = 0;
  complete_ = 0;
  published_ = 0;
  handedOver_ = 0;
  section_ = -1;
  // A route with an entry is collected by the loop below; adding it here as well would delete it
  // twice.
  if (route_ != nullptr && routes_.FindEntry(route_) == nullptr) out.deleteRoutes.push_back(route_);
  route_ = nullptr;
  routes_.BeginIteration();
  LegRouteEntry* entry = nullptr;
  std::vector<Route*> versions;
  while (routes_.GetNext(&entry)) {
    // One call per hold: a holder that took the same version twice is told twice.
    for (RouteHolder* h : entry->holders) out.holders.push_back({h, entry->route, Outbox::kRemoved});
    entry->superseded = 1;
    versions.push_back(entry->route);
  }
  // The entries go now, so a holder that answers OnRouteRemoved with ReleaseRoute finds none and
  // cannot cause a second deletion.
  routes_.ClearAll();
  for (Route* r : versions) out.deleteRoutes.push_back(r);
  guidanceAttached_ = 0;
  {
    ScopedLock recordHold(recordLock_.get());
    if (record_ != nullptr && service_ != nullptr) service_->DiscardRoute(record_);
    record_ = nullptr;
  }
  recalculating_ = 0;
  recalculationKind_ = 0;
  routeValue_ = 0;
}

void RouteLeg::OnManoeuvresAvailable() {
  ScopedLock hold(lock_.get());
  if (state_ == kRoute && subState_ == 4) subState_ = 5;
}

// Accepting starts no new calculation: the leg steps back to kCalculated, and the next Step with a
// start requested builds the route again from the same record. A route that is no longer the
// current one gets kAlreadyRecalculating.
int RouteLeg::RequestRecalculation(Route* route, RerouteResultListener* requester) {
  ScopedLock hold(lock_.get());
  if (state_ == kStopped) return kLegFinished;
  if (state_ != kCalculated && state_ != kRoute) return kNotPossible;
  if (state_ == kRoute && route != nullptr && route == route_) {
    state_ = kCalculated;
    subState_ = 0;
    rebuildCallback_ = requester;
    return kAccepted;
  }
  return kAlreadyRecalculating;
}

void RouteLeg::LoadSegmentNames(Route* route, int segmentIndex, std::uint32_t) {
  // The caller may hold the route's lock shared: only the route's lock (shared, nested) and the
  // name lock after it are taken here, never the leg lock.
  if (route == nullptr) return;
  RwLock* lock = route->GetLock();
  if (lock != nullptr) lock->LockShared();
  names_.Request(route, segmentIndex, this, kTagName);
  if (lock != nullptr) lock->UnlockShared();
}

// Marks the leg stopped and tells the holders of this route. The route itself is not deleted here;
// it lives until the next Step or Reset clears the leg.
void RouteLeg::OnLegFinished(Route* route) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    state_ = kStopped;
    LegRouteEntry* entry = routes_.FindEntry(route);
    if (entry != nullptr) {
      for (RouteHolder* h : entry->holders) out.holders.push_back({h, route, Outbox::kDeleted});
    }
    out.Add(Outbox::kStopped);
  }
  Deliver(out);
}

void RouteLeg::ContinueAhead(Route* route) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    ApplyFinishedNames();
    if (state_ != kStopped && guidanceAttached_ != 0 && route != nullptr && route == route_) ApplyManoeuvres(false, out);
  }
  Deliver(out);
}

void RouteLeg::OnManoeuvrePassed(Route* route) {
  Outbox out;
  {
    ScopedLock hold(lock_.get());
    PassManoeuvre(route, out);
  }
  Deliver(out);
}

// Expects lock_ to be held. The current segment is copied under the route's shared lock, which is
// released before the controller is called.
void RouteLeg::PassManoeuvre(Route* route, Outbox& out) {
  ApplyFinishedNames();
  if (state_ == kStopped || guidanceAttached_ == 0 || route == nullptr || route != route_) return;
  int index = 0;
  {
    RwLock* lock = route->GetLock();
    if (lock != nullptr) lock->LockShared();
    index = route->position.currentSegment;
    if (lock != nullptr) lock->UnlockShared();
  }
  if (controller_ != nullptr) controller_->SetRoutePosition(index);
  // A complete route is left to Step, which repeats ApplyManoeuvres in sub-state 8 until it
  // succeeds. An unfinished one is served at once, except in 5 and 8, where Step does it anyway.
  if (complete_ != 0) {
    state_ = kRoute;
    subState_ = 8;
  } else if (subState_ != 8 && subState_ != 5) {
    ApplyManoeuvres(false, out);
  }
}

// Only passes the new segment index to the controller; applying manoeuvres is left to
// OnManoeuvrePassed and Step.
void RouteLeg::OnPositionAdvanced(Route* route) {
  ScopedLock hold(lock_.get());
  ApplyFinishedNames();
  if (state_ == kStopped || guidanceAttached_ == 0 || route == nullptr || route != route_) return;
  int index = 0;
  {
    RwLock* lock = route->GetLock();
    if (lock != nullptr) lock->LockShared();
    index = route->position.currentSegment;
    if (lock != nullptr) lock->UnlockShared();
  }
  if (controller_ != nullptr) controller_->SetRoutePosition(index);
}

bool RouteLeg::GetStartPoints(RoutePointsHolder* holder) {
  // No leg lock here (see guidanceAttached_): the start point and the owner never change.
  holder->positions.clear();
  holder->positions.push_back(StartingPoint());
  return true;
}

// A guided leg starts from the vehicle's link and fails while the owner has none; an unguided one
// answers with the stored start link.
bool RouteLeg::GetStartLink(std::uint32_t* link) {
  if (guidanceAttached_ != 0) return owner_ != nullptr && owner_->GetVehicleLink(link);
  *link = startLink_;
  return true;
}

int RouteLeg::GetStartPercent() { return guidanceAttached_ != 0 ? -1 : startPercent_; }

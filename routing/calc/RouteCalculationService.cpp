/*
 * Queues route calculation requests by priority, hands them one at a time to the calculator and
 * passes its progress and result back to the requester. A request goes from Queue into a slot;
 * Step, run after a wake, moves it to running_ and starts it, and OnRouteCalculated ends it and
 * wakes the worker for the next. The calculator calls back into this service under its own lock,
 * so starts, aborts and listener calls are made with lock_ left. The counters deliveries_ and
 * abortsInFlight_ cover the gaps this opens.
 */
#include "routing/calc/RouteCalculationService.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "routing/calc/RouteCalculator.h"

RouteCalculationService::~RouteCalculationService() {
  // Skipped when Shutdown has already emptied the slots and dropped the running request.
  if (!slots_.empty() || running_ != nullptr) Shutdown();
  delete lock_;
}

void RouteCalculationService::Wake() {
  if (worker_ != nullptr) worker_->Wake();
}

void RouteCalculationService::Init() {
  // The lock is created once and outlives Shutdown, so a later Init reuses it.
  if (lock_ == nullptr && lockFactory_ != nullptr) lock_ = lockFactory_->CreateLock();
  slots_.clear();
  for (int i = 0; i < kSlots; ++i) slots_.push_back(std::make_unique<RouteCalculationSlot>(static_cast<std::uint8_t>(i)));
  shuttingDown_ = 0;
  // Started last, when the slots exist and shuttingDown_ is cleared; before that Step would find
  // nothing to do.
  if (worker_ != nullptr) worker_->Start();
}

void RouteCalculationService::Shutdown() {
  // Set before anything is torn down: new requests are refused from here on, and a result that
  // still arrives is discarded without touching running_, which leaves its deletion to the code
  // below.
  shuttingDown_ = 1;
  if (worker_ != nullptr) worker_->Stop();
  if (calculator_ != nullptr) {
    bool active = false;
    if (calculator_->GetScheduler().PeekWaiting(active) != nullptr) calculator_->AbortCurrent();
  }
  ScopedLock guard(lock_);
  // Requests still queued are dropped without telling their listeners.
  for (auto& slot : slots_) {
    while (RouteCalcRequest* r = slot->TakeFirst(true)) delete r;
  }
  slots_.clear();
  delete running_;
  running_ = nullptr;
  busy_ = 0;
  cancelRequested_ = 0;
}

bool RouteCalculationService::Queue(int priority, std::uint8_t recalculation, const MapPoint& from, const MapPoint& to,
                                    int calcType, const WaypointLinks& links, const RouteOptions* options,
                                    RouteCalcPointSource* pointSource, RouteCalcProgressListener* progress,
                                    RouteCalcResultListener* result, int* idOut) {
  // False means that nothing was queued: no id is written and no listener will be called.
  if (shuttingDown_ != 0) return false;
  {
    ScopedLock guard(lock_);
    if (slots_.empty()) return false;
    auto* r = new RouteCalcRequest;
    r->id = ++counter_;
    r->priority = priority;
    r->recalculation = recalculation;
    r->from = from;
    r->to = to;
    r->calcType = calcType;
    r->waypointLinks = links;
    r->options = options;
    r->pointSource = pointSource;
    r->progressListener = progress;
    r->resultListener = result;
    // Written before the request is appended, under the lock the worker needs to take it, so the
    // requester knows the id before a result for it can arrive.
    if (idOut != nullptr) *idOut = r->id;
    slots_[static_cast<std::size_t>(RouteCalculationSlot::SlotIndexForPriority(priority))]->Append(r);
  }
  Wake();
  return true;
}

bool RouteCalculationService::RequestRoute(int priority, const MapPoint& from, const MapPoint& to, int calcType,
                                           const WaypointLinks& links, const RouteOptions* options,
                                           RouteCalcPointSource* pointSource, RouteCalcProgressListener* progress,
                                           RouteCalcResultListener* result, int* idOut) {
  return Queue(priority, 0, from, to, calcType, links, options, pointSource, progress, result, idOut);
}

bool RouteCalculationService::RequestRecalculation(int priority, const MapPoint& from, const MapPoint& to, int calcType,
                                                   const WaypointLinks& links, const RouteOptions* options,
                                                   RouteCalcPointSource* pointSource, RouteCalcProgressListener* progress,
                                                   RouteCalcResultListener* result, int* idOut) {
  return Queue(priority, 1, from, to, calcType, links, options, pointSource, progress, result, idOut);
}

// True when this call cancelled the request; false for an unknown or finished id, during shutdown,
// or when the running request already has a cancel on its way. A request still queued is removed
// at once, while the running one stays in running_ until OnRouteCalculated clears it.
bool RouteCalculationService::Cancel(int id, bool silent) {
  if (shuttingDown_ != 0) return false;
  RouteCalcResultListener* tell = nullptr;
  bool abort = false;
  {
    ScopedLock guard(lock_);
    if (busy_ != 0 && running_ != nullptr && running_->id == id) {
      // A silent cancel forgets the listeners even when a cancel is already on its way: the
      // requester may go right after it.
      if (silent) {
        running_->progressListener = nullptr;
        running_->resultListener = nullptr;
        running_->pointSource = nullptr;
      }
      if (cancelRequested_ != 0) return false;
      cancelRequested_ = 1;
      if (calculator_ == nullptr) return true;
      abort = true;
      // Keeps ProcessNext from starting another request until AbortCurrent has returned; otherwise
      // the abort could hit that next request instead of the cancelled one.
      ++abortsInFlight_;
    } else {
      RouteCalcRequest* found = nullptr;
      for (auto& slot : slots_) {
        found = slot->FindAndRemove(id);
        if (found != nullptr) break;
      }
      if (found == nullptr) return false;
      if (!silent) tell = found->resultListener;
      delete found;
    }
  }
  if (abort) {
    // The calculator takes its own lock to abort and asks this service for the start under it:
    // the abort is made with this service's lock left.
    calculator_->AbortCurrent();
    {
      ScopedLock guard(lock_);
      --abortsInFlight_;
    }
    // A step made during the abort may have left queued requests waiting, so the worker has to
    // look again.
    Wake();
    return true;
  }
  // A cancelled queued request never reaches the calculator, so its status 1 is reported from
  // here, after the lock is left.
  if (tell != nullptr) tell->OnRouteCalculated(1, nullptr);
  return true;
}

// Only this function's copy of the pointer is handed on by address; the caller's own pointer is
// not cleared and must not be used afterwards.
void RouteCalculationService::DiscardRoute(RouteTraceRegistry* route) {
  if (calculator_ != nullptr && route != nullptr) calculator_->ReleaseRoute(&route);
}

std::int32_t RouteCalculationService::GetLastNaviMode() const {
  return calculator_ != nullptr ? calculator_->GetLastNaviMode() : 0;
}

// Counts waiting requests only; the running one has already left its slot.
int RouteCalculationService::QueuedCount() const {
  ScopedLock guard(lock_);
  int n = 0;
  for (const auto& slot : slots_) n += slot->Count();
  return n;
}

// Lower slots go first: with id 7 in slot 2 and id 9 in slot 0, id 9 is taken although it came
// later. The caller holds the lock.
RouteCalcRequest* RouteCalculationService::TakeRequest() {
  for (auto& slot : slots_) {
    if (RouteCalcRequest* r = slot->TakeFirst(true)) return r;
  }
  return nullptr;
}

// Returns false when shutting down, busy or without queued requests. True means there was work,
// even if ProcessNext could not start it yet and it stays queued.
bool RouteCalculationService::Step() {
  if (shuttingDown_ != 0) return false;
  RouteCalcRequest* request = nullptr;
  {
    ScopedLock guard(lock_);
    if (busy_ != 0) return false;
    bool queued = false;
    for (const auto& slot : slots_) queued = queued || slot->Count() != 0;
    if (!queued) return false;
    request = ProcessNext();
    // The request's options and waypoint links are the requester's, read while the request is
    // handed over with the lock left: a requester cancelled silently meanwhile waits until it is
    // seen handing nothing (IsDelivering) before it goes.
    if (request != nullptr) ++deliveries_;
  }
  if (request == nullptr) return true;
  // The calculator is started with the lock left: while it calculates it asks this service for the
  // start (GetStartLink, GetStartPoints) with its own lock held. The request stays running_ (busy_
  // set) meanwhile, so a cancel that comes in between is caught here.
  const bool started = RunRequest(request);
  bool cancelled = false;
  {
    ScopedLock guard(lock_);
    --deliveries_;
    // The request may already have finished and been deleted, so its pointer is only compared
    // here, not followed.
    cancelled = started && cancelRequested_ != 0 && running_ == request;
  }
  if (!started) {
    OnRouteCalculated(2, nullptr);  // told after the lock is left
  } else if (cancelled && calculator_ != nullptr) {
    calculator_->AbortCurrent();
  }
  return true;
}

// Called with the lock held. The checks come before TakeRequest, so a request that cannot start
// now keeps its place in its slot.
RouteCalcRequest* RouteCalculationService::ProcessNext() {
  if (busy_ != 0 || calculator_ == nullptr || abortsInFlight_ != 0) return nullptr;
  if (calculator_->GetScheduler().HasWaitingRequest()) return nullptr;
  running_ = TakeRequest();
  if (running_ == nullptr) return nullptr;
  busy_ = 1;
  return running_;
}

// Passes the service itself for the callbacks, so that listeners and point source are looked up in
// running_ at each call and a silent cancel takes effect during the calculation.
bool RouteCalculationService::RunRequest(RouteCalcRequest* request) {
  RoutePointsHolder holder;
  holder.id = -1;
  holder.positions.push_back(request->from);
  const RouteOptions defaults;
  const RouteOptions& options = request->options != nullptr ? *request->options : defaults;
  if (request->recalculation != 0) {
    return calculator_->StartRecalculation(request->calcType, holder, request->to, request->waypointLinks, this, this, this,
                                           options);
  }
  return calculator_->StartCalculation(request->calcType, holder, request->to, request->waypointLinks, this, this, this, options);
}

void RouteCalculationService::OnProgress(int percent) {
  if (shuttingDown_ != 0) return;
  RouteCalcProgressListener* listener = nullptr;
  {
    ScopedLock guard(lock_);
    if (busy_ != 0 && running_ != nullptr) listener = running_->progressListener;
    // Counted only with a listener, to match the decrement after the call.
    if (listener != nullptr) ++deliveries_;
  }
  if (listener == nullptr) return;
  listener->OnProgress(percent);
  ScopedLock guard(lock_);
  --deliveries_;
}

// Covers the handover of a request, progress calls and result calls for all requesters together,
// so it can be true because of someone else's request.
bool RouteCalculationService::IsDelivering() const {
  ScopedLock guard(lock_);
  return deliveries_ != 0;
}

// Ends the running request. A listener that gets a route takes over its ownership.
void RouteCalculationService::OnRouteCalculated(int status, RouteTraceRegistry* route) {
  if (shuttingDown_ != 0) {
    if (route != nullptr) DiscardRoute(route);
    return;
  }
  RouteCalcResultListener* listener = nullptr;
  {
    ScopedLock guard(lock_);
    if (busy_ != 0 && running_ != nullptr) listener = running_->resultListener;
    if (listener != nullptr) ++deliveries_;
    // The request is cleared before its listener is told, so a Cancel with its id now finds
    // nothing and the next request may start during the call.
    busy_ = 0;
    cancelRequested_ = 0;
    delete running_;
    running_ = nullptr;
  }
  if (listener != nullptr) {
    listener->OnRouteCalculated(status, route);
    ScopedLock guard(lock_);
    --deliveries_;
  } else if (route != nullptr) {
    // Nobody takes it (cancelled silently): it is destroyed so that nothing leaks.
    DiscardRoute(route);
  }
  Wake();
}

// The point source is called with the lock held, unlike the listeners: a silent cancel clears
// pointSource under the same lock and so cannot return while the source is in use.
bool RouteCalculationService::GetStartPoints(RoutePointsHolder* holder) {
  if (shuttingDown_ != 0) return false;
  ScopedLock guard(lock_);
  if (busy_ == 0 || running_ == nullptr || running_->pointSource == nullptr) return false;
  return running_->pointSource->GetStartPoints(holder);
}

bool RouteCalculationService::GetStartLink(std::uint32_t* link) {
  if (shuttingDown_ != 0) return false;
  ScopedLock guard(lock_);
  if (busy_ == 0 || running_ == nullptr || running_->pointSource == nullptr) return false;
  return running_->pointSource->GetStartLink(link);
}

int RouteCalculationService::GetStartPercent() {
  if (shuttingDown_ != 0) return -1;
  ScopedLock guard(lock_);
  // Without a running request or a point source the answer is -1, which lies outside the range of
  // a percentage.
  if (busy_ == 0 || running_ == nullptr || running_->pointSource == nullptr) return -1;
  return running_->pointSource->GetStartPercent();
}

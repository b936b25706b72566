/*
 * Turns a list of route points into legs, starts the first leg's calculation and lets the end of
 * each successful one start the next. The legs report back through the OnLeg callbacks, which turn
 * a leg's index and percentage into job progress for the listeners. Requests to recalculate or
 * restart only set flags; the next OnPosition carries them out, and otherwise hands the sample
 * stored by SetLastPosition to the legs. currentLeg_ marks the leg being driven, not the one being
 * calculated, and moves forward in OnLegFinished.
 */
#include "routing/job/RouteJob.h"

#include <algorithm>
#include <ostream>

#include "engine/GeoCoord.h"
#include "engine/Lockable.h"
#include "engine/ScopedLock.h"
#include "engine/RoutePoint.h"
#include "routing/Route.h"
#include "routing/RouteOptions.h"
#include "routing/job/RouteJobListener.h"

std::ostream& operator<<(std::ostream& os, const RouteJobLegSetup& setup) {
  os << "{start " << (setup.hasStart ? "" : "none ") << setup.startPosition.x << "," << setup.startPosition.y
     << " link " << setup.startLink << " -> " << setup.endPosition.x << "," << setup.endPosition.y << " refs";
  for (const MapReference& reference : setup.endReferences) os << " " << reference;
  return os << " kind " << setup.kind << " job " << setup.jobNumber << "}";
}

namespace {

MapPoint PositionOf(const RoutePoint& point) {
  MapPoint position;
  position.SetFromGeoCoord(GeoCoord(point.latitude, point.longitude));
  return position;
}

// 0 stands for a point without map references.
std::int32_t LinkOf(const RoutePoint& point) {
  const std::vector<MapReference>& references = point.GetMapReferences();
  return references.empty() ? 0 : references.front().c;
}

// The percentage of a reference of kind 2 (a point on its link); -1 for any other.
std::int32_t PercentOf(const RoutePoint& point) {
  const std::vector<MapReference>& references = point.GetMapReferences();
  // The || binds tighter than the ?:, so an empty list gives -1 before front() is read.
  return references.empty() || references.front().b != 2 ? -1 : references.front().a;
}

}  // namespace

RouteJob::RouteJob(const RoutePoint* start, const std::vector<const RoutePoint*>& points,
                   const RouteOptions& options, std::int32_t kind, RouteJobLegFactory* legs, std::int32_t number)
    : factory_(legs) {
  // Must come before BuildLegs, which copies the number into each leg's setup.
  jobNumber = number;
  BuildLegs(start, points, options, kind);
}

RouteJob::~RouteJob() {
  Reset();
  ScopedLock guard(listenerLock_.get());
  listeners_.clear();
}

void RouteJob::SetListenerLock(Lockable* lock) { listenerLock_.reset(lock); }

// Working on a copy lets the callbacks run without the lock, so a listener may add or remove
// listeners from within its call. One removed meanwhile can still receive a call that is under
// way.
std::vector<RouteJobListener*> RouteJob::CopyListeners() const {
  ScopedLock guard(listenerLock_.get());
  return listeners_;
}

void RouteJob::Retire() {
  // Set before the legs are reset, so that anything they report during it is dropped by the
  // retired_ checks in the callbacks.
  retired_ = true;
  {
    ScopedLock guard(listenerLock_.get());
    listeners_.clear();
  }
  started_ = false;
  withGuidance_ = false;
  currentLeg_ = nullptr;
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) {
    if (leg) leg->Reset();
  }
}

void RouteJob::Reset() {
  started_ = false;
  withGuidance_ = false;
  routeAnnounced_ = false;
  hasStart_ = false;
  currentLeg_ = nullptr;
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) {
    if (leg) leg->Reset();
  }
  legs_.clear();
}

// Leg i ends at points[i] and starts at points[i - 1], or at start for leg 0. Three points A, B, C
// give three legs: start to A, A to B, B to C. With a null start, leg 0 has no start and Start
// refuses until SetStart is called.
void RouteJob::BuildLegs(const RoutePoint* start, const std::vector<const RoutePoint*>& points,
                         const RouteOptions& options, std::int32_t kind) {
  Reset();
  legCount_ = static_cast<int>(points.size());
  for (int i = 0; i < legCount_; ++i) {
    RouteJobLegSetup setup;
    const RoutePoint* from = i == 0 ? start : points[i - 1];
    if (from != nullptr) {
      setup.hasStart = true;
      setup.startPosition = PositionOf(*from);
      setup.startLink = LinkOf(*from);
      setup.startPercent = PercentOf(*from);
    }
    if (points[i] != nullptr) {
      setup.endPosition = PositionOf(*points[i]);
      setup.endReferences = points[i]->GetMapReferences();
    }
    setup.options = &options;
    setup.kind = kind;
    setup.jobNumber = jobNumber;
    std::unique_ptr<RouteJobLeg> leg = factory_ != nullptr ? factory_->CreateLeg(setup, this) : nullptr;
    // A null leg is stored too, so that index i in legs_ keeps matching points[i]. This is why the
    // loops over legs_ test each element.
    legs_.push_back(std::move(leg));
  }
  hasStart_ = start != nullptr;
  currentLeg_ = legs_.empty() ? nullptr : legs_.front().get();
}

RouteJobLeg* RouteJob::GetLeg(int index) const {
  // Checked against legs_.size() and not legCount_, because Reset empties legs_ but leaves
  // legCount_ as it was.
  if (index < 0 || index >= static_cast<int>(legs_.size())) return nullptr;
  return legs_[index].get();
}

int RouteJob::GetLegIndex(const RouteJobLeg* leg) {
  // Once the job is retired no leg has an index, which also stops callers that go by the index
  // alone.
  if (leg == nullptr || retired_) return -1;
  for (std::size_t i = 0; i < legs_.size(); ++i) {
    if (legs_[i].get() == leg) return static_cast<int>(i);
  }
  return -1;
}

MapPoint RouteJob::GetCurrentLegEnd() {
  RouteJobLeg* leg = currentLeg_.load();
  if (leg == nullptr) leg = GetLeg(0);
  return leg != nullptr ? leg->GetEndPosition() : MapPoint();
}

MapPoint RouteJob::GetFinalDestination() {
  RouteJobLeg* leg = GetLeg(static_cast<int>(legs_.size()) - 1);
  return leg != nullptr ? leg->GetEndPosition() : MapPoint();
}

bool RouteJob::TakeCurrentRoute(Route** route, RouteHolder* holder, int flag) {
  RouteJobLeg* leg = currentLeg_.load();
  return leg != nullptr && leg->TakeRoute(route, holder, flag);
}

void RouteJob::ReleaseRoute(Route* route, RouteHolder* holder) {
  // The route is only compared, never read: a leg reset on another thread may have deleted it
  // after telling its holders, and a holder gives such a route back all the same. A route of
  // another job is known to none of these legs.
  if (route == nullptr) return;
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) {
    if (leg && leg->IsKnownRoute(route)) {
      leg->ReleaseRoute(route, holder);
      return;
    }
  }
}

bool RouteJob::TakeLegRoute(int index, Route** route, RouteHolder* holder) {
  RouteJobLeg* leg = index < legCount_ ? GetLeg(index) : nullptr;
  if (leg == nullptr) return false;
  return leg->TakeRoute(route, holder, 0);
}

void RouteJob::GetLegEnds(std::vector<MapPoint>& ends) {
  ends.clear();
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) ends.push_back(leg ? leg->GetEndPosition() : MapPoint());
}

int RouteJob::FindLegOfRoute(const Route* route) {
  // This reads the route's job number, so the route must still exist, unlike in ReleaseRoute.
  if (route == nullptr || route->jobNumber != jobNumber) return -1;
  for (std::size_t i = 0; i < legs_.size(); ++i) {
    if (legs_[i] && legs_[i]->IsKnownRoute(route)) return static_cast<int>(i);
  }
  return -1;
}

int RouteJob::GetCurrentLegIndex() {
  const int index = GetLegIndex(currentLeg_);
  // Without a known current leg the answer is 0, so callers can use it directly as the first index
  // of a loop.
  return index < 0 ? 0 : index;
}

void RouteJob::RequestRecalculation(std::int32_t value) {
  // One request at a time: a new one is ignored while another is pending or running.
  if (!started_ || recalculationRequested_ || recalculating_ || restartRequested_ || restarting_) return;
  // The value is stored before the request flag, so that the position thread, once it sees the
  // flag, also sees the value. With value 0 the request is consumed in OnPosition without
  // recalculating anything.
  recalculationValue_ = value != 0;
  recalculationRequested_ = true;
}

bool RouteJob::RequestRestart() {
  if (!started_ || recalculationRequested_ || recalculating_ || restartRequested_ || restarting_) return false;
  restartRequested_ = true;
  // True means only that the request was accepted; OnPosition may still drop it.
  return true;
}

bool RouteJob::AddListener(RouteJobListener* listener) {
  if (listener == nullptr || retired_) return false;
  ScopedLock guard(listenerLock_.get());
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return false;
  listeners_.push_back(listener);
  return true;
}

void RouteJob::RemoveListener(RouteJobListener* listener) {
  ScopedLock guard(listenerLock_.get());
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RouteJob::SetStart(const MapPoint& position, std::int32_t link) {
  if (started_) return;
  RouteJobLeg* first = GetLeg(0);
  if (first != nullptr && !first->IsGuidanceAttached()) first->SetStart(position, link);
  hasStart_ = true;
}

bool RouteJob::Start(bool withGuidance) {
  if (started_ || !hasStart_) return false;
  withGuidance_ = withGuidance;
  // Set before the leg starts, because a leg that refuses reports to the listeners from inside
  // StartLeg. Start returns true even then; the failure reaches the listeners as the job's result.
  started_ = true;
  if (RouteJobLeg* leg = currentLeg_.load()) StartLeg(leg, withGuidance_);
  return true;
}

void RouteJob::StartLeg(RouteJobLeg* leg, bool attachGuidance) {
  if (!leg->StartCalculation(true, attachGuidance, controller_)) OnLegCalculated(leg, kLegNotStarted);
}

void RouteJob::ReworkCurrentLeg(std::int32_t value) {
  // Goes straight to the leg and leaves recalculating_ alone, so progress is still counted over
  // the whole job.
  if (RouteJobLeg* leg = currentLeg_.load()) leg->RequestRecalculation(value);
}

void RouteJob::SetOptions(const RouteOptions& options) {
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) {
    if (leg) leg->SetOptions(options);
  }
}

bool RouteJob::GetCurrentLink(std::int32_t* link) {
  return owner_ != nullptr && owner_->GetCurrentLink(link);
}

void RouteJob::EnableGuidance() {
  // Only the flag changes here; OnPosition attaches the current leg at the next new sample. Before
  // Start the call has no effect.
  if (started_ && !withGuidance_) withGuidance_ = true;
}

std::uint32_t RouteJob::ProgressLegCount() const {
  const int n = restarting_ ? restartLegCount_.load() : legCount_;
  // Tested before the cast: restartLegCount_ begins at -1, which as an unsigned divisor would be
  // huge.
  return n > 0 ? static_cast<std::uint32_t>(n) : 1u;
}

void RouteJob::OnLegProgress(RouteJobLeg* leg, std::uint32_t percent) {
  if (retired_) return;
  const int b = GetLegIndex(leg);
  if (b < 0) return;
  std::uint32_t overall;
  const int c = GetCurrentLegIndex();
  // A recalculation covers only the current leg and those after it, so progress is scaled to them.
  // With 3 legs, current leg 1 and leg 2 at 50 percent, this gives (1 * 100 + 50) / 2 = 75; in a
  // first calculation the same leg gives (2 * 100 + 50) / 3 = 83.
  if (recalculating_ && b >= c && legCount_ > c) {
    overall = (static_cast<std::uint32_t>(b - c) * 100u + percent) / static_cast<std::uint32_t>(legCount_ - c);
  } else {
    overall = (static_cast<std::uint32_t>(b) * 100u + percent) / ProgressLegCount();
  }
  const MapPoint end = leg->GetEndPosition();
  for (RouteJobListener* listener : CopyListeners()) listener->OnProgress(this, overall, percent, end);
}

void RouteJob::OnLegCalculated(RouteJobLeg* leg, int result) {
  if (retired_) return;
  const int a = GetLegIndex(leg);
  if (a < 0) return;
  std::uint32_t progress;
  const int c = GetCurrentLegIndex();
  if (recalculating_ && a >= c && legCount_ > c) {
    progress = (static_cast<std::uint32_t>(a - c + 1) * 100u) / static_cast<std::uint32_t>(legCount_ - c);
  } else {
    // The finished leg counts in full, hence a + 1: the first of 3 legs gives 33, the last 100.
    progress = (static_cast<std::uint32_t>(a + 1) * 100u) / ProgressLegCount();
  }
  const MapPoint end = leg->GetEndPosition();
  for (RouteJobListener* listener : CopyListeners()) {
    listener->OnProgress(this, progress, 100, end);
    listener->OnLegCalculated(this, end, result);
  }
  if (result != 0) {
    // The job stops here: later legs are not calculated.
    recalculating_ = false;
    restarting_ = false;
    for (RouteJobListener* listener : CopyListeners()) listener->OnJobFinished(this, result);
    return;
  }
  // A partial restart ends before the job's last leg: with restartLegCount_ 2 of 4 legs, the job
  // finishes after leg 1 and legs 2 and 3 keep their results. The flag is cleared before the
  // listeners are told, so that a new request made from their callback is not refused because of
  // it.
  if (restarting_ && a + 1 == restartLegCount_) {
    restarting_ = false;
    for (RouteJobListener* listener : CopyListeners()) listener->OnJobFinished(this, 0);
    return;
  }
  if (a + 1 == legCount_) {
    recalculating_ = false;
    restarting_ = false;
    for (RouteJobListener* listener : CopyListeners()) listener->OnJobFinished(this, 0);
    return;
  }
  RouteJobLeg* next = GetLeg(a + 1);
  if (next == nullptr) return;
  std::int32_t link = 0;
  // The next leg gets its start link before it is started, so that it is calculated from the link
  // where this route ends.
  if (leg->GetEndLink(&link)) next->SetStartLink(link);
  // Later legs are calculated ahead without guidance; OnLegFinished attaches it when they become
  // current.
  StartLeg(next, false);
}

void RouteJob::OnLegValue(RouteJobLeg* leg, std::int32_t value) {
  if (retired_) return;
  const MapPoint end = leg->GetEndPosition();
  const bool guided = leg->IsGuidanceAttached();
  for (RouteJobListener* listener : CopyListeners()) listener->OnLegEvent(this, end, guided, value);
}

void RouteJob::OnLegValuePair(RouteJobLeg* leg, std::int32_t a, std::int32_t b) {
  if (retired_) return;
  const MapPoint end = leg->GetEndPosition();
  const bool guided = leg->IsGuidanceAttached();
  for (RouteJobListener* listener : CopyListeners()) listener->OnLegEventPair(this, end, guided, a, b);
}

void RouteJob::OnLegRouteReady(RouteJobLeg* /*leg*/) {
  if (retired_) return;
  // Listeners hear of a route once per calculation round; Reset, a recalculation and a restart
  // clear the flag.
  if (routeAnnounced_) return;
  for (RouteJobListener* listener : CopyListeners()) listener->OnRouteAvailable(this);
  routeAnnounced_ = true;
}

void RouteJob::OnLegRouteEnd(RouteJobLeg* leg) {
  if (retired_) return;
  const int index = GetLegIndex(leg);
  RouteJobLeg* next = index >= 0 ? GetLeg(index + 1) : nullptr;
  if (next == nullptr) return;
  std::int32_t link = 0;
  if (leg->GetEndLink(&link)) next->SetStartLink(link);
  // OnPosition reads this mark on the last leg to decide whether a restart may be partial.
  next->SetStartChanged(true);
}

void RouteJob::OnLegFinished(RouteJobLeg* /*leg*/) {
  if (retired_) return;
  // The leg that is finished is taken from currentLeg_, not from the argument.
  RouteJobLeg* leg = currentLeg_.load();
  const int index = GetLegIndex(leg);
  if (index < 0) return;
  if (index + 1 == legCount_) lastLegReached_ = true;
  for (RouteJobListener* listener : CopyListeners()) listener->OnLegFinished(this, index, lastLegReached_);
  leg->DetachGuidance();
  // currentLeg_ stays on the last leg, and lastLegReached_ keeps OnPosition from attaching
  // guidance to it again.
  if (lastLegReached_) return;
  RouteJobLeg* next = GetLeg(index + 1);
  if (next == nullptr) return;
  currentLeg_ = next;
  next->AttachGuidance(controller_);
}

void RouteJob::OnPosition() {
  // Sequence 0 always counts as new; any other number is new only if it differs from the previous
  // run's.
  const bool newSample = lastPosition_.sequence == 0 || lastPosition_.sequence != steppedSample_;
  steppedSample_ = lastPosition_.sequence;
  if (recalculationRequested_) {
    recalculationRequested_ = false;
    if (recalculationValue_) {
      routeAnnounced_ = false;
      // Legs already driven keep their results: with leg 1 of 3 current, legs 1 and 2 are reset
      // and leg 0 is not.
      for (int i = GetCurrentLegIndex(); i < static_cast<int>(legs_.size()); ++i) {
        if (legs_[i]) legs_[i]->Reset();
      }
      // Set before StartLeg, since a leg that refuses clears it at once through OnLegCalculated;
      // set afterwards, it would stay on and block later requests.
      recalculating_ = true;
      if (RouteJobLeg* leg = currentLeg_.load()) StartLeg(leg, withGuidance_);
    }
    recalculationValue_ = false;
    return;
  }
  if (restartRequested_) {
    restartRequested_ = false;
    const int current = GetCurrentLegIndex();
    // On the first leg a restart is dropped unless that leg was also the last and has been
    // finished, as in a job with one leg.
    if (current == 0 && !lastLegReached_) return;
    restarting_ = true;
    routeAnnounced_ = false;
    lastLegReached_ = false;
    RouteJobLeg* leg = currentLeg_.load();
    // Detached while leg is still the current one, before currentLeg_ goes back to the first.
    if (withGuidance_ && leg != nullptr) leg->DetachGuidance();
    // Only the legs before the current one are recalculated when the last leg already has a result
    // and its start moved; with no leg before it that would be none, so all of them are.
    RouteJobLeg* last = GetLeg(legCount_ - 1);
    const bool partial = last != nullptr && last->HasResult() && last->IsStartChanged() && current > 0;
    // Needed before StartLeg, as progress and the end of the restart depend on it. With leg 2 of 4
    // current, a partial restart counts 2 legs, so finishing leg 0 reports 50 percent instead of
    // 25.
    restartLegCount_ = partial ? current : legCount_;
    RouteJobLeg* first = GetLeg(0);
    currentLeg_ = first;
    if (first != nullptr) StartLeg(first, withGuidance_);
    return;
  }
  RouteJobLeg* leg = currentLeg_.load();
  // Guidance switched on by the requester comes with a new fix, not while the listeners run again
  // for the same one: whether the switch came before such a run depends on the threads' timing
  // (the requester hears of the finished job on the calculation's thread while the follower's
  // wake runs the listeners).
  if (newSample && !lastLegReached_ && withGuidance_ && leg != nullptr && !leg->IsGuidanceAttached()) {
    leg->AttachGuidance(controller_);
  }
  // Every leg gets the sample, not just the current one. A step that handled a request has
  // returned before this point.
  for (std::unique_ptr<RouteJobLeg>& leg : legs_) {
    if (leg) leg->OnPosition(lastPosition_);
  }
}

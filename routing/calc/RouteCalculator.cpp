/*
 * Carries a route calculation through numbered phases, a small step at a time, on the worker's
 * thread. StartCalculation and StartRecalculation have SetupSearch build a job and submit it to
 * the scheduler; Handle passes the job to RunPhases, and SetPhase does the work due on leaving one
 * phase and entering the next. Errors gather in status_, which RunPhases checks before it steps
 * further. Progress and results are only queued in reports_, and DeliverReports calls the
 * listeners later with no lock held. Init must succeed before jobs are started, and Shutdown takes
 * everything down again.
 */
#include "routing/calc/RouteCalculator.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/LinkId.h"
#include "engine/LockFactory.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/ScopedLock.h"
#include "engine/WorkerFactory.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/search/OrderedRouteSearch.h"
#include "routing/search/RouteSearchTypes.h"

// The parts are tied together by address, so they live and die with this object. It is itself the
// status sink and wake target of the expander, the stepper and the driver, and the wake target of
// both iterators. Locks are not wired here, since they exist only from Init on.
RouteCalculator::RouteCalculator()
    : registry_(&loader_, nullptr),
      stepper_(&registry_),
      limiter_(&stepper_, &mapper_, &registry_),
      seeds_(&stepper_, &registry_, &limiter_),
      driver_(&registry_, &profile_) {
  profile_.SetEvaluator(&evaluator_);
  evaluator_.SetProfile(&profile_);
  expander_.SetRegistry(&registry_);
  expander_.SetLoader(&loader_);
  expander_.SetEvaluator(&evaluator_);
  expander_.SetStatusSink(this);
  expander_.SetWakeTarget(this);
  stepper_.SetWakeTarget(this);
  stepper_.SetStatusSink(this);
  driver_.SetWakeTarget(this);
  driver_.SetStatusSink(this);
  mapper_.GetIterator().SetLoader(&loader_);
  mapper_.GetIterator().SetWakeTarget(this);
  limiter_.GetIterator().SetLoader(&loader_);
  limiter_.GetIterator().SetWakeTarget(this);
  SetSource(this);
}

// Shutdown leaves lock_ null, so an explicit Shutdown is not repeated here.
RouteCalculator::~RouteCalculator() {
  if (lock_ != nullptr) Shutdown();
  delete currentRouteJob_;
  currentRouteJob_ = nullptr;
}

void RouteCalculator::SetAllocator(MemoryPoolAdapter* allocator) {
  allocator_ = allocator;
  stepper_.SetAllocator(allocator);
  driver_.SetAllocator(allocator);
}

void RouteCalculator::SetBlockCache(BlockCache* cache) {
  loader_.SetBlockCache(cache);
  stepper_.SetBlockCache(cache);
  driver_.SetBlockCache(cache);
}

// The lock factory, allocator and worker must be set beforehand, because they are used or passed
// on here. After a failed step the locks stay in place, and Shutdown removes them.
bool RouteCalculator::Init() {
  if (lockFactory_ == nullptr) return false;
  lock_ = lockFactory_->CreateLock();
  schedulerLock_ = lockFactory_->CreateLock();
  stepperLock_ = lockFactory_->CreateLock();
  assemblerLock_ = lockFactory_->CreateLock();
  if (lock_ == nullptr || schedulerLock_ == nullptr || stepperLock_ == nullptr || assemblerLock_ == nullptr) return false;
  GetScheduler().SetLockable(schedulerLock_);
  GetScheduler().SetWorker(worker_);
  loader_.SetLock(lock_);
  bool ok = loader_.CreateList(allocator_);
  stepper_.SetLock(stepperLock_);
  driver_.SetLock(lock_);
  driver_.SetAssemblerLock(assemblerLock_);
  mapper_.GetIterator().SetLock(lock_);
  limiter_.GetIterator().SetLock(lock_);
  // The call stands to the left of the && so that the remaining parts are still set up after an
  // earlier failure; the result stays false all the same.
  ok = seeds_.IsUsable() && ok;
  ok = stepper_.Init() && ok;
  ok = driver_.Init() && ok;
  ok = evaluator_.SetProfileCode(&profileCode_) && ok;
  // Started last, because the worker may call Step at once and needs the locks and lists above.
  // Having no worker does not count as a failure.
  if (ok && worker_ != nullptr) ok = worker_->Start();
  return ok;
}

// The order matters: stop the worker, abort and report the jobs, release the data, detach the
// locks from their users, and only then delete the locks. A second call returns at once.
void RouteCalculator::Shutdown() {
  if (lock_ == nullptr) return;
  GetScheduler().SetWorker(nullptr);
  if (worker_ != nullptr) worker_->Stop();
  worker_ = nullptr;
  // Every job the scheduler holds is aborted (its listener hears status 1), also one that waits.
  for (int guard = 0; guard < 4 && (GetScheduler().HasActive() || GetScheduler().HasAborted()); ++guard) {
    // worker_ is already null, so this wakes nobody; the Finish call below takes the place of the
    // worker's next step.
    AbortCurrent();
    GetScheduler().Finish(false);
  }
  // Aborted jobs have only queued their results. They go out now, while schedulerLock_ still
  // exists and before lock_ is taken.
  DeliverReports();
  {
    ScopedLock guard(lock_);
    // A finished new calculation is kept for later recalculations, so it can still be here after
    // the scheduler has been emptied.
    delete currentRouteJob_;
    currentRouteJob_ = nullptr;
    driver_.Reset();
    stepper_.Shutdown();
    seeds_.Release();
    loader_.ReleaseUnused();
  }
  loader_.DestroyList();
  GetScheduler().SetLockable(nullptr);
  loader_.SetLock(nullptr);
  stepper_.SetLock(nullptr);
  driver_.SetLock(nullptr);
  driver_.SetAssemblerLock(nullptr);
  mapper_.GetIterator().SetLock(nullptr);
  limiter_.GetIterator().SetLock(nullptr);
  // Deleted only after the scheduler, loader, stepper, driver and iterators have had their lock
  // pointers cleared.
  delete assemblerLock_;
  delete stepperLock_;
  delete lock_;
  delete schedulerLock_;
  assemblerLock_ = stepperLock_ = lock_ = schedulerLock_ = nullptr;
}

// A new calculation resets the counter and gives "Routing0.log"; the first recalculation after it
// gives "Routing1.log".
void RouteCalculator::FormatDumpName() {
  // Bounded: the counter grows with every recalculation.
  std::snprintf(dumpFileName_, sizeof dumpFileName_, "%s%u.%s", "Routing", dumpCounter_, "log");
}

bool RouteCalculator::StartCalculation(int calcType, const RoutePointsHolder& start, const MapPoint& destination,
                                       const WaypointLinks& links, RouteCalcPointSource* pointSource,
                                       RouteCalcResultListener* resultListener, RouteCalcProgressListener* progressListener,
                                       const RouteOptions& options) {
  // lock_ is not held while the scheduler is asked or fed: its listener calls (an aborted job's
  // clean-up takes lock_) may be made by the thread that feeds it.
  bool active = false;
  if (GetScheduler().PeekWaiting(active) != nullptr) return false;
  {
    ScopedLock guard(lock_);
    dumpCounter_ = 0;
    FormatDumpName();
  }
  return SetupSearch(RouteCalcJob::kNewCalculation, calcType, start, destination, links, pointSource, resultListener,
                     progressListener, options);
}

// Refused when a status of 5 or more is recorded, when another job is waiting, or when there is no
// current route job to build on. lock_ is left between these checks, so OnActivated looks for the
// current route job again.
bool RouteCalculator::StartRecalculation(int calcType, const RoutePointsHolder& start, const MapPoint& destination,
                                         const WaypointLinks& links, RouteCalcPointSource* pointSource,
                                         RouteCalcResultListener* resultListener, RouteCalcProgressListener* progressListener,
                                         const RouteOptions& options) {
  // As for a new calculation, lock_ is not held while the scheduler is asked or fed.
  {
    ScopedLock guard(lock_);
    if (status_ >= 5) return false;
  }
  bool active = false;
  if (GetScheduler().PeekWaiting(active) != nullptr) return false;
  {
    ScopedLock guard(lock_);
    if (currentRouteJob_ == nullptr || currentRouteJob_->aborted != 0) return false;
    ++dumpCounter_;
    FormatDumpName();
  }
  return SetupSearch(RouteCalcJob::kRecalculation, calcType, start, destination, links, pointSource, resultListener,
                     progressListener, options);
}

// Returns false, with nothing submitted, when there are no waypoint links, when no memory is
// available for the targets, or when the scheduler refuses the job. The options and start points
// are copied into the job, while the listeners and the point source are kept as pointers and must
// outlive it.
bool RouteCalculator::SetupSearch(int kind, int calcType, const RoutePointsHolder& start, const MapPoint& destination,
                                  const WaypointLinks& links, RouteCalcPointSource* pointSource,
                                  RouteCalcResultListener* resultListener, RouteCalcProgressListener* progressListener,
                                  const RouteOptions& options) {
  const int n = links.entries != nullptr ? links.count : 0;
  if (n <= 0) return false;
  RouteSearch* search = nullptr;
  switch (calcType) {
    case 1:
      search = new RouteSearchType1(&expander_, this, 2048, 256, allocator_);
      break;
    case 2:
      search = new RouteSearchType2(&expander_, this, 512, 128, 4096, 1024, allocator_);
      break;
    case 3:
      search = new RouteSearchType3(&expander_, this, 64, 64, 256, 128, allocator_);
      break;
    default:
      // The usual calculation: the search in the order of cost, which ends at the route's start.
      search = new OrderedRouteSearch(&expander_, this, allocator_);
      break;
  }
  // A waypoint link yields two targets, one for either direction of travel: three links give six
  // targets, with link i at 2i and 2i + 1.
  const std::size_t count = static_cast<std::size_t>(2 * n);
  void* memory = allocator_ != nullptr ? allocator_->Allocate(count * sizeof(SearchTarget)) : nullptr;
  // A missing allocator ends here too, since memory is then null.
  if (memory == nullptr) {
    delete search;
    return false;
  }
  SearchTarget* targets = static_cast<SearchTarget*>(memory);
  // The allocator returns raw memory, so the targets are constructed in place. A null entry in the
  // links leaves its pair at these zeros.
  for (std::size_t i = 0; i < count; ++i) new (&targets[i]) SearchTarget{0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const WaypointLinkEntry* e = links.entries[i];
    SearchTarget& a = targets[2 * i];
    SearchTarget& b = targets[2 * i + 1];
    if (e == nullptr) continue;
    a.kind = b.kind = e->kind;
    a.link = e->link;
    b.link = e->link ^ link_id::kDirectionBit;
    // Seen from the opposite direction the position is the remainder: 30 percent becomes 30 for a
    // and 70 for b. The min keeps b from wrapping round when the entry holds more than 100.
    if (e->kind == 2) {
      a.percent = e->percent;
      b.percent = static_cast<std::uint8_t>(100 - std::min<int>(e->percent, 100));
    } else if (e->kind == 1) {
      a.percent = b.percent = 100;
    } else {
      a.percent = b.percent = 0;
    }
  }
  auto* job = new RouteCalcJob;
  job->allocator = allocator_;
  job->options = options;
  lastNaviMode_.store(job->options.naviMode, std::memory_order_relaxed);
  // On foot or by bicycle, road class 0, toll roads and tunnels are forced on, and changed is set
  // only if one of them was off. Traffic info is switched off unless the options ask for it in
  // these modes. Only the job's copy is altered, not the caller's options.
  if (job->options.naviMode == RouteOptions::kPedestrian || job->options.naviMode == RouteOptions::kBicycle) {
    RouteOptions& o = job->options;
    if (!o.useRoadClass0 || !o.useTollRoads || !o.useTunnels) o.changed = true;
    o.useRoadClass0 = o.useTollRoads = o.useTunnels = true;
    if (!o.useTrafficInfoIfPedestrianOrCyclist) o.useTrafficInfo = false;
  }
  job->kind = kind;
  job->firstPhase = 1;
  job->targetCount = static_cast<std::int32_t>(count);
  job->calcType = calcType;
  job->search = search;
  job->startPoints = start;
  job->destination = destination;
  job->targets = targets;
  job->pointSource = pointSource;
  job->resultListener = resultListener;
  job->progressListener = progressListener;
  job->reportProgress = 1;
  // The store's lock comes before the calculator's: the messages are copied now, with no lock of
  // the calculator held, and sorted by the seeds' blocks in the traffic phase.
  job->traffic = mapper_.CopyAround(job->startPoints.positions.empty() ? nullptr : &job->startPoints.positions[0], &job->options);
  // Once accepted, the job may already be running on the worker or even be deleted, so it must not
  // be touched after this call.
  if (!Submit(job)) {
    delete job;
    return false;
  }
  return true;
}

void RouteCalculator::AbortCurrent() {
  AbortActive();
  // The aborted job is retired (and its status reported) at the worker's next step.
  if (worker_ != nullptr) worker_->Wake();
}

// Statuses below 6 are kept only if none is recorded yet, while 6 and above also replace a
// recorded 1 to 4. So 3 followed by 7 ends as 7, 7 followed by 3 stays 7, and 5 followed by 7
// stays 5. RunPhases calls this with lock_ held, so the lock must let its own thread enter again.
int RouteCalculator::RecordStatus(int status) {
  ScopedLock guard(lock_);
  const int previous = status_;
  if (status < 6) {
    if (status_ == 0) status_ = status;
  } else if (status_ < 5) {
    status_ = status;
  }
  return previous;
}

void RouteCalculator::WakeWorker() {
  if (worker_ != nullptr) worker_->Wake();
}

// Reports are delivered after ProcessOne has returned, so RunPhases has left lock_ and a listener
// may call back into the calculator.
bool RouteCalculator::Step() {
  const bool more = ProcessOne();
  DeliverReports();
  return more;
}

bool RouteCalculator::Handle(QueuedRequest* request) { return RunPhases(static_cast<RouteCalcJob*>(request)); }

// Maps the expansion count to 30 to 70 percent, against 1024 expansions per registered block for
// motor vehicles and 2560 otherwise. With 10 blocks and 5120 expansions a motor vehicle gets 30 +
// 5120 * 40 / 10240 = 50, other modes 38. The count is capped at the limit, so the value never
// passes 70.
int RouteCalculator::SearchProgress(std::uint32_t m, int blocks, bool motorVehicle) {
  const std::uint64_t l = static_cast<std::uint64_t>(std::max(blocks, 0)) * (motorVehicle ? 2u : 5u) * 512u;
  // No registered block: nothing to measure the search against.
  if (l == 0) return 30;
  return 30 + static_cast<int>(std::min<std::uint64_t>(m, l) * 40 / l);
}

// Only queues the value, because the phases run with lock_ held and a listener must not be called
// under it. reports_ is guarded by schedulerLock_, not by lock_.
void RouteCalculator::Progress(RouteCalcJob* job, int percent) {
  if (job == nullptr || job->reportProgress == 0 || job->progressListener == nullptr) return;
  ScopedLock guard(schedulerLock_);
  reports_.push_back({job->progressListener, nullptr, static_cast<std::uint8_t>(percent), nullptr});
  reportsQueued_.store(true, std::memory_order_release);
}

// With a listener, the route travels in the report and is handed over with the result. Without one
// nobody would take it, so it is released here.
void RouteCalculator::QueueResult(RouteCalcResultListener* listener, int status, RouteTraceRegistry* route) {
  if (listener == nullptr) {
    if (route != nullptr) driver_.ReleaseRoute(&route);
    return;
  }
  ScopedLock guard(schedulerLock_);
  reports_.push_back({nullptr, listener, status, route});
  reportsQueued_.store(true, std::memory_order_release);
}

void RouteCalculator::DeliverReports() {
  if (!reportsQueued_.load(std::memory_order_acquire)) return;
  std::vector<Report> out;
  {
    // The flag is cleared under the same lock as the swap. A report queued afterwards sets it
    // again and waits for the next call, so none is lost, and the listeners below run with the
    // lock left.
    ScopedLock guard(schedulerLock_);
    out.swap(reports_);
    reportsQueued_.store(false, std::memory_order_relaxed);
  }
  for (const Report& r : out) {
    if (r.progress != nullptr) r.progress->OnProgress(r.value);
    if (r.result != nullptr) r.result->OnRouteCalculated(r.value, r.route);
  }
}

// targetLinks_ is a member, so the pointer passed in the input stays valid after this returns,
// until the next setup. The retry count goes along, so a repeated attempt differs from the first
// in its input.
void RouteCalculator::SetupSeeds(RouteCalcJob* job) {
  targetLinks_.clear();
  for (int i = 0; i < job->targetCount; ++i) targetLinks_.push_back(job->targets[i].link);
  SearchSeedInput input;
  input.start = &job->startPoints;
  input.destination = job->destination;
  input.targetLinks = targetLinks_.data();
  input.targetCount = targetLinks_.size();
  input.options = &job->options;
  input.retry = job->retryCount;
  seeds_.Setup(input);
}

// A new calculation replaces the current route job and deletes the one kept before. A
// recalculation leaves that job in place and frees only the seeds; the profile's options and the
// expander's restriction setting then remain those of the current route job.
void RouteCalculator::OnActivated(QueuedRequest* request) {
  auto* job = static_cast<RouteCalcJob*>(request);
  status_ = 0;
  if (job->kind == RouteCalcJob::kNewCalculation) {
    if (currentRouteJob_ != nullptr && currentRouteJob_ != job) delete currentRouteJob_;
    currentRouteJob_ = job;
    // The profile points into the job, so OnJobDropped has to clear this pointer before the job is
    // deleted.
    profile_.SetOptions(&job->options);
    expander_.SetIgnoreRestrictions(job->options.naviMode == RouteOptions::kPedestrian);
  } else {
    seeds_.Release();
  }
  // A recalculation runs its own search too: the expander reports to the search that runs.
  expander_.SetSearch(job->search);
  SetupSeeds(job);
  if (job->kind == RouteCalcJob::kNewCalculation || currentRouteJob_ != nullptr) {
    SetPhase(job, job->firstPhase);
  } else {
    // Nothing to recalculate: the job ends with status 2 instead of waiting for ever.
    status_ = 2;
    AbortActive();
  }
}

// A new calculation is not deleted here, because it stays the current route job. A recalculation
// ends here, and the expander is first turned back to the current job's search so that it does not
// keep a pointer to the finished one.
void RouteCalculator::OnCompleted(QueuedRequest* request) {
  auto* job = static_cast<RouteCalcJob*>(request);
  if (job->kind == RouteCalcJob::kRecalculation) {
    if (expander_.GetSearch() == job->search) expander_.SetSearch(currentRouteJob_ != nullptr ? currentRouteJob_->search : nullptr);
    delete job;
  }
}

void RouteCalculator::OnAborted(QueuedRequest* request) {
  auto* job = static_cast<RouteCalcJob*>(request);
  if (job->done != 0) {
    // The abort came after the job had queued its result (between its last step and the step's
    // finish): the job finished, and its requester hears that result only. A second report would
    // end whatever the requester started next. A new calculation stays the current route job, so
    // that it can still be recalculated.
    {
      ScopedLock guard(lock_);
      job->aborted = 0;
    }
    OnCompleted(job);
    return;
  }
  OnJobAborted(job);
}
void RouteCalculator::OnDropped(QueuedRequest* request) { OnJobDropped(static_cast<RouteCalcJob*>(request)); }

// The parts that work on the job are reset first, then SetPhase gives back the registry hand-over,
// blocks and seeds. The job itself goes last, in OnJobDropped, since the steps before still use
// it.
void RouteCalculator::OnJobAborted(RouteCalcJob* job) {
  stepper_.Reset();
  limiter_.Reset();
  mapper_.Reset();
  expander_.Release();
  driver_.Reset();
  SetPhase(job, 0);
  OnJobDropped(job);
}

// Shared end of jobs that were aborted and jobs dropped by the scheduler: pointers into the job
// are cleared, its final status is queued, and then it is deleted.
void RouteCalculator::OnJobDropped(RouteCalcJob* job) {
  if (job == currentRouteJob_) {
    currentRouteJob_ = nullptr;
    profile_.SetOptions(nullptr);
  }
  if (expander_.GetSearch() == job->search) expander_.SetSearch(currentRouteJob_ != nullptr ? currentRouteJob_->search : nullptr);
  // Status 2 marks a job that never started; anything else unrecorded is a cancel.
  const int status = status_ == 0 ? 1 : status_;
  // Cleared once it has been read: a leftover status of 5 or more would make StartRecalculation
  // refuse.
  status_ = 0;
  QueueResult(job->resultListener, status, nullptr);
  delete job;
}

// Leaves the old phase, then enters the new one, and stores the number last. Asking for the phase
// the job is already in does nothing, so entry work is not repeated.
void RouteCalculator::SetPhase(RouteCalcJob* job, std::int32_t phase) {
  if (job == nullptr || job->phase == phase) return;
  polls_ = 0;
  switch (job->phase) {
    case 2:
      // A retry after this phase asks the point source again. startLink itself is kept, because
      // phase 4 needs it for the goal.
      job->startLinkKnown = 0;
      break;
    case 3:
      Progress(job, 20);
      break;
    case 4:
      Progress(job, 30);
      break;
    case 5:
      Progress(job, 70);
      break;
    case 7:
      Progress(job, 90);
      break;
    default:
      break;
  }
  switch (phase) {
    // The common clean-up after a finished or aborted job; the job object is not touched apart
    // from its phase.
    case 0:
      registry_.EndHandOver();
      loader_.ReleaseUnused();
      seeds_.Release();
      break;
    case 3: {
      // Uses the messages copied in SetupSearch and the seeds from SetupSeeds, so both must come
      // before phase 3.
      mapper_.Collect(&seeds_, job->traffic);
      // Only a recalculation with traffic info starts the limiter, though phase 3 steps it in
      // either case.
      if (job->kind == RouteCalcJob::kRecalculation && job->options.useTrafficInfo) limiter_.Start(job);
      break;
    }
    case 4:
      // The search reaches only the blocks this calculation registered.
      registry_.EndHandOver();
      if (job->search != nullptr) {
        job->search->Reset();
        expander_.Reset();
        job->search->SetTargets(job->targets, job->targetCount);
      }
      break;
    case 6:
      mapper_.Restart();
      break;
    case 7:
      driver_.Start(job->targets, job->targetCount, &job->options);
      break;
    default:
      break;
  }
  job->phase = phase;
}

// Returns true only when the job has been set up for another attempt. Statuses above 4 always
// abort; 3 and 4 abort unless the target or start component asks for a retry.
bool RouteCalculator::CheckStatus(RouteCalcJob* job) {
  if (status_ > 4) {
    AbortActive();
    return false;
  }
  if (status_ == 3 || status_ == 4) {
    DestinationAreaComponent* target = seeds_.GetTargetComponent();
    CorridorComponent* start = seeds_.GetStartComponent();
    if ((target != nullptr && target->ShouldRetry(status_)) || (start != nullptr && start->ShouldRetry(status_))) {
      driver_.Reset();
      expander_.Release();
      loader_.ReleaseUnused();
      seeds_.Release();
      // Raised before SetupSeeds, which passes the count on to the seeds.
      ++job->retryCount;
      SetupSeeds(job);
      status_ = 0;
      // Set directly rather than through SetPhase, which would queue the progress of the phase
      // that failed, for instance 20 after an error in phase 3. Phase 1 is then entered as for a
      // fresh job.
      job->phase = 0;
      SetPhase(job, 1);
      return true;
    }
    AbortActive();
    return false;
  }
  return false;
}

// Makes one step of the current phase under lock_. A step result of 0 moves to the next phase, and
// 3 returns false, to go on after a wake-up. An error is only recorded and true returned, so that
// the next call finds it in CheckStatus and retries or aborts there.
bool RouteCalculator::RunPhases(RouteCalcJob* job) {
  ScopedLock guard(lock_);
  if (job == nullptr) return false;
  if (status_ != 0 && !CheckStatus(job)) return false;
  const bool motor = profile_.IsMotorVehicle();
  auto advance = [&](std::int32_t next) {
    SetPhase(job, next);
    return true;
  };
  switch (job->phase) {
    case 1: {
      const std::uint32_t block = job->targetCount > 0 ? link_id::BlockId(job->targets[0].link) : 0;
      const int r = stepper_.Step(seeds_.GetTargetComponent(), &block);
      if (r == 3) return false;
      // A component error that reported nothing still ends the job with a status.
      if (r == 4 && status_ == 0) RecordStatus(3);
      if (r != 0) return true;
      // The target's own block must be there, or the search has nothing to start from.
      if (registry_.FindInUse(block) == nullptr) {
        RecordStatus(3);
        return true;
      }
      return advance(2);
    }
    case 2: {
      // The source is asked once per call, with lock_ held, so it must not wait for a thread that
      // needs this lock. After kMaxStartLinkPolls unanswered calls status 7 is recorded, which
      // aborts the job at the next call.
      if (job->startLinkKnown == 0) {
        std::uint32_t link = 0;
        if (job->pointSource != nullptr && job->pointSource->GetStartLink(&link)) {
          job->startLink = link;
          job->startLinkKnown = 1;
        } else if (++polls_ >= kMaxStartLinkPolls) {
          RecordStatus(7);
        }
        return true;
      }
      const std::uint32_t block = link_id::BlockId(job->startLink);
      const int r = stepper_.Step(seeds_.GetStartComponent(), &block);
      if (r == 3) return false;
      if (r == 4 && status_ == 0) RecordStatus(3);
      return r == 0 ? advance(3) : true;
    }
    case 3: {
      const int r = limiter_.Step(job);
      if (r == 3) return false;
      if (r == 4 && status_ == 0) RecordStatus(3);
      return r == 0 ? advance(4) : true;
    }
    case 4: {
      // The start link found in phase 2 (its flag is cleared when that phase ends).
      if (job->search != nullptr && job->startLink != 0) job->search->SetGoal(job->startLink, &profile_, job->StartHasHeading());
      // A job without a search counts as an error and ends with status 7.
      const int r = job->search != nullptr ? job->search->SeedStep() : 4;
      if (r == 0) return advance(5);
      // Result 5 goes straight to phase 6 and leaves out the search steps of phase 5.
      if (r == 5) return advance(6);
      if (r == 3) return false;
      if (r == 4 && status_ == 0) RecordStatus(7);
      return true;
    }
    case 5: {
      // No null check is needed: phase 5 is entered only after SeedStep of this same search
      // returned 0.
      const int r = job->search->SearchStep();
      lastExpansions_ = job->search->GetExpansionCount();
      if (r == 2 || r == 3) Progress(job, SearchProgress(lastExpansions_, registry_.GetCount(), motor));
      if (r == 3) return false;
      if (r == 0) return advance(6);
      if (r == 4 && status_ == 0) RecordStatus(7);
      return true;
    }
    case 6: {
      const int r = mapper_.Step(&registry_);
      if (r == 3) return false;
      return r == 0 ? advance(7) : true;
    }
    case 7: {
      const int r = driver_.Step(job);
      if (r == 2 || r == 3) {
        // Measures the walk against 512 per created route link, from 70 to 90 percent: 4 links
        // give 2048, so a walked count of 1024 reports 80. With no links yet it stays at 70, which
        // also avoids dividing by zero.
        const std::int64_t c = static_cast<std::int64_t>(driver_.CreatedRouteLinkCount()) * 512;
        const int p = c == 0 ? 70 : static_cast<int>(70 + std::min<std::int64_t>(driver_.GetWalkedCount(), c) * 20 / c);
        Progress(job, p);
      }
      if (r == 3) return false;
      if (r == 4 && status_ == 0) RecordStatus(8);
      return r == 0 ? advance(8) : true;
    }
    case 8: {
      Progress(job, 100);
      // Queued after the 100 percent report, so the requester hears that first. The route is taken
      // from the driver before the clean-up of phase 0.
      QueueResult(job->resultListener, 0, driver_.TakeRoute());
      // An abort that arrives from here on is treated by OnAborted as a normal completion, so no
      // second result is queued.
      job->done = 1;
      SetPhase(job, 0);
      return true;
    }
    default:
      return false;
  }
}

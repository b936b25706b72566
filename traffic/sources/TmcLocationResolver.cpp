/*
 * Works through queued location requests record by record, with a worker for the steps and a
 * matcher for the search. Handle runs one step and passes a record's status to Report, which tells
 * the client and either moves to the next record or ends the request. The matcher calls
 * OnDataReady to wake a worker that is waiting for data. A worker must be set before Start, and
 * again after Stop, which deletes it.
 */
#include "traffic/sources/TmcLocationResolver.h"

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/ScopedLock.h"
#include "traffic/tmc/RequestObservers.h"
#include "traffic/tmc/TmcLocationClient.h"
#include "traffic/tmc/TmcLocationMatcher.h"
#include "traffic/tmc/TmcLocationRequest.h"

namespace {

// An unchecked cast: only TmcLocationRequest objects may be queued here.
TmcLocationRequest* AsLocationRequest(QueuedRequest* request) { return static_cast<TmcLocationRequest*>(request); }

}  // namespace

TmcLocationResolver::TmcLocationResolver(const MapFilesInfo* mapFiles, LockFactory* lockFactory, BlockCache* cache)
    : lockFactory_(lockFactory), matcher_(std::make_unique<TmcLocationMatcher>(mapFiles, cache)) {
  SetSource(this);
  matcher_->SetListener(this);
}

TmcLocationResolver::~TmcLocationResolver() { Stop(); }

bool TmcLocationResolver::Start() {
  if (started_) return true;
  if (lockFactory_ == nullptr || worker_ == nullptr) return false;
  matcherLock_.reset(lockFactory_->CreateLock());
  schedulerLock_.reset(lockFactory_->CreateLock());
  if (!matcherLock_ || !schedulerLock_) {
    matcherLock_.reset();
    schedulerLock_.reset();
    return false;
  }
  RequestScheduler& scheduler = GetScheduler();
  scheduler.SetLockable(schedulerLock_.get());
  scheduler.SetCancelListener(this);
  scheduler.SetWorker(worker_.get());
  if (!matcher_->Start(matcherLock_.get())) return false;
  started_ = worker_->Start();
  return started_;
}

// Also works when Start never ran or failed halfway, as the destructor relies on it. Both locks go
// last, each after its user (matcher, scheduler) has let go of it.
void TmcLocationResolver::Stop() {
  RequestScheduler& scheduler = GetScheduler();
  scheduler.SetWorker(nullptr);
  if (worker_ != nullptr) {
    if (started_) worker_->Stop();
    // Taken only after the worker has stopped, since its steps need this lock too; OnDataReady
    // reads worker_ under it.
    ScopedLock hold(matcherLock_.get());
    worker_.reset();
  }
  started_ = false;
  // Every request still held goes back to its sender once, the slots empty (the aborted one would
  // otherwise never be retired, with no worker left to step).
  scheduler.ReleaseAll();
  matcher_->Stop();
  matcher_->Start(nullptr);  // lets go of the lock deleted next (the matcher stops again when deleted)
  matcherLock_.reset();
  scheduler.SetLockable(nullptr);
  schedulerLock_.reset();
}

int TmcLocationResolver::MatchStep(TmcLocationRequest* request) { return matcher_->Step(request); }

bool TmcLocationResolver::Handle(QueuedRequest* queued) {
  TmcLocationRequest* request = AsLocationRequest(queued);
  if (request == nullptr) return false;
  std::int32_t status = 0;
  {
    ScopedLock hold(matcherLock_.get());
    // A nonzero status is a result not yet reported: it goes out before any further matching.
    if (request->status == 0) {
      while (!request->IsWaiting()) {
        if (!request->Advance()) {
          request->done = 1;
          return false;
        }
      }
      const int answer = MatchStep(request);
      if (answer == TmcLocationMatcher::kWaiting) return false;  // OnDataReady wakes the worker
      // Any other answer means the same record needs another step, so true is returned without a
      // report.
      if (answer != TmcLocationMatcher::kRecordDone && answer != TmcLocationMatcher::kStatusStored) return true;
    }
    // A status stored by the step or, while the worker slept, by a completion of a read.
    status = request->status;
    // Taken and cleared under the lock, so the next record starts from 0 and the client is called
    // with the lock released.
    request->status = 0;
  }
  return Report(request, status);
}

// Below 6 only the record is finished, from 6 on the whole request: 5 goes on to the next record,
// 6 aborts.
bool TmcLocationResolver::Report(TmcLocationRequest* request, std::int32_t status) {
  if (status >= 6) {
    // The worker's Finish right after this step retires the request.
    AbortActive();
    if (request->client != nullptr) request->client->OnProgress(status, request);
    return false;
  }
  if (request->client != nullptr) request->client->OnProgress(status, request);
  // A failed record is not tried again, also when the client did not withdraw it.
  return NextRecord(request);
}

bool TmcLocationResolver::NextRecord(TmcLocationRequest* request) {
  if (request->Advance()) return true;
  request->done = 1;
  return false;
}

void TmcLocationResolver::OnDataReady() {
  ScopedLock hold(matcherLock_.get());
  if (worker_ != nullptr) worker_->Wake();
}

void TmcLocationResolver::OnActivated(QueuedRequest* queued) {
  TmcLocationRequest* request = AsLocationRequest(queued);
  if (request->activationObserver != nullptr) request->activationObserver->OnActivated(request);
}

// The observer hears of the completion only when there is no client, whereas OnActivated tells it
// in either case.
void TmcLocationResolver::OnCompleted(QueuedRequest* queued) {
  TmcLocationRequest* request = AsLocationRequest(queued);
  if (request->client != nullptr) {
    request->client->OnCompleted(request);
  } else if (request->activationObserver != nullptr) {
    request->activationObserver->OnCompleted(request);
  }
}

void TmcLocationResolver::OnAborted(QueuedRequest* queued) {
  TmcLocationRequest* request = AsLocationRequest(queued);
  // The matcher lets go of the request before its sender is told.
  matcher_->Cancel();
  if (request->client != nullptr) {
    request->client->OnAborted(request);
  } else if (request->cancelObserver != nullptr) {
    request->cancelObserver->OnAborted(request);
  }
}

// Unlike an abort this leaves the matcher alone. A client gets the same call for both; only the
// observer can tell them apart.
void TmcLocationResolver::OnDropped(QueuedRequest* queued) {
  TmcLocationRequest* request = AsLocationRequest(queued);
  if (request->client != nullptr) {
    request->client->OnAborted(request);
  } else if (request->cancelObserver != nullptr) {
    request->cancelObserver->OnDropped(request);
  }
}

#include "engine/RequestScheduler.h"

#include "engine/QueuedRequest.h"
#include "engine/ScopedLock.h"
#include "engine/WorkerFactory.h"

void RequestScheduler::SetWorker(WorkerHandle* worker) {
  ScopedLock hold(lock_);
  worker_ = worker;
}

bool RequestScheduler::HasActive() const {
  ScopedLock hold(lock_);
  return active_ != nullptr;
}

bool RequestScheduler::HasPending() const {
  ScopedLock hold(lock_);
  return pending_ != nullptr;
}

bool RequestScheduler::HasAborted() const {
  ScopedLock hold(lock_);
  return aborted_ != nullptr;
}

QueuedRequest* RequestScheduler::GetActive() const {
  ScopedLock hold(lock_);
  return active_;
}

bool RequestScheduler::HasWaitingRequest() const {
  ScopedLock hold(lock_);
  if (aborted_ != nullptr) return pending_ != nullptr;
  return active_ != nullptr;
}

QueuedRequest* RequestScheduler::PeekWaiting(bool& isActive) const {
  ScopedLock hold(lock_);
  isActive = false;
  if (aborted_ != nullptr) return pending_;
  if (active_ != nullptr) {
    isActive = true;
    return active_;
  }
  return nullptr;
}

bool RequestScheduler::Submit(QueuedRequest* request) {
  ScopedLock hold(lock_);
  if (request == nullptr) return false;
  if (aborted_ != nullptr) {
    // The worker is busy retiring the aborted request; this one follows it.
    if (pending_ != nullptr) return false;
    pending_ = request;
    return true;
  }
  if (active_ != nullptr) return false;
  active_ = request;
  if (lifecycleListener_ != nullptr) lifecycleListener_->OnActivated(request);
  if (worker_ != nullptr) worker_->Wake();
  return true;
}

void RequestScheduler::AbortActive() {
  ScopedLock hold(lock_);
  if (aborted_ != nullptr) {
    if (pending_ != nullptr) {
      QueuedRequest* dropped = pending_;
      if (lifecycleListener_ != nullptr) lifecycleListener_->OnReleased(dropped);
      pending_ = nullptr;
      if (cancelListener_ != nullptr) cancelListener_->OnDropped(dropped);
    }
    return;
  }
  if (active_ != nullptr) {
    aborted_ = active_;
    aborted_->aborted = 1;
    active_ = nullptr;
  }
}

bool RequestScheduler::Finish(bool done) {
  ScopedLock hold(lock_);
  if (aborted_ != nullptr) {
    QueuedRequest* retired = aborted_;
    if (lifecycleListener_ != nullptr) lifecycleListener_->OnReleased(retired);
    if (cancelListener_ != nullptr) cancelListener_->OnAborted(retired);  // may delete the request
    aborted_ = nullptr;
    if (pending_ != nullptr) {
      active_ = pending_;
      pending_ = nullptr;
      if (lifecycleListener_ != nullptr) lifecycleListener_->OnActivated(active_);
      if (worker_ != nullptr) worker_->Wake();
      return true;
    }
    if (worker_ != nullptr) worker_->Pause();
    return false;
  }
  if (done && active_ != nullptr) {
    QueuedRequest* completed = active_;
    active_ = nullptr;
    if (lifecycleListener_ == nullptr) return false;
    lifecycleListener_->OnCompleted(completed);  // may submit the next request
    return active_ != nullptr;
  }
  return false;
}

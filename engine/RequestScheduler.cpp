/*
 * Moves requests through three slots, active, pending and aborted, and tells the listeners and the
 * worker about each move. Slots change under lock_, where the calls this causes are only queued;
 * MakeCalls then makes them without the lock, in order and on one thread at a time. While the
 * aborted slot is taken, the active one is empty and a new request waits as pending, until the
 * worker's Finish retires the aborted request and promotes it. Two activation counters keep a
 * request from the worker until OnActivated has returned.
 */
#include "engine/RequestScheduler.h"

#include <thread>

#include "engine/QueuedRequest.h"
#include "engine/ScopedLock.h"
#include "engine/WorkerFactory.h"

// On return no call to the previous worker is running, so the caller may let go of it. It must not
// be called from within Wake or Pause, whose own count would keep it waiting.
void RequestScheduler::SetWorker(WorkerHandle* worker) {
  for (;;) {
    {
      ScopedLock hold(lock_);
      // New calls read the new worker; calls already on their way end in a moment.
      worker_ = worker;
      if (workerCalls_ == 0) return;
    }
    // Yielding happens outside the lock, which Make needs to count its call down.
    std::this_thread::yield();
  }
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
  // Until its listener has set it up, the request is not worked on.
  return activationMade_ == activationOwed_ ? active_ : nullptr;
}

// While an aborted request is being retired, only pending can hold the next one. Unlike GetActive,
// this also counts a request whose activation call is still owed.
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

// The caller holds lock_. The wake is queued behind the activation, so the worker finds the
// request ready. The number tells activations apart: if ReleaseAll and a new Submit come before
// the first call is made, that call sets made to 1 while 2 are owed, and the new request stays
// hidden.
void RequestScheduler::Activate(QueuedRequest* request) {
  active_ = request;
  ++activationOwed_;
  if (lifecycleListener_ != nullptr) {
    calls_.push_back({CallKind::kActivated, request, activationOwed_});
  } else {
    activationMade_ = activationOwed_;
  }
  calls_.push_back({CallKind::kWake, nullptr, 0});
}

// Holds the free place for one owner until its Submit or Unreserve; the same owner may reserve
// again. Null is refused because it stands for no reservation.
bool RequestScheduler::Reserve(const void* owner) {
  ScopedLock hold(lock_);
  if (owner == nullptr) return false;
  if (reservedBy_ != nullptr && reservedBy_ != owner) return false;
  const bool waiting = aborted_ != nullptr ? pending_ != nullptr : active_ != nullptr;
  if (waiting) return false;
  reservedBy_ = owner;
  return true;
}

void RequestScheduler::Unreserve(const void* owner) {
  ScopedLock hold(lock_);
  if (owner != nullptr && reservedBy_ == owner) reservedBy_ = nullptr;
}

bool RequestScheduler::Submit(QueuedRequest* request, const void* owner) {
  {
    ScopedLock hold(lock_);
    if (reservedBy_ != nullptr) {
      if (reservedBy_ != owner) return false;
      // The reservation is used up here even if the request is then turned down.
      reservedBy_ = nullptr;
    }
    if (request == nullptr) return false;
    if (aborted_ != nullptr) {
      // The worker is busy retiring the aborted request; this one follows it.
      if (pending_ != nullptr) return false;
      // No wake is queued: Finish activates this request, and wakes the worker, once the aborted
      // one is retired.
      pending_ = request;
      return true;
    }
    if (active_ != nullptr) return false;
    Activate(request);
  }
  MakeCalls();
  return true;
}

void RequestScheduler::AbortActive() {
  {
    ScopedLock hold(lock_);
    if (aborted_ != nullptr) {
      if (pending_ == nullptr) return;
      // A second abort before the worker has retired the first hits the request waiting behind it,
      // which was never activated and so is reported as dropped.
      calls_.push_back({CallKind::kReleased, pending_, 0});
      calls_.push_back({CallKind::kDropped, pending_, 0});
      pending_ = nullptr;
    } else if (active_ != nullptr) {
      aborted_ = active_;
      aborted_->aborted = 1;
      active_ = nullptr;
    }
  }
  MakeCalls();
}

// The match runs under lock_, so the request can't be retired or replaced between test and move. A
// pending request is not considered.
void RequestScheduler::AbortActiveIf(bool (*match)(const QueuedRequest&, const void*), const void* context) {
  {
    ScopedLock hold(lock_);
    if (aborted_ != nullptr || active_ == nullptr || !match(*active_, context)) return;
    aborted_ = active_;
    aborted_->aborted = 1;
    active_ = nullptr;
  }
  MakeCalls();
}

bool RequestScheduler::Finish(bool done) {
  bool more = false;
  bool completed = false;
  {
    ScopedLock hold(lock_);
    // A request whose activation call is still to be made is neither retired nor completed yet;
    // the worker is woken once that call was made.
    if (activationMade_ != activationOwed_) return false;
    // Abortion goes before completion: a request that was aborted after its work was done is still
    // reported as aborted.
    if (aborted_ != nullptr) {
      calls_.push_back({CallKind::kReleased, aborted_, 0});
      calls_.push_back({CallKind::kAborted, aborted_, 0});  // may delete the request
      aborted_ = nullptr;
      if (pending_ != nullptr) {
        QueuedRequest* promoted = pending_;
        pending_ = nullptr;
        Activate(promoted);
        more = true;
      } else {
        calls_.push_back({CallKind::kPause, nullptr, 0});
      }
    } else if (done && active_ != nullptr) {
      QueuedRequest* finished = active_;
      active_ = nullptr;
      if (lifecycleListener_ == nullptr) return false;
      calls_.push_back({CallKind::kCompleted, finished, 0});  // may submit the next request
      completed = true;
    }
    // A step that decided nothing owes no call (calls owed by others are made by whoever owes
    // them): the worker's steps go on without taking the lock twice more each.
    if (calls_.empty()) return false;
  }
  MakeCalls();
  if (completed) {
    // OnCompleted may have submitted the next request, so the slot is read again after the calls.
    ScopedLock hold(lock_);
    more = active_ != nullptr;
  }
  return more;
}

// Empties all slots without waiting for the worker's next step. Requests are reported in the order
// they came: aborted, active, pending. A reservation stays in place.
void RequestScheduler::ReleaseAll() {
  {
    ScopedLock hold(lock_);
    for (QueuedRequest** slot : {&aborted_, &active_}) {
      if (*slot == nullptr) continue;
      (*slot)->aborted = 1;
      calls_.push_back({CallKind::kReleased, *slot, 0});
      calls_.push_back({CallKind::kAborted, *slot, 0});
      *slot = nullptr;
    }
    if (pending_ != nullptr) {
      calls_.push_back({CallKind::kReleased, pending_, 0});
      calls_.push_back({CallKind::kDropped, pending_, 0});
      pending_ = nullptr;
    }
  }
  MakeCalls();
}

void RequestScheduler::MakeCalls() {
  std::vector<Call> batch;
  {
    ScopedLock hold(lock_);
    // This also covers a listener that calls back into the scheduler: its call returns at once,
    // and what it queued is made after the current batch.
    if (making_) return;  // the thread making calls makes these too, in order
    if (calls_.empty()) return;
    making_ = true;
    batch.swap(calls_);
  }
  for (;;) {
    for (const Call& call : batch) Make(call);
    batch.clear();
    ScopedLock hold(lock_);
    batch.swap(calls_);
    if (batch.empty()) {
      // Cleared under the same lock as the empty check, so a call queued by another thread is
      // either found by the swap above or made by that thread itself.
      making_ = false;
      return;
    }
  }
}

void RequestScheduler::Make(const Call& call) {
  switch (call.kind) {
    case CallKind::kActivated: {
      lifecycleListener_->OnActivated(call.request);
      ScopedLock hold(lock_);
      // Set only after OnActivated has returned; from then on GetActive can hand out the request
      // and Finish can retire it.
      activationMade_ = call.activation;
      break;
    }
    case CallKind::kReleased:
      if (lifecycleListener_ != nullptr) lifecycleListener_->OnReleased(call.request);
      break;
    case CallKind::kCompleted:
      lifecycleListener_->OnCompleted(call.request);
      break;
    case CallKind::kAborted:
      if (cancelListener_ != nullptr) cancelListener_->OnAborted(call.request);
      break;
    case CallKind::kDropped:
      if (cancelListener_ != nullptr) cancelListener_->OnDropped(call.request);
      break;
    case CallKind::kWake:
    case CallKind::kPause: {
      WorkerHandle* worker = nullptr;
      {
        ScopedLock hold(lock_);
        worker = worker_;
        // Counted under the lock that read the pointer, so SetWorker can't return while this call
        // still uses the old worker.
        if (worker != nullptr) ++workerCalls_;
      }
      if (worker == nullptr) break;
      if (call.kind == CallKind::kWake) {
        worker->Wake();
      } else {
        worker->Pause();
      }
      ScopedLock hold(lock_);
      --workerCalls_;
      break;
    }
  }
}

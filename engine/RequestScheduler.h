// One request at a time for a worker: an active slot, a slot for the request being aborted and a
// slot for one request waiting behind that abort, all under one lock. The listeners are called
// while the lock is held, so a completion handler may submit the next request directly; the lock
// must therefore let its holder take it again.
#pragma once

class Lockable;
class QueuedRequest;
class WorkerHandle;

class RequestLifecycleListener {
 public:
  virtual ~RequestLifecycleListener() = default;
  virtual void OnActivated(QueuedRequest* request) = 0;
  // The request leaves the scheduler without completing.
  virtual void OnReleased(QueuedRequest* /*request*/) {}
  virtual void OnCompleted(QueuedRequest* request) = 0;
};

class RequestCancelListener {
 public:
  virtual ~RequestCancelListener() = default;
  // An aborted request has been retired.
  virtual void OnAborted(QueuedRequest* request) = 0;
  // A request waiting behind an abort was dropped before it became active.
  virtual void OnDropped(QueuedRequest* request) = 0;
};

class RequestScheduler {
 public:
  explicit RequestScheduler(Lockable* lock = nullptr) : lock_(lock) {}
  virtual ~RequestScheduler() = default;
  RequestScheduler(const RequestScheduler&) = delete;
  RequestScheduler& operator=(const RequestScheduler&) = delete;

  virtual void SetLockable(Lockable* lock) { lock_ = lock; }
  virtual Lockable* GetLockable() const { return lock_; }

  void SetWorker(WorkerHandle* worker);
  WorkerHandle* GetWorker() const { return worker_; }
  void SetCancelListener(RequestCancelListener* listener) { cancelListener_ = listener; }
  void SetLifecycleListener(RequestLifecycleListener* listener) { lifecycleListener_ = listener; }

  bool HasActive() const;
  bool HasPending() const;
  bool HasAborted() const;
  QueuedRequest* GetActive() const;
  // While a request is being aborted: whether one waits behind it; otherwise whether one is active.
  bool HasWaitingRequest() const;
  // With a request being aborted: the pending one (or null), isActive false; otherwise the active
  // one with isActive true, or null. Nothing is removed.
  QueuedRequest* PeekWaiting(bool& isActive) const;

  // Makes the request active (and wakes the worker), or pending while an abort is being retired.
  // False when the slot it needs is taken; the caller then keeps ownership.
  bool Submit(QueuedRequest* request);
  // Moves the active request to the aborted slot; while one is being aborted, drops the pending one.
  void AbortActive();
  // Called by the worker after each step: retires an aborted request (promoting a pending one), or
  // completes the active one when done. True when an active request remains to be worked on.
  bool Finish(bool done);

 private:
  Lockable* lock_ = nullptr;
  QueuedRequest* active_ = nullptr;
  QueuedRequest* pending_ = nullptr;
  QueuedRequest* aborted_ = nullptr;
  WorkerHandle* worker_ = nullptr;
  RequestCancelListener* cancelListener_ = nullptr;
  RequestLifecycleListener* lifecycleListener_ = nullptr;
};

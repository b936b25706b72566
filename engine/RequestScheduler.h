// One request at a time for a worker: an active slot, a slot for the request being aborted and a
// slot for one request waiting behind that abort, all under one lock. The slots are decided under
// the lock; the listener and worker calls that a decision owes are made after the lock is left, in
// the order they were decided, by one thread at a time (a call made from inside a listener, such as
// a completion handler that submits the next request, has its own calls made by the thread already
// making calls, before that thread returns). A request is handed to the worker only once its
// activation call was made, and is not retired before that call.
#pragma once

#include <cstdint>
#include <vector>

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

  // Returns once no call of the scheduler reaches the worker set before, so that the caller may
  // delete it. Must not be called from the worker's own Wake or Pause.
  void SetWorker(WorkerHandle* worker);
  WorkerHandle* GetWorker() const { return worker_; }
  void SetCancelListener(RequestCancelListener* listener) { cancelListener_ = listener; }
  void SetLifecycleListener(RequestLifecycleListener* listener) { lifecycleListener_ = listener; }

  bool HasActive() const;
  bool HasPending() const;
  bool HasAborted() const;
  // The active request once its activation call was made; null before.
  QueuedRequest* GetActive() const;
  // While a request is being aborted: whether one waits behind it; otherwise whether one is active.
  bool HasWaitingRequest() const;
  // With a request being aborted: the pending one (or null), isActive false; otherwise the active
  // one with isActive true, or null. Nothing is removed.
  QueuedRequest* PeekWaiting(bool& isActive) const;

  // Makes the request active (and wakes the worker), or pending while an abort is being retired.
  // False when the slot it needs is taken, or another sender holds the reservation; the caller
  // then keeps ownership.
  bool Submit(QueuedRequest* request) { return Submit(request, nullptr); }
  // As Submit for the sender owner; its reservation ends either way.
  bool Submit(QueuedRequest* request, const void* owner);
  // Keeps the scheduler free for owner's next Submit, so that a sender that found it free is not
  // refused by another sender submitting in between. False (nothing reserved) when a request
  // waits or another sender holds the reservation; true again for the holder.
  bool Reserve(const void* owner);
  // Ends owner's reservation; nothing when owner does not hold it.
  void Unreserve(const void* owner);
  // Moves the active request to the aborted slot; while one is being aborted, drops the pending one.
  void AbortActive();
  // Moves the active request to the aborted slot when match says it is the caller's; nothing while
  // one is being aborted. The check runs under the scheduler's lock: a request looked at after
  // PeekWaiting may already be finished and deleted by the worker.
  void AbortActiveIf(bool (*match)(const QueuedRequest& request, const void* context), const void* context);
  // Called by the worker after each step: retires an aborted request (promoting a pending one), or
  // completes the active one when done. True when an active request remains to be worked on.
  bool Finish(bool done);
  // Empties every slot and hands each request back once: the active and the aborted one as
  // aborted, the pending one as dropped (for a teardown after the worker has stopped).
  void ReleaseAll();

 private:
  enum class CallKind : std::uint8_t { kActivated, kReleased, kCompleted, kAborted, kDropped, kWake, kPause };
  struct Call {
    CallKind kind;
    QueuedRequest* request;
    std::uint32_t activation;  // kActivated: the activation it makes
  };

  // Under the lock: owes the activation call of the request just made active.
  void Activate(QueuedRequest* request);
  // Makes the owed calls with the lock left, unless this thread or another one is making them.
  void MakeCalls();
  void Make(const Call& call);

  Lockable* lock_ = nullptr;
  QueuedRequest* active_ = nullptr;
  QueuedRequest* pending_ = nullptr;
  QueuedRequest* aborted_ = nullptr;
  WorkerHandle* worker_ = nullptr;
  int workerCalls_ = 0;  // Wake or Pause calls under way with the lock left
  RequestCancelListener* cancelListener_ = nullptr;
  RequestLifecycleListener* lifecycleListener_ = nullptr;
  // Activations counted: the active request (or the aborted one it became) is handed out or
  // retired only when activationMade_ caught up with activationOwed_.
  std::uint32_t activationOwed_ = 0;
  std::uint32_t activationMade_ = 0;
  std::vector<Call> calls_;
  bool making_ = false;
  const void* reservedBy_ = nullptr;
};

// The queue front that clients and the worker call: it holds a RequestScheduler whose listeners
// are this object's own listener bases, which the derived class implements.
#pragma once

#include "engine/RequestScheduler.h"

class RequestQueueBase : public RequestLifecycleListener, public RequestCancelListener {
 public:
  RequestQueueBase();
  ~RequestQueueBase() override = default;
  RequestQueueBase(const RequestQueueBase&) = delete;
  RequestQueueBase& operator=(const RequestQueueBase&) = delete;

  // The active request, read under the scheduler's lock.
  virtual QueuedRequest* GetActive();
  // The scheduler's Finish with the request's done flag (not done for a null request).
  virtual bool Finish(QueuedRequest* request);
  virtual bool Submit(QueuedRequest* request);
  // Moves the active request to the aborted slot. The worker is not woken: the aborted request is
  // retired at the worker's next step.
  virtual void AbortActive();

  RequestScheduler& GetScheduler() { return scheduler_; }
  const RequestScheduler& GetScheduler() const { return scheduler_; }

 private:
  RequestScheduler scheduler_;
};

// The worker part of a request-processing component: registered with the host's worker factory,
// each step handles the source's active request once and then lets the source finish it.
#pragma once

#include "engine/WorkerFactory.h"

class QueuedRequest;
class RequestQueueBase;

class RequestWorker : public WorkerTask {
 public:
  RequestWorker() = default;
  ~RequestWorker() override = default;

  void SetSource(RequestQueueBase* source) { source_ = source; }
  RequestQueueBase* GetSource() const { return source_; }

  // Handles the active request (when there is one), then finishes it at the source (also when
  // there was none, which retires an aborted request). True when there is more to do.
  bool ProcessOne();
  bool Step() override { return ProcessOne(); }

  // One step of work on the request; true when the worker should step again at once.
  virtual bool Handle(QueuedRequest* request) = 0;

 private:
  RequestQueueBase* source_ = nullptr;
};

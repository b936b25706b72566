// Observers a sender may hang on a queued request instead of a client: told when the request
// becomes active, completes, is aborted or is dropped before it became active.
#pragma once

class QueuedRequest;

class RequestActivationObserver {
 public:
  virtual ~RequestActivationObserver() = default;
  virtual void OnActivated(QueuedRequest* request) = 0;
  virtual void OnCompleted(QueuedRequest* request) = 0;
};

class RequestCancelObserver {
 public:
  virtual ~RequestCancelObserver() = default;
  virtual void OnAborted(QueuedRequest* request) = 0;
  virtual void OnDropped(QueuedRequest* request) = 0;
};

// The online connection's request queue with its own worker thread: the worker connects, sends
// the queued requests and sleeps on a wake event until the next request arrives.
//
// Pause and Open may be called from inside the listeners' callbacks, which run on the worker:
// there they only ask the worker to end its round (close, cancel the queued requests) and never
// wait for the worker itself.
#pragma once

#include <atomic>

#include "app/HttpRequestQueue.h"
#include "foundation/Runnable.h"
#include "platform/Types.h"

class Thread;

class OnlineServiceClient : public HttpRequestQueue, private Runnable {
 public:
  explicit OnlineServiceClient(StreamReader* source = nullptr);
  ~OnlineServiceClient() override;

  // RequestQueue: pauses the worker (its round ends with the queue cancelled and the connection
  // closed).
  void Pause() override;
  // HttpRequestQueue: the worker's control.
  void Stop() override;
  void Wake() override;
  bool IsStopping() override;
  void Start() override;

 private:
  void Step(Thread* thread) override;
  void OnStopRequest() override;
  void OnPauseRequest() override { OnStopRequest(); }
  void OnWake() override;

  ce::HANDLE wake_ = nullptr;
  Thread* thread_ = nullptr;  // guarded by the queue lock; made by the first Start
  // A pause was asked for since the worker's round began (a Resume may already have followed).
  std::atomic<bool> roundEnding_{false};
};

// The body of a worker Thread: Step runs again and again on the worker; the other operations are
// hooks (doing nothing by default) that the Thread calls on the thread named beside each.
#pragma once

class Thread;

class Runnable {
 public:
  // Worker thread, repeatedly while the thread runs and is not paused.
  virtual void Step(Thread* thread) = 0;
  // Stopping thread, before the worker is woken.
  virtual void OnStopRequest() {}
  // Pausing thread, after the pause flag is set.
  virtual void OnPauseRequest() {}
  // Worker thread, once before the first step.
  virtual void OnThreadStart() {}
  // Worker thread, once after the loop ends.
  virtual void OnThreadExit() {}
  // Never called by Thread.
  virtual void Spare() {}
  // Worker thread, each time it parks.
  virtual void OnPaused() {}
  // Waking thread, before the wake event is set.
  virtual void OnWake() {}

 protected:
  ~Runnable() = default;
};

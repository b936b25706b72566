// Holds back the waiter wakes of manoeuvre queues while the calling thread holds a component lock.
// A waiter (the route leg) takes its own lock when woken, and the leg calls the controller while it
// holds that lock: waking it from inside the controller's locks would close the circle. The
// controller declares a DeferredWakes before it takes its locks; every wake asked for on that
// thread meanwhile is noted and made when the DeferredWakes ends, after the locks were released.
#pragma once

#include <vector>

class ManoeuvreQueue;

class DeferredWakes {
 public:
  // Becomes the thread's collector; inside another one it collects nothing itself (the outer one
  // makes the wakes).
  DeferredWakes();
  // Makes the collected wakes (each queue once, in the order first asked for).
  ~DeferredWakes();
  DeferredWakes(const DeferredWakes&) = delete;
  DeferredWakes& operator=(const DeferredWakes&) = delete;

  // True when the calling thread has a collector: the queue's wake is noted for later.
  static bool Defer(ManoeuvreQueue* queue);

 private:
  bool active_;
  std::vector<ManoeuvreQueue*> queues_;
};

// Calls that wait until the calling thread holds the routing manager's job lock no more. The route
// job tells its listeners while the manager holds that lock (a leg that cannot start, a position
// that ends a leg), and the route request manager's reports take the guidance snapshot's lock,
// which comes before the job's: its reports are kept and made when the thread leaves the lock.
#pragma once

#include <functional>

class JobLockCalls {
 public:
  // The calling thread took, or left, one hold of the job lock; leaving the last hold makes the
  // calls kept meanwhile, in the order they came.
  static void Enter();
  static void Leave();
  // Whether the calling thread holds the job lock.
  static bool Held();
  // Made at once when the calling thread holds no job lock, else kept.
  static void MakeOrKeep(std::function<void()> call);
};

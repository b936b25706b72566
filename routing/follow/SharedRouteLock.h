// Holds of a route's lock that can be let go around calls into the route's leg and taken again:
// shared for reading, exclusive for the follower's updates of the vehicle's place on the route
// (the route layer and the guidance read that place at the same time). A route without a lock
// (hand-built in tests) is not locked.
#pragma once

#include "engine/Lockable.h"
#include "routing/Route.h"

template <bool kExclusive>
class RouteLockHold {
 public:
  explicit RouteLockHold(Route* route) : lock_(Route::LockOf(route)) { Take(); }
  ~RouteLockHold() { Release(); }
  RouteLockHold(const RouteLockHold&) = delete;
  RouteLockHold& operator=(const RouteLockHold&) = delete;

  void Take() {
    if (held_) return;
    held_ = true;
    if (lock_ == nullptr) return;
    if (kExclusive) {
      lock_->LockExclusive();
    } else {
      lock_->LockShared();
    }
  }
  void Release() {
    if (!held_) return;
    held_ = false;
    if (lock_ == nullptr) return;
    if (kExclusive) {
      lock_->UnlockExclusive();
    } else {
      lock_->UnlockShared();
    }
  }

 private:
  RwLock* lock_;
  bool held_ = false;
};

using SharedRouteLock = RouteLockHold<false>;
using ExclusiveRouteLock = RouteLockHold<true>;

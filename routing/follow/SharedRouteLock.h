// A shared hold of a route's lock that can be let go around calls into the route's leg and taken
// again. A route without a lock (hand-built in tests) is not locked.
#pragma once

#include "engine/Lockable.h"
#include "routing/Route.h"

class SharedRouteLock {
 public:
  explicit SharedRouteLock(Route* route) : lock_(Route::LockOf(route)) { Take(); }
  ~SharedRouteLock() { Release(); }
  SharedRouteLock(const SharedRouteLock&) = delete;
  SharedRouteLock& operator=(const SharedRouteLock&) = delete;

  void Take() {
    if (held_) return;
    held_ = true;
    if (lock_ != nullptr) lock_->LockShared();
  }
  void Release() {
    if (!held_) return;
    held_ = false;
    if (lock_ != nullptr) lock_->UnlockShared();
  }

 private:
  RwLock* lock_;
  bool held_ = false;
};

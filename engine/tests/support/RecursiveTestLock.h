// A recursive lock like the host's critical sections, for tests.
#pragma once

#include <mutex>

#include "engine/Lockable.h"

class RecursiveTestLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    return 1;
  }
  int Unlock() override {
    mutex_.unlock();
    return 1;
  }

 private:
  std::recursive_mutex mutex_;
};

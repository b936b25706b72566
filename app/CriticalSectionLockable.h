// The engine's Lockable over a critical section: recursive for the holding thread.
#pragma once

#include "engine/Lockable.h"
#include "foundation/CriticalSection.h"

class CriticalSectionLockable : public Lockable {
 public:
  int Lock() override {
    section_.Enter();
    return 1;
  }
  int Unlock() override {
    section_.Leave();
    return 1;
  }

 private:
  CriticalSection section_;
};

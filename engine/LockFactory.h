// The host's factory of locks. Every lock the engine uses is made here and owned by the caller.
#pragma once

#include "engine/Lockable.h"

class LockFactory {
 public:
  virtual ~LockFactory() = default;
  // A new recursive mutual-exclusion lock; null when it cannot be made.
  virtual Lockable* CreateLock() = 0;
  // A new reader/writer lock; null when it cannot be made.
  virtual RwLock* CreateRwLock() = 0;
};

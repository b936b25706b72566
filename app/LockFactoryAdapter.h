// The engine's lock factory: critical-section locks and reader/writer locks, owned by the caller.
#pragma once

#include "engine/LockFactory.h"

class LockFactoryAdapter : public LockFactory {
 public:
  Lockable* CreateLock() override;
  RwLock* CreateRwLock() override;
};

/*
 * Hands out map query providers by id or by position, through a map guarded by the one lock this
 * object creates and deletes.
 */
#include "engine/ComponentRegistry.h"

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/ScopedLock.h"

ComponentRegistry::ComponentRegistry(LockFactory* lockFactory) : providers_(10), lockFactory_(lockFactory) {
  if (lockFactory_ != nullptr) lock_ = lockFactory_->CreateLock();
  providers_.SetLock(lock_);
}

ComponentRegistry::~ComponentRegistry() {
  // The map outlives this body, so it must let go of the lock before the lock is deleted.
  providers_.SetLock(nullptr);
  delete lock_;
}

MapQueryProvider* ComponentRegistry::GetAt(int index) {
  // The host's locks are recursive: hold the map across the count check and the walk.
  ScopedLock hold(lock_);
  if (index < 0 || index >= providers_.GetCount()) return nullptr;
  providers_.StartIteration();
  std::uint32_t key = 0;
  MapQueryProvider* value = nullptr;
  // Index 0 already needs one step, hence i <= index.
  for (int i = 0; i <= index; ++i) {
    value = nullptr;
    providers_.GetNext(key, value);
  }
  return value;
}

MapQueryProvider* ComponentRegistry::Find(std::uint32_t id) const {
  MapQueryProvider* provider = nullptr;
  return providers_.Lookup(id, provider) ? provider : nullptr;
}

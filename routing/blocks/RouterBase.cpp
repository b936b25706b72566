/*
 * Ties the two index searches to the cache, the map files and the lock, and turns their
 * completions into OnRequestDone. Bind stops at a missing map files summary, whereas SetBlockCache
 * rebinds both searches even with a null one.
 */
#include "routing/blocks/RouterBase.h"

#include "engine/ScopedLock.h"
#include "routing/blocks/RoutingBlockRegistry.h"

bool RouterBase::Bind() {
  const MapFilesInfo* info = registry_ != nullptr ? registry_->GetMapFilesInfo() : nullptr;
  if (info == nullptr) return false;
  search_.Bind(cache_, info);
  lookup_.Bind(cache_, info);
  return true;
}

void RouterBase::Cancel() {
  ScopedLock guard(lock_);
  search_.Cancel();
  lookup_.Cancel();
}

void RouterBase::SetBlockCache(BlockCache* cache) {
  cache_ = cache;
  const MapFilesInfo* info = registry_ != nullptr ? registry_->GetMapFilesInfo() : nullptr;
  search_.Bind(cache, info);
  lookup_.Bind(cache, info);
}

void RouterBase::SetLock(Lockable* lock) {
  lock_ = lock;
  search_.SetLock(lock);
  lookup_.SetLock(lock);
}

void RouterBase::OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) { OnRequestDone(); }

/*
 * Moves blocks between not loaded, loading, loaded and cached, and keeps the block cache's
 * references in step with that. An acquisition of a block without data lists it and asks the
 * cache, which either answers at once or finishes later through OnDataReady. The last release only
 * marks a loaded block as cached, and a later load may evict it. The LRU list, the pending waits
 * and the blocks' status and counts are shared state changed under the lock. CreateList has to
 * succeed before a block can be loaded.
 */
#include "routing/blocks/RoutingBlockLoader.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "engine/map/MapDataResult.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLruList.h"
#include "routing/blocks/RoutingBlockWaiter.h"

RoutingBlockLoader::RoutingBlockLoader(BlockCache* cache, Lockable* lock) : cache_(cache), lock_(lock) {}

RoutingBlockLoader::~RoutingBlockLoader() {
  // A block call that began before its load was withdrawn ends before the loader goes.
  if (withdrawn_ && cache_ != nullptr) cache_->WaitForCalls(this);
}

bool RoutingBlockLoader::CreateList(MemoryPoolAdapter* allocator) {
  list_ = std::make_unique<RoutingBlockLruList>(kCachedBlocks, kListGrowth, allocator);
  // The list's constructor cannot report a failed allocation, but it leaves the capacity at 0.
  return list_->GetCapacity() > 0;
}

void RoutingBlockLoader::DestroyList() {
  ReleaseUnused();
  list_.reset();
}

std::int32_t RoutingBlockLoader::GetListedCount() const { return list_ ? list_->GetCount() : 0; }

bool RoutingBlockLoader::Acquire(RoutingBlock* block, int* requestId, RoutingBlockWaiter* waiter) {
  if (block == nullptr) return false;
  ScopedLock guard(lock_);
  return AcquireLocked(block, requestId, waiter);
}

bool RoutingBlockLoader::AcquireLocked(RoutingBlock* block, int* requestId, RoutingBlockWaiter* waiter) {
  if (block == nullptr) return false;
  // Counted up front; each path that answers false takes it back, so a failed acquisition needs no
  // release.
  ++block->acquireCount;
  switch (block->dataStatus) {
    case RoutingBlock::kLoading: {
      // Loading for someone else: this acquisition waits for the same delivery, under an id of
      // its own.
      const auto it = std::find_if(pending_.begin(), pending_.end(), [block](const Pending& p) { return p.block == block; });
      if (it != pending_.end()) AddWaiter(block, it->handle, requestId, waiter);
      return true;
    }
    case RoutingBlock::kLoaded:
      return true;
    case RoutingBlock::kCached:
      block->dataStatus = RoutingBlock::kLoaded;
      // Without its cached mark the block can no longer be picked by EvictOne; it keeps its entry
      // and index.
      if (list_ != nullptr) list_->UnmarkCached(block->lruIndex);
      return true;
    case RoutingBlock::kNotLoaded:
      break;
    default:
      --block->acquireCount;
      return false;
  }
  if (cache_ == nullptr || list_ == nullptr) {
    --block->acquireCount;
    return false;
  }
  // The limit counts acquired and loading blocks too. With eight listed and one of them cached,
  // that one goes and the count returns to eight; with none cached nothing goes and the list grows
  // to nine.
  if (list_->GetCount() >= kCachedBlocks) EvictOne();
  std::int32_t previous = RoutingBlockLruList::kNone;
  const std::int32_t index = list_->Append(block, &previous);
  if (index == RoutingBlockLruList::kNone) {
    --block->acquireCount;
    return false;
  }
  block->lruIndex = index;
  block->lruPrevious = previous;
  // Clears the old record position before the cache gets the address of linkTable to write to. The
  // block must stay alive while the load is pending, because its address is also the user value
  // that OnDataReady turns back into a block.
  block->SetRoutingData(nullptr, 0);
  BlockHandle handle = 0;
  std::uint32_t size = 0;
  ++loads_;
  const int result = cache_->GetBlock(block->attributeKey, &block->linkTable, &handle,
                                      reinterpret_cast<std::uintptr_t>(block), this, {kLoadOrder, kLoadPriority}, &size);
  if (result == kMapDataReady) {
    block->dataStatus = RoutingBlock::kLoaded;
    // The cache filled in only the pointer; this call adds the size and works out the record
    // table.
    block->SetRoutingData(block->linkTable, size);
    return true;
  }
  if (result == kMapDataPending) {
    block->dataStatus = RoutingBlock::kLoading;
    // OnDataReady takes the same lock, so a delivery on another thread cannot search pending_
    // before this wait is in it.
    AddWaiter(block, handle, requestId, waiter);
    return true;
  }
  Unlist(block);
  block->linkTable = nullptr;
  --block->acquireCount;
  return false;
}

int RoutingBlockLoader::Release(RoutingBlock* block) {
  if (block == nullptr) return 0;
  ScopedLock guard(lock_);
  return ReleaseLocked(block);
}

int RoutingBlockLoader::ReleaseLocked(RoutingBlock* block) {
  if (block == nullptr) return 0;
  if (block->acquireCount > 0) {
    // A block released to 0 while still loading keeps its status; OnDataReady then files it as
    // cached when the data arrives.
    if (--block->acquireCount == 0 && block->dataStatus == RoutingBlock::kLoaded) {
      block->dataStatus = RoutingBlock::kCached;
      if (list_ != nullptr) list_->MarkCached(block->lruIndex);
    }
  }
  return block->acquireCount;
}

void RoutingBlockLoader::Unlist(RoutingBlock* block) {
  if (list_ != nullptr && block->lruIndex != RoutingBlockLruList::kNone) list_->Remove(block->lruIndex);
  // The list reuses freed indexes, so an index kept here could later name another block's entry.
  block->lruIndex = RoutingBlockLruList::kNone;
  block->lruPrevious = RoutingBlockLruList::kNone;
}

void RoutingBlockLoader::DropData(RoutingBlock* block) {
  TakeData(block);
  GiveBackTaken();
}

void RoutingBlockLoader::TakeData(RoutingBlock* block) {
  // The pointer must be collected before the next line clears it, and the caller has to follow up
  // with GiveBackTaken, or the cache never gets the data back.
  if (block->linkTable != nullptr && cache_ != nullptr) released_.push_back(block->linkTable);
  block->SetRoutingData(nullptr, 0);
  block->dataStatus = RoutingBlock::kNotLoaded;
}

void RoutingBlockLoader::GiveBackTaken() {
  if (cache_ != nullptr) cache_->ReleaseByData(released_);
  released_.clear();
}

void RoutingBlockLoader::AddWaiter(RoutingBlock* block, BlockHandle handle, int* requestId, RoutingBlockWaiter* waiter) {
  if (++nextRequestId_ <= 0) nextRequestId_ = 1;
  const int id = nextRequestId_;
  // Only a wait writes the id; an acquisition served from loaded or cached data leaves the
  // caller's variable untouched.
  if (requestId != nullptr) *requestId = id;
  pending_.push_back({id, handle, block, waiter});
}

void RoutingBlockLoader::WithdrawPending(RoutingBlock* block) {
  const auto it = std::find_if(pending_.begin(), pending_.end(), [block](const Pending& p) { return p.block == block; });
  // The flag is not cleared again: once a call has overlapped a withdrawal, the destructor waits
  // for the cache's calls.
  if (it != pending_.end() && cache_ != nullptr && cache_->CancelWait(it->handle, this)) withdrawn_ = true;
  // Every acquisition waiting for the block is withdrawn with it: the cache has one wait of the
  // loader per block.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [block](const Pending& p) { return p.block == block; }),
                 pending_.end());
  block->SetRoutingData(nullptr, 0);
  block->dataStatus = RoutingBlock::kNotLoaded;
}

void RoutingBlockLoader::EvictOne() {
  // With no cached entry the index is kNone, for which At answers null.
  RoutingBlock* candidate = list_->At(list_->OldestCached());
  if (candidate == nullptr) return;
  Unlist(candidate);
  DropData(candidate);
}

void RoutingBlockLoader::CancelPending(int requestId) {
  ScopedLock guard(lock_);
  const auto it = std::find_if(pending_.begin(), pending_.end(), [requestId](const Pending& p) { return p.requestId == requestId; });
  // A delivered wait has already left pending_, so its id finds nothing here and the acquisition
  // still has to be given back through Release.
  if (it == pending_.end()) return;
  RoutingBlock* block = it->block;
  if (block->acquireCount > 0) --block->acquireCount;
  // The count includes the wait being cancelled, so 2 means one other acquisition still needs the
  // load.
  const bool othersWait = std::count_if(pending_.begin(), pending_.end(), [block](const Pending& p) { return p.block == block; }) > 1;
  if (othersWait) {
    // The load goes on for the other acquisitions that wait for it.
    pending_.erase(it);
    return;
  }
  Unlist(block);
  WithdrawPending(block);
}

void RoutingBlockLoader::Forget(RoutingBlock* block) {
  if (block == nullptr) return;
  ScopedLock guard(lock_);
  ForgetLocked(block);
  GiveBackTaken();
}

void RoutingBlockLoader::Forget(const std::vector<RoutingBlock*>& blocks) {
  ScopedLock guard(lock_);
  for (RoutingBlock* block : blocks) {
    if (block != nullptr) ForgetLocked(block);
  }
  GiveBackTaken();
}

void RoutingBlockLoader::ForgetLocked(RoutingBlock* block) {
  Unlist(block);
  if (block->dataStatus == RoutingBlock::kLoading) {
    WithdrawPending(block);
  } else {
    TakeData(block);
  }
  // A holder that releases after this finds the count at 0, and Release changes nothing.
  block->acquireCount = 0;
}

// Despite the name, acquired blocks lose their data too. Their acquireCount is kept, so holders
// can still release as usual.
void RoutingBlockLoader::ReleaseUnused() {
  ScopedLock guard(lock_);
  if (list_ == nullptr) return;
  while (list_->First() != RoutingBlockLruList::kNone) {
    RoutingBlock* block = list_->At(list_->First());
    // Removed by the list's own index and not through the block, so the loop advances even for an
    // entry without a block.
    list_->Remove(list_->First());
    if (block == nullptr) continue;
    block->lruIndex = RoutingBlockLruList::kNone;
    block->lruPrevious = RoutingBlockLruList::kNone;
    if (block->dataStatus == RoutingBlock::kLoading) {
      WithdrawPending(block);
    } else {
      TakeData(block);
    }
  }
  list_->Reset();
  GiveBackTaken();
}

void RoutingBlockLoader::OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) {
  auto* block = reinterpret_cast<RoutingBlock*>(userValue);
  // The finished waits are copied out so that the waiters run after the lock is left and can call
  // the loader themselves.
  std::vector<Pending> done;
  {
    ScopedLock guard(lock_);
    // Both must match, so that a late call for a withdrawn load does not end a newer wait of the
    // same block under another handle.
    const auto waits = [&](const Pending& p) { return p.block == block && p.handle == handle; };
    for (const Pending& p : pending_) {
      if (waits(p)) done.push_back(p);
    }
    if (done.empty()) {
      // Withdrawn while this call was already on its way: the block goes back to the cache.
      if (cache_ != nullptr) cache_->CancelWait(handle, this);
      return;
    }
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), waits), pending_.end());
    if (static_cast<int>(result) == kMapDataReady && block->linkTable != nullptr) {
      block->SetRoutingData(block->linkTable, cache_->GetDataSize(block->linkTable));
      // The count is 0 when the users released the block during the load; it then becomes
      // evictable at once.
      block->dataStatus = block->acquireCount == 0 ? RoutingBlock::kCached : RoutingBlock::kLoaded;
      if (block->dataStatus == RoutingBlock::kCached && list_ != nullptr) list_->MarkCached(block->lruIndex);
    } else {
      // The cache holds no reference after a failure: the block is not loaded (its users still
      // release their acquisitions as usual).
      Unlist(block);
      block->SetRoutingData(nullptr, 0);
      block->dataStatus = RoutingBlock::kNotLoaded;
    }
  }
  // Every acquisition that waited for the block hears of it, in the order they came.
  for (const Pending& p : done) {
    if (p.waiter != nullptr) p.waiter->OnBlockLoaded(p.requestId, block);
  }
}

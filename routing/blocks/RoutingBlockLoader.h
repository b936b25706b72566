// Brings the routing data of blocks in and out of the engine's block cache for a route
// calculation, and keeps up to eight released blocks cached (data status 3) so that a calculation
// that comes back to a block does not load it again; the ninth released block forces the one
// released longest ago out. Blocks still acquired are never evicted: the list then grows beyond
// eight, and a load finds the block to evict at once however many are acquired.
//
// Acquire answers true when the block is loaded or being loaded. While it loads, the waiter hears
// OnBlockLoaded(request id, block) once the block cache delivers it; every pending acquisition
// keeps its own waiter and request id, so a second pending block never takes the place of the
// first, and an acquisition of a block that is already loading for someone else waits for the
// same delivery under an id of its own (every waiter of the block is told, in the order they
// came; cancelling one leaves the load to the others). A load that fails leaves the block not loaded (status 0, out of the list) and still tells
// the waiter, which then treats the block as missing (its acquisition is released as usual).
//
// Lock: the calculator's lock. Acquire, Release, CancelPending, Forget and ReleaseUnused run on
// the calculator's worker under it; the block cache's completion takes it (the cache calls it
// with no lock of its own held), and the waiters are told after it is left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockCache.h"

class Lockable;
class MemoryPoolAdapter;
class RoutingBlock;
class RoutingBlockLruList;
class RoutingBlockWaiter;

class RoutingBlockLoader : public NavJobCallback {
 public:
  static constexpr std::int32_t kCachedBlocks = 8;   // released blocks kept before eviction
  static constexpr std::int32_t kListGrowth = 4;
  static constexpr std::uint32_t kLoadOrder = 0x0FFFFFFF;
  static constexpr std::uint32_t kLoadPriority = 7;

  explicit RoutingBlockLoader(BlockCache* cache = nullptr, Lockable* lock = nullptr);
  ~RoutingBlockLoader() override;
  RoutingBlockLoader(const RoutingBlockLoader&) = delete;
  RoutingBlockLoader& operator=(const RoutingBlockLoader&) = delete;

  void SetBlockCache(BlockCache* cache) { cache_ = cache; }
  void SetLock(Lockable* lock) { lock_ = lock; }
  BlockCache* GetBlockCache() const { return cache_; }

  // The LRU list lives from CreateList to DestroyList (the calculator's Init and Shutdown).
  bool CreateList(MemoryPoolAdapter* allocator);
  void DestroyList();

  // Counts one acquisition. True when the block is loaded (status 2) or loading (status 1, then
  // *requestId names the wait and the waiter is told later); false when it cannot be loaded.
  bool Acquire(RoutingBlock* block, int* requestId, RoutingBlockWaiter* waiter);
  // One acquisition less; at 0 a block that is not loading becomes cached. Answers the count.
  int Release(RoutingBlock* block);
  // The same for a caller that holds the loader's lock already (a route search step holds it
  // for the whole step rather than once per block it touches).
  bool AcquireLocked(RoutingBlock* block, int* requestId, RoutingBlockWaiter* waiter);
  int ReleaseLocked(RoutingBlock* block);
  Lockable* GetLock() const { return lock_; }
  // Withdraws the pending acquisition with that id: the block is released, leaves the list and
  // its wait at the block cache is cancelled; no waiter call follows.
  void CancelPending(int requestId);
  // Takes one block out of the loader for good (before it leaves the registry): a pending load
  // is withdrawn, loaded or cached data goes back to the block cache, status 0.
  void Forget(RoutingBlock* block);
  // The same for every block of the list, in order, under one hold of the lock; their data goes
  // back to the block cache in one call.
  void Forget(const std::vector<RoutingBlock*>& blocks);
  // Every listed block leaves the list (oldest first): cached and loaded data goes back to the
  // block cache, pending loads are withdrawn; each block gets status 0. The list returns to its
  // initial size.
  void ReleaseUnused();

  // The block cache's completion: user value = the block.
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  const RoutingBlockLruList* GetList() const { return list_.get(); }
  std::int32_t GetListedCount() const;
  std::size_t GetPendingCount() const { return pending_.size(); }
  // Blocks asked of the block cache since the loader was made (for measuring what a calculation
  // loads: the difference before and after it).
  std::uint64_t GetLoadCount() const { return loads_; }

 private:
  struct Pending {
    int requestId;
    BlockHandle handle;
    RoutingBlock* block;
    RoutingBlockWaiter* waiter;
  };

  void Unlist(RoutingBlock* block);
  void EvictOne();
  void DropData(RoutingBlock* block);
  // As DropData, the data pointer collected in released_ instead of given back at once.
  void TakeData(RoutingBlock* block);
  // Gives the collected data back to the block cache in one call.
  void GiveBackTaken();
  void ForgetLocked(RoutingBlock* block);
  void WithdrawPending(RoutingBlock* block);
  void AddWaiter(RoutingBlock* block, BlockHandle handle, int* requestId, RoutingBlockWaiter* waiter);

  BlockCache* cache_;
  std::unique_ptr<RoutingBlockLruList> list_;
  Lockable* lock_;
  int nextRequestId_ = 0;
  std::uint64_t loads_ = 0;
  bool withdrawn_ = false;  // a withdrawn block's call had already begun on another thread
  std::vector<Pending> pending_;
  std::vector<const std::uint8_t*> released_;  // data of a batch, given back in one call
};

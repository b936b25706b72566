// The engine's one cache of map blocks. Every reader of map data obtains blocks here: the cache
// reads each block once (through MapFileReader), decodes blocks stored as LZMA-alone streams,
// shares a loaded block among its users by reference counting, lets several users wait for one
// read, and parks a block whose last user released it in the memory budget cache, so that a block
// asked for again is reused until the budget forces its eviction.
//
// Contract for callers:
// - GetBlock answers kMapDataReady (0): *data is set and one reference is taken.
// - It answers kMapDataPending (1): one reference is taken on behalf of the waiter, *handle is set,
//   and the waiter's NavJobCallback::OnDataReady(handle, user value, result) follows. For a raw
//   block *data is set at once to the buffer the read is filling; for a compressed block *data is
//   written when the load ends, so the pointer variable must stay valid until the waiter call.
// - It answers a failure code of MapDataResult.h: *data is null, *handle is 0, no reference is
//   taken and no waiter call follows.
// - The waiter call's result is kMapDataReady when the block is there, otherwise the failure code.
//   After a failure the waiter holds no reference, a compressed block's data pointer is set to
//   null and a raw block's buffer must not be used; BlockCache::GetStatus(handle) answers the code
//   during and after the call (until the handle names another block). A failed block is forgotten:
//   the next GetBlock of its key reads it again.
// - Each kMapDataReady of GetBlock, each 1 of TryGetLoaded and each successful waiter call is
//   balanced by exactly one Release or ReleaseByData. A pending block that is no longer wanted is
//   withdrawn with CancelWait, which withdraws only the named waiter.
//
// Waiter calls. A finished read is booked under the main lock, but its waiters are called after
// the lock is left, one after the other, by the thread that reported the read (a waiter may take
// its own lock there, and may call the cache again). So a waiter must expect a call that it no
// longer wants (it was withdrawn while its call had already begun on another thread): it checks
// its own state under its own lock and, when the block is not wanted any more, gives it back by
// calling CancelWait(handle, itself) from inside that call. CancelWait withdraws a waiter whose
// call has not begun yet (no call follows, the reference taken for it is dropped); it answers
// true when the call had already begun on another thread. WaitForCalls(waiter) returns once no
// call to that waiter runs on another thread; owners call it before they free such a waiter,
// holding no lock that the waiter's call takes.
//
// Locks: the cache's main lock is the innermost of the engine's locks that callers hold around
// cache calls (a caller may hold its own while it calls the cache); then the budget cache's lock,
// then the release lock. Nobody holds the main lock across a call into someone else.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockKey.h"
#include "engine/map/MemoryBudgetCache.h"

class Lockable;
class MapFileReader;
class MapReadRequest;

// Names a block to its waiters and in CancelWait; stays the same while the block is known.
using BlockHandle = std::uintptr_t;

// Passed by the callers of GetBlock: an order value (handed to the read) and a priority class.
struct BlockLoadTag {
  std::uint32_t order = 0;
  std::uint32_t priority = 0;
};

class BlockCache : public BudgetOwner {
 public:
  static constexpr std::size_t kKeyMapBuckets = 281;

  BlockCache(MapFileReader* reader, MemoryBudgetCache* budget, Lockable* mainLock, Lockable* releaseLock);
  ~BlockCache() override;
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // Makes the cache the reader's listener.
  virtual void Init();
  virtual void Shutdown() {}

  // With size given, a kMapDataReady answer also gives the block's content size there (what
  // GetDataSize would answer), so that a reader needs no second lookup under the lock.
  int GetBlock(const BlockKey& key, const std::uint8_t** data, BlockHandle* handle, std::uintptr_t userValue,
               NavJobCallback* waiter, const BlockLoadTag& tag, std::uint32_t* size = nullptr);
  // 1 with the data and one reference when the block is loaded and held or still parked; 0
  // otherwise. Never starts a read.
  int TryGetLoaded(const BlockKey& key, const std::uint8_t** data);
  void Release(const BlockKey& key);
  // Drops a reference of the block whose data that is and nulls the pointer; a pointer that is no
  // block's data stays as it is.
  void ReleaseByData(const std::uint8_t*& data);
  // The same for every pointer of the list, in order, under one hold of the main lock; the list
  // is emptied.
  void ReleaseByData(std::vector<const std::uint8_t*>& data);
  // Withdraws the waiter from the block: from a load under way (the last waiter's withdrawal
  // cancels the read), or from a waiter call that has not begun yet (its reference is dropped).
  // Called by the waiter from inside its own call for that block, it gives the block back: the
  // reference of that call is dropped when the call returns. Answers true when the waiter's call
  // for that block has already begun on another thread: too late to withdraw, it will come (see
  // WaitForCalls).
  bool CancelWait(BlockHandle handle, NavJobCallback* waiter);
  // Returns once no call to the waiter runs on another thread (a call on the calling thread is
  // not waited for). The caller must hold no lock that the waiter's call takes.
  void WaitForCalls(const NavJobCallback* waiter);
  // The budget cache evicted that buffer; the entry is dropped at the next operation.
  void QueueRelease(const BudgetHandle& evicted) override;
  // Bytes of the block's content behind a data pointer that GetBlock or TryGetLoaded handed out
  // (the decoded size of a compressed block); 0 for a pointer that is no block's data. Readers
  // bound every offset they take from a block by it.
  std::uint32_t GetDataSize(const std::uint8_t* data) const;
  // kMapDataPending while loading, kMapDataReady when loaded, the failure code of a failed load.
  int GetStatus(BlockHandle handle) const;

  // Blocks known to the cache (loading, held or parked).
  std::size_t GetEntryCount() const;
  // References of a known block; 0 when it is unknown or parked.
  int GetReferenceCount(const BlockKey& key) const;

 private:
  struct Waiter {
    std::uintptr_t userValue;
    const std::uint8_t** dataOut;  // the caller's pointer
    NavJobCallback* waiter;
  };
  struct Entry;
  // A waiter call that is due: booked when the read finished, made after the main lock is left.
  struct Call {
    const void* caller;          // the thread that makes it
    std::uint64_t frame;         // which report of that thread booked it
    const void* runningOn;       // the thread running it; null until it begins
    Entry* entry;
    std::uintptr_t userValue;
    const std::uint8_t** dataOut;
    NavJobCallback* waiter;
    int result;
    bool givenBack = false;       // the waiter gave the block back during its call
  };

  // Reports of finished reads from the reader.
  class ReadListener : public NavJobCallback {
   public:
    explicit ReadListener(BlockCache* cache) : cache_(cache) {}
    void OnDataReady(std::uintptr_t request, std::uintptr_t block, std::uintptr_t result) override;

   private:
    BlockCache* cache_;
  };

  void OnBlockLoaded(MapReadRequest* request, BlockHandle handle, int result);
  void BookCalls(Entry* entry, std::vector<Waiter>& waiters, int result, std::uint64_t frame);
  // Makes the calls of the calling thread's frame, one at a time, outside the main lock.
  void MakeCalls(std::uint64_t frame);
  void EndCall(std::list<Call>::iterator call);
  // 1 withdrawn (or given back), 2 begun on another thread, 0 no such call.
  int WithdrawCall(BlockHandle handle, NavJobCallback* waiter);
  void ProcessDeferredReleases();
  Entry* NewEntry(const BlockKey& key);
  void ForgetEntry(Entry* entry);
  void ReturnEntry(Entry* entry);
  void FailEntry(Entry* entry, int result);
  int StartLoad(Entry* entry, const std::uint8_t** data, std::uintptr_t userValue, NavJobCallback* waiter,
                const BlockLoadTag& tag);
  int StartCompressedLoad(Entry* entry, const std::uint8_t** data, std::uintptr_t userValue,
                          NavJobCallback* waiter, const BlockLoadTag& tag);
  int DecompressBlock(Entry* entry);
  void ReleaseEntry(Entry* entry);
  void Park(Entry* entry);

  ReadListener readListener_{this};
  std::unordered_map<BlockKey, Entry*, BlockKeyHash> keyMap_;
  std::unordered_map<const std::uint8_t*, Entry*> dataMap_;
  std::unordered_map<std::uint32_t, Entry*> budgetIdMap_;  // budget handle id -> entry owning that buffer
  std::vector<BudgetHandle> deferredReleases_;              // guarded by the release lock
  // The size of deferredReleases_, readable without the release lock: the main lock's holders
  // look at it on every operation and take the release lock only when something was queued.
  std::atomic<std::size_t> deferredCount_{0};
  std::list<Call> calls_;                                   // due and running waiter calls
  MapFileReader* reader_;
  MemoryBudgetCache* budget_;
  std::vector<std::unique_ptr<Entry>> entryPool_;  // kept until destruction: a handle stays a valid address
  std::vector<Entry*> freeEntries_;
  Lockable* mainLock_;
  Lockable* releaseLock_;
};

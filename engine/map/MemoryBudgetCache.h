// Holds the data buffers of the block cache under a byte budget. A buffer in use is never touched;
// a buffer its user has released is parked, not freed, so that a later request for the same block
// can take it back (Reclaim). An allocation that would exceed the budget first evicts parked
// buffers, least recently released first, and tells their owner. Memory comes from the host's pool.
//
// The budget limits only parked buffers: when the buffers in use alone exceed it, Allocate still
// allocates. Allocate fails (null data) only when the pool cannot supply the block even after every
// parked buffer was evicted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <unordered_map>

class Lockable;
class MemoryPoolAdapter;

// The pair by which callers name a buffer.
struct BudgetHandle {
  std::uint8_t* data = nullptr;  // the buffer's bytes
  std::uint32_t id = 0;          // 0 is never an id

  friend bool operator==(const BudgetHandle&, const BudgetHandle&) = default;
};

std::ostream& operator<<(std::ostream& os, const BudgetHandle& handle);

// The owner of a buffer, told when the budget cache evicts it. The notice arrives while the budget
// cache holds its lock: the owner may only take locks that come after it in the lock order.
class BudgetOwner {
 public:
  virtual ~BudgetOwner() = default;
  virtual void QueueRelease(const BudgetHandle& evicted) = 0;
};

class MemoryBudgetCache {
 public:
  MemoryBudgetCache(MemoryPoolAdapter* pool, Lockable* lock);
  virtual ~MemoryBudgetCache();
  MemoryBudgetCache(const MemoryBudgetCache&) = delete;
  MemoryBudgetCache& operator=(const MemoryBudgetCache&) = delete;

  void SetBudget(std::uint32_t bytes);
  // A new buffer of the size; {null, 0} when the pool cannot supply it.
  BudgetHandle Allocate(std::uint32_t size, BudgetOwner* owner);
  // The caller no longer uses the buffer; it may be evicted from now on.
  void MakeEvictable(const BudgetHandle& handle);
  // True when the buffer was still parked and is in use again; false when it was evicted.
  bool Reclaim(const BudgetHandle& handle);
  // Frees every parked buffer without telling the owners (tear-down, no other thread active).
  void Clear();

  std::uint32_t GetBudget() const { return budget_; }
  // Sum of the sizes of all buffers that exist, in use or parked.
  std::uint64_t GetBytesInUse() const { return bytesInUse_; }
  std::size_t GetParkedCount() const { return parked_.size(); }
  // Starts the handle ids at the value (tests of the wrap-around); 0 means 1.
  void SetNextId(std::uint32_t id) { nextId_ = id == 0 ? 1 : id; }

 private:
  struct Header;

  // Frees the least recently released buffer, telling its owner when asked to.
  void FreeOldest(bool tellOwner);
  void Unlink(Header* header);

  std::uint32_t budget_ = 0;
  std::uint64_t bytesInUse_ = 0;
  std::uint32_t nextId_ = 1;
  std::unordered_map<std::uint32_t, Header*> parked_;  // id -> header of a parked buffer
  Header* oldest_ = nullptr;                            // released list, least recently released first
  Header* newest_ = nullptr;
  MemoryPoolAdapter* pool_;
  Lockable* lock_;
};

#include "engine/map/MemoryBudgetCache.h"

#include <cstddef>
#include <new>
#include <ostream>

#include "engine/MemoryPoolAdapter.h"
#include "engine/ScopedLock.h"

// Lies in front of every buffer, in the same pool block.
struct MemoryBudgetCache::Header {
  std::uint32_t size = 0;         // bytes asked for
  std::uint32_t id = 0;           // handle id
  bool parked = false;            // on the released list
  Header* prev = nullptr;         // released list links
  Header* next = nullptr;
  BudgetOwner* owner = nullptr;   // told when the buffer is evicted; may be null
};

namespace {

// The data behind the header keeps the pool's alignment.
template <typename H>
constexpr std::size_t HeaderBytes() {
  constexpr std::size_t a = alignof(std::max_align_t);
  return (sizeof(H) + a - 1) / a * a;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const BudgetHandle& handle) {
  return os << "BudgetHandle{" << static_cast<const void*>(handle.data) << ", id " << handle.id << "}";
}

MemoryBudgetCache::MemoryBudgetCache(MemoryPoolAdapter* pool, Lockable* lock) : pool_(pool), lock_(lock) {}

MemoryBudgetCache::~MemoryBudgetCache() = default;

void MemoryBudgetCache::SetBudget(std::uint32_t bytes) {
  ScopedLock guard(lock_);
  budget_ = bytes;
  // About 1.2 buckets per 8 KiB of budget.
  parked_.rehash(static_cast<std::size_t>((bytes >> 13) * 1.2));
}

void MemoryBudgetCache::Unlink(Header* h) {
  (h->prev != nullptr ? h->prev->next : oldest_) = h->next;
  (h->next != nullptr ? h->next->prev : newest_) = h->prev;
  h->prev = h->next = nullptr;
  h->parked = false;
}

void MemoryBudgetCache::FreeOldest(bool tellOwner) {
  Header* h = oldest_;
  Unlink(h);
  parked_.erase(h->id);
  if (tellOwner && h->owner != nullptr) {
    h->owner->QueueRelease(BudgetHandle{reinterpret_cast<std::uint8_t*>(h) + HeaderBytes<Header>(), h->id});
  }
  bytesInUse_ -= h->size;
  h->~Header();
  pool_->Free(h);
}

BudgetHandle MemoryBudgetCache::Allocate(std::uint32_t size, BudgetOwner* owner) {
  ScopedLock guard(lock_);
  while (oldest_ != nullptr && bytesInUse_ + size > budget_) FreeOldest(true);
  void* block = pool_->Allocate(HeaderBytes<Header>() + size);
  // The pool may be smaller or more fragmented than the budget assumes: give it every parked
  // buffer before failing.
  while (block == nullptr && oldest_ != nullptr) {
    FreeOldest(true);
    block = pool_->Allocate(HeaderBytes<Header>() + size);
  }
  if (block == nullptr) return {};
  Header* h = new (block) Header;
  h->size = size;
  h->owner = owner;
  h->id = nextId_;
  nextId_ = nextId_ == 0xFFFFFFFFu ? 1 : nextId_ + 1;
  bytesInUse_ += size;
  return BudgetHandle{static_cast<std::uint8_t*>(block) + HeaderBytes<Header>(), h->id};
}

void MemoryBudgetCache::MakeEvictable(const BudgetHandle& handle) {
  if (handle.data == nullptr) return;
  ScopedLock guard(lock_);
  Header* h = reinterpret_cast<Header*>(handle.data - HeaderBytes<Header>());
  if (h->parked) return;
  h->parked = true;
  h->prev = newest_;
  h->next = nullptr;
  (newest_ != nullptr ? newest_->next : oldest_) = h;
  newest_ = h;
  parked_[h->id] = h;
}

bool MemoryBudgetCache::Reclaim(const BudgetHandle& handle) {
  ScopedLock guard(lock_);
  const auto it = parked_.find(handle.id);
  if (it == parked_.end()) return false;
  Header* h = it->second;
  parked_.erase(it);
  Unlink(h);
  return true;
}

void MemoryBudgetCache::Clear() {
  while (oldest_ != nullptr) FreeOldest(false);
}

/*
 * Stores the entries in one array and links them by index into three chains: the entry order, the
 * cached order and the free entries. Append takes the head of the free chain and Remove puts an
 * entry back there. Links are indexes and not pointers because Grow moves the entries to a new
 * array. A free entry uses its next field for the free chain.
 */
#include "routing/blocks/RoutingBlockLruList.h"

#include <algorithm>

#include "engine/MemoryPoolAdapter.h"

namespace {
constexpr std::int32_t kNo = RoutingBlockLruList::kNone;
}  // namespace

RoutingBlockLruList::RoutingBlockLruList(std::int32_t initialCapacity, std::int32_t growthStep, MemoryPoolAdapter* allocator)
    : initialCapacity_(initialCapacity > 0 ? initialCapacity : 1), growthStep_(growthStep > 0 ? growthStep : 1),
      allocator_(allocator) {
  // If this fails, the capacity stays 0 and the free chain empty, so the next Append tries to grow
  // again.
  Grow(initialCapacity_);
}

RoutingBlockLruList::~RoutingBlockLruList() {
  if (allocator_ != nullptr) allocator_->Free(entries_);
}

bool RoutingBlockLruList::Grow(std::int32_t capacity) {
  if (allocator_ == nullptr || capacity <= capacity_) return false;
  auto* grown = static_cast<Entry*>(allocator_->Allocate(sizeof(Entry) * static_cast<std::size_t>(capacity)));
  if (grown == nullptr) return false;
  for (std::int32_t i = 0; i < capacity_; ++i) grown[i] = entries_[i];
  // New entries join the free chain in index order.
  for (std::int32_t i = capacity - 1; i >= capacity_; --i) {
    grown[i] = Entry{nullptr, freeHead_, kNo, kNo, kNo, false, false};
    freeHead_ = i;
  }
  allocator_->Free(entries_);
  entries_ = grown;
  capacity_ = capacity;
  return true;
}

std::int32_t RoutingBlockLruList::Append(RoutingBlock* block, std::int32_t* previous) {
  // With a step of 4, a capacity of 8 grows to 12, then 18, then 27.
  if (freeHead_ == kNo && !Grow(capacity_ + std::max(growthStep_, capacity_ / 2))) return kNo;
  const std::int32_t index = freeHead_;
  Entry& e = entries_[index];
  // The free link has to be read before the next line overwrites the entry.
  freeHead_ = e.next;
  e = Entry{block, kNo, last_, kNo, kNo, true, false};
  if (last_ != kNo) {
    entries_[last_].next = index;
  } else {
    first_ = index;
  }
  if (previous != nullptr) *previous = last_;
  last_ = index;
  ++count_;
  if (count_ > peak_) peak_ = count_;
  return index;
}

bool RoutingBlockLruList::Remove(std::int32_t index) {
  if (!IsUsed(index)) return false;
  // The cached chain must let go of the entry before it is wiped, or its neighbours there would
  // still point at it.
  UnmarkCached(index);
  Unlink<&Entry::next, &Entry::previous>(index, first_, last_);
  entries_[index] = Entry{nullptr, freeHead_, kNo, kNo, kNo, false, false};
  // The freed index is the next one handed out, so a holder must forget it on removal.
  freeHead_ = index;
  --count_;
  return true;
}

template <std::int32_t RoutingBlockLruList::Entry::*Next, std::int32_t RoutingBlockLruList::Entry::*Previous>
void RoutingBlockLruList::Unlink(std::int32_t index, std::int32_t& first, std::int32_t& last) {
  // Taking 5 out of 2, 5, 7 joins 2 and 7; taking out 2 makes 5 the first. The entry's own links
  // stay stale, and the caller overwrites them.
  const Entry& e = entries_[index];
  if (e.*Previous != kNo) {
    entries_[e.*Previous].*Next = e.*Next;
  } else {
    first = e.*Next;
  }
  if (e.*Next != kNo) {
    entries_[e.*Next].*Previous = e.*Previous;
  } else {
    last = e.*Previous;
  }
}

bool RoutingBlockLruList::MarkCached(std::int32_t index) {
  if (!IsUsed(index)) return false;
  Entry& e = entries_[index];
  if (e.cached) return true;
  e.cached = true;
  e.nextCached = kNo;
  e.previousCached = lastCached_;
  if (lastCached_ != kNo) {
    entries_[lastCached_].nextCached = index;
  } else {
    firstCached_ = index;
  }
  lastCached_ = index;
  ++cachedCount_;
  return true;
}

bool RoutingBlockLruList::UnmarkCached(std::int32_t index) {
  if (!IsUsed(index)) return false;
  Entry& e = entries_[index];
  if (!e.cached) return true;
  Unlink<&Entry::nextCached, &Entry::previousCached>(index, firstCached_, lastCached_);
  e.cached = false;
  e.nextCached = e.previousCached = kNo;
  --cachedCount_;
  return true;
}

std::int32_t RoutingBlockLruList::Next(std::int32_t index) const { return IsUsed(index) ? entries_[index].next : kNo; }

RoutingBlock* RoutingBlockLruList::At(std::int32_t index) const { return IsUsed(index) ? entries_[index].block : nullptr; }

void RoutingBlockLruList::Reset() {
  if (allocator_ != nullptr) allocator_->Free(entries_);
  entries_ = nullptr;
  // Capacity and free head must be cleared before Grow, which copies capacity_ old entries and
  // chains the new ones to freeHead_. Blocks still listed are not told, so their indexes have to
  // be cleared beforehand.
  capacity_ = 0;
  freeHead_ = first_ = last_ = kNo;
  firstCached_ = lastCached_ = kNo;
  count_ = 0;
  cachedCount_ = 0;
  peak_ = 0;
  Grow(initialCapacity_);
}

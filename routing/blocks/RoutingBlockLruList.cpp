#include "routing/blocks/RoutingBlockLruList.h"

#include "engine/MemoryPoolAdapter.h"

RoutingBlockLruList::RoutingBlockLruList(std::int32_t initialCapacity, std::int32_t growthStep, MemoryPoolAdapter* allocator)
    : initialCapacity_(initialCapacity > 0 ? initialCapacity : 1), growthStep_(growthStep > 0 ? growthStep : 1),
      allocator_(allocator) {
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
    grown[i] = Entry{nullptr, freeHead_, kNone, false};
    freeHead_ = i;
  }
  allocator_->Free(entries_);
  entries_ = grown;
  capacity_ = capacity;
  return true;
}

std::int32_t RoutingBlockLruList::Append(RoutingBlock* block, std::int32_t* previous) {
  if (freeHead_ == kNone && !Grow(capacity_ + growthStep_)) return kNone;
  const std::int32_t index = freeHead_;
  Entry& e = entries_[index];
  freeHead_ = e.next;
  e = Entry{block, kNone, last_, true};
  if (last_ != kNone) {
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
  if (index < 0 || index >= capacity_ || !entries_[index].used) return false;
  Entry& e = entries_[index];
  if (e.previous != kNone) {
    entries_[e.previous].next = e.next;
  } else {
    first_ = e.next;
  }
  if (e.next != kNone) {
    entries_[e.next].previous = e.previous;
  } else {
    last_ = e.previous;
  }
  e = Entry{nullptr, freeHead_, kNone, false};
  freeHead_ = index;
  --count_;
  return true;
}

std::int32_t RoutingBlockLruList::Next(std::int32_t index) const {
  if (index < 0 || index >= capacity_ || !entries_[index].used) return kNone;
  return entries_[index].next;
}

RoutingBlock* RoutingBlockLruList::At(std::int32_t index) const {
  if (index < 0 || index >= capacity_ || !entries_[index].used) return nullptr;
  return entries_[index].block;
}

void RoutingBlockLruList::Reset() {
  if (allocator_ != nullptr) allocator_->Free(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  freeHead_ = first_ = last_ = kNone;
  count_ = 0;
  peak_ = 0;
  Grow(initialCapacity_);
}

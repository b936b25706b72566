#include "routing/search/CostOrderedLinkHeap.h"

#include <cstring>

#include "engine/LinkId.h"
#include "engine/MemoryPoolAdapter.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/SearchCostLabel.h"

CostOrderedLinkHeap::~CostOrderedLinkHeap() {
  if (entries_ != nullptr && allocator_ != nullptr) allocator_->Free(entries_);
}

bool CostOrderedLinkHeap::Grow() {
  if (allocator_ == nullptr) return false;
  const std::size_t capacity = capacity_ == 0 ? (initialCapacity_ > 0 ? initialCapacity_ : 64) : capacity_ * 2;
  auto* grown = static_cast<Entry*>(allocator_->Allocate(capacity * sizeof(Entry)));
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, entries_, size_ * sizeof(Entry));
  if (entries_ != nullptr) allocator_->Free(entries_);
  entries_ = grown;
  capacity_ = capacity;
  return true;
}

bool CostOrderedLinkHeap::Push(std::uint32_t cost, std::uint32_t link, RoutingBlock* block) {
  if (size_ == capacity_ && !Grow()) {
    failed_ = true;
    return false;
  }
  const Entry entry{cost, link, block};
  std::size_t i = size_++;
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!Before(entry, entries_[parent])) break;
    entries_[i] = entries_[parent];
    i = parent;
  }
  entries_[i] = entry;
  return true;
}

void CostOrderedLinkHeap::SiftDown(std::size_t i) {
  const Entry entry = entries_[i];
  for (;;) {
    std::size_t child = 2 * i + 1;
    if (child >= size_) break;
    if (child + 1 < size_ && Before(entries_[child + 1], entries_[child])) ++child;
    if (!Before(entries_[child], entry)) break;
    entries_[i] = entries_[child];
    i = child;
  }
  entries_[i] = entry;
}

bool CostOrderedLinkHeap::Pop(std::uint32_t* link, std::uint32_t* cost) {
  while (size_ > 0) {
    const Entry top = entries_[0];
    if (--size_ > 0) {
      entries_[0] = entries_[size_];
      SiftDown(0);
    }
    std::uint32_t* labels = top.block != nullptr ? top.block->labels : nullptr;
    if (labels == nullptr) continue;
    std::uint32_t& label = labels[link_id::DirectedIndex(top.link)];
    // An entry pushed before the label improved comes after the improved one: the link has been
    // taken out already.
    if ((label & search_label::kQueued) == 0) continue;
    label &= ~search_label::kQueued;
    *link = top.link;
    *cost = top.cost;
    return true;
  }
  return false;
}

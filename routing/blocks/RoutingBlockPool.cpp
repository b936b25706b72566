/*
 * Blocks move between the free list and their users, while the chunk list keeps the memory. The
 * destructor goes by the chunks, not the free list, so blocks still handed out are destroyed too,
 * and no pointer from Take may be used after the pool is gone.
 */
#include "routing/blocks/RoutingBlockPool.h"

#include <new>

#include "engine/MemoryPoolAdapter.h"
#include "routing/blocks/RoutingBlock.h"

RoutingBlockPool::~RoutingBlockPool() {
  for (const Chunk& c : chunks_) {
    for (std::int32_t i = 0; i < c.count; ++i) c.blocks[i].~RoutingBlock();
    allocator_->Free(c.blocks);
  }
}

void RoutingBlockPool::SetAllocator(MemoryPoolAdapter* allocator) {
  // The destructor frees every chunk through the current allocator, so a change after the first
  // chunk would free memory through an allocator it did not come from.
  if (chunks_.empty()) allocator_ = allocator;
}

RoutingBlock* RoutingBlockPool::Take() {
  if (free_.empty()) {
    if (allocator_ == nullptr) return nullptr;
    const std::int32_t count = chunks_.empty() ? firstChunk_ : laterChunk_;
    void* memory = allocator_->Allocate(sizeof(RoutingBlock) * static_cast<std::size_t>(count));
    if (memory == nullptr) return nullptr;
    auto* blocks = static_cast<RoutingBlock*>(memory);
    for (std::int32_t i = 0; i < count; ++i) new (&blocks[i]) RoutingBlock();
    chunks_.push_back({blocks, count});
    // Handed out in chunk order.
    for (std::int32_t i = count - 1; i >= 0; --i) free_.push_back(&blocks[i]);
  }
  RoutingBlock* block = free_.back();
  free_.pop_back();
  block->allocator = allocator_;
  return block;
}

void RoutingBlockPool::Return(RoutingBlock* block) {
  if (block == nullptr) return;
  block->Reset();
  block->allocator = allocator_;
  free_.push_back(block);
}

std::int32_t RoutingBlockPool::GetCapacity() const {
  std::int32_t n = 0;
  for (const Chunk& c : chunks_) n += c.count;
  return n;
}

/*
 * Alloc carves requests from the first block with enough room left, and calls Grow for another
 * step of blocks when none has it. Single allocations are never given back; Release frees
 * everything and resets the pool, so a later Alloc starts afresh.
 */
#include "foundation/MemoryPool.h"

#include <cstring>

void* MemoryPool::Alloc(std::size_t size) {
  if (guard_ == nullptr) {
    guard_ = new std::uint8_t(0);
    ownsGuard_ = true;
  }
  if (blocks_ == nullptr && !Grow()) return nullptr;
  if (void* p = TakeFrom(0, size)) return p;
  // Only the new blocks need searching now. With 5000-byte blocks, a request for 6000 fails in the
  // old ones, adds a step, fails again and gives null.
  const int firstNew = blockCount_;
  if (!Grow()) return nullptr;
  return TakeFrom(firstNew, size);
}

void* MemoryPool::TakeFrom(int firstBlock, std::size_t size) {
  for (int i = firstBlock; i < blockCount_; ++i) {
    PoolBlock* block = blocks_[i];
    if (block->capacity - block->used >= size) {
      // Requests are packed without padding: 3 bytes and then 5 start at offsets 0 and 3.
      void* p = block->data + block->used;
      block->used += size;
      return p;
    }
  }
  return nullptr;
}

bool MemoryPool::Grow() {
  if (guard_ == nullptr) return false;
  const int newCount = blockCount_ + blocksPerStep_;
  auto** grown = new PoolBlock*[static_cast<std::size_t>(newCount)];
  if (blockCount_ > 0) std::memcpy(grown, blocks_, sizeof(PoolBlock*) * static_cast<std::size_t>(blockCount_));
  for (int i = blockCount_; i < newCount; ++i) {
    auto* block = new PoolBlock;
    block->used = 0;
    block->capacity = blockSize_;
    block->data = new std::uint8_t[blockSize_]();
    block->guard = guard_;
    grown[i] = block;
  }
  delete[] blocks_;
  blocks_ = grown;
  blockCount_ = newCount;
  ++steps_;
  return true;
}

void MemoryPool::Release() {
  for (int i = 0; i < blockCount_; ++i) {
    delete[] blocks_[i]->data;
    delete blocks_[i];
  }
  delete[] blocks_;
  blocks_ = nullptr;
  blockCount_ = 0;
  steps_ = 0;
  if (ownsGuard_) delete guard_;
  guard_ = nullptr;
  ownsGuard_ = false;
}

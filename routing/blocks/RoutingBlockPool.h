// Hands out RoutingBlock objects without allocating them one by one: a chunk of 160 blocks the
// first time the free list runs dry and 32 each later time, every chunk in one allocation from
// the calculation's allocator, every block constructed in place and put on the free list.
// Returned blocks are reset and go back to the free list; destroying the pool destroys every
// block of every chunk and frees the chunks.
#pragma once

#include <cstdint>
#include <vector>

class MemoryPoolAdapter;
class RoutingBlock;

class RoutingBlockPool {
 public:
  static constexpr std::int32_t kFirstChunk = 160;
  static constexpr std::int32_t kLaterChunk = 32;

  explicit RoutingBlockPool(MemoryPoolAdapter* allocator = nullptr) : allocator_(allocator) {}
  virtual ~RoutingBlockPool();
  RoutingBlockPool(const RoutingBlockPool&) = delete;
  RoutingBlockPool& operator=(const RoutingBlockPool&) = delete;

  MemoryPoolAdapter* GetAllocator() const { return allocator_; }
  // Only while the pool has no chunk.
  void SetAllocator(MemoryPoolAdapter* allocator);

  // A constructed, empty block (its allocator set); null when no allocator is set or the chunk
  // cannot be allocated.
  RoutingBlock* Take();
  // Resets the block and puts it back on the free list; null does nothing.
  void Return(RoutingBlock* block);

  std::size_t GetChunkCount() const { return chunks_.size(); }
  std::size_t GetFreeCount() const { return free_.size(); }
  // Blocks of all chunks.
  std::int32_t GetCapacity() const;

 private:
  struct Chunk {
    RoutingBlock* blocks;
    std::int32_t count;
  };

  std::int32_t laterChunk_ = kLaterChunk;
  std::int32_t firstChunk_ = kFirstChunk;
  MemoryPoolAdapter* allocator_;
  std::vector<Chunk> chunks_;
  std::vector<RoutingBlock*> free_;
};

// A bump allocator over fixed-size, zero-filled blocks for many small allocations that all live
// until the pool is released (the skin loader's strings). Blocks are added blocksPerStep at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct PoolBlock {
  std::size_t used;
  std::size_t capacity;
  std::uint8_t* data;
  std::uint8_t* guard;  // the pool's guard byte
};

class MemoryPool {
 public:
  MemoryPool(int blocksPerStep = 10, std::size_t blockSize = 5000)
      : blocksPerStep_(static_cast<std::uint16_t>(blocksPerStep > 0 ? blocksPerStep : 1)), blockSize_(blockSize) {}
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;
  ~MemoryPool() { Release(); }

  // size bytes that live until Release, or null when size does not fit one block (the pool may
  // still have grown by one step while looking for room).
  void* Alloc(std::size_t size);
  // Frees every block, the block array and, when owned, the guard byte.
  void Release();

  int GetBlockCount() const { return blockCount_; }
  int GetSteps() const { return steps_; }

 private:
  bool Grow();
  void* TakeFrom(int firstBlock, std::size_t size);

  int blockCount_ = 0;
  PoolBlock** blocks_ = nullptr;
  std::uint16_t blocksPerStep_;
  std::size_t blockSize_;
  bool ownsGuard_ = false;
  std::uint8_t* guard_ = nullptr;
  std::uint16_t steps_ = 0;
};

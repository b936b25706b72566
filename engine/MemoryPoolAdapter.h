// The host's memory pool: a private heap of the engine, apart from the program's general heap.
#pragma once

#include <cstddef>

class MemoryPoolAdapter {
 public:
  virtual ~MemoryPoolAdapter() = default;
  // A block of at least size bytes; null when the heap cannot supply it.
  virtual void* Allocate(std::size_t size) = 0;
  // Resizes a block of this pool (null block: a new one); null when it cannot, the old block stays.
  virtual void* Reallocate(void* block, std::size_t size) = 0;
  // Returns a block to the pool; null does nothing.
  virtual void Free(void* block) = 0;
};

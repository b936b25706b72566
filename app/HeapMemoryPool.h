// The engine's memory pool. The device gives the engine a private heap of 4 MiB initial size,
// growable without limit; the host's general allocator serves the same contract here, with its
// size limit checks left to it.
#pragma once

#include <cstddef>

#include "engine/MemoryPoolAdapter.h"

class HeapMemoryPool : public MemoryPoolAdapter {
 public:
  static constexpr std::size_t kInitialSize = 4194304;

  void* Allocate(std::size_t size) override;
  void* Reallocate(void* block, std::size_t size) override;
  void Free(void* block) override;
};

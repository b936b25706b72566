// The host's view of free physical memory.
#pragma once

#include <cstdint>

class FreeMemoryProbe {
 public:
  virtual ~FreeMemoryProbe() = default;
  // Free physical memory in bytes; 0 when it cannot be told.
  virtual std::uint64_t GetFreeMemory() = 0;
};

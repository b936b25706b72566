// The engine's view of free physical memory, from the device's memory status.
#pragma once

#include "engine/FreeMemoryProbe.h"

class MemoryStatusAdapter : public FreeMemoryProbe {
 public:
  std::uint64_t GetFreeMemory() override;
};

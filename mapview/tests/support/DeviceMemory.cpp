/*
 * Limits the size of a single block, not the total: the constructor sets a limit for the whole
 * process, the allocation hook checks every request against it, and the destructor lifts it again.
 */
#include "support/DeviceMemory.h"

#include <atomic>
#include <cstdlib>

#include "foundation/tests/support/ReplacedOperatorNew.h"

namespace {

// 0: no limit. Engine threads of other tests allocate too, hence atomics.
std::atomic<std::size_t> gLargestBlock{0};
std::atomic<int> gRefused{0};

void* LimitedAllocate(std::size_t size) noexcept {
  const std::size_t limit = gLargestBlock.load(std::memory_order_relaxed);
  if (limit != 0 && size > limit) {
    gRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // malloc(0) may return null, which would look like a refusal.
  return std::malloc(size != 0 ? size : 1);
}

[[maybe_unused]] const bool kLimitedAllocateSet = (gTestAllocate = LimitedAllocate, true);

}  // namespace

DeviceMemoryLimit::DeviceMemoryLimit(std::size_t largestBlock) {
  gRefused = 0;
  gLargestBlock = largestBlock;
}

DeviceMemoryLimit::~DeviceMemoryLimit() { gLargestBlock = 0; }

int DeviceMemoryLimit::Refused() { return gRefused; }

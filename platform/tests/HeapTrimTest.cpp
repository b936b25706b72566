// The heap of a program that met a peak of use gives the memory back once it is freed, also after
// a large block of its own had been freed before (which made the C library keep freed memory).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/HeapTrim.h"

namespace {

// Through a volatile pointer, so that the compiler cannot drop a block that is freed unread.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;

void* Touched(std::size_t bytes) {
  void* block = allocate(bytes);
  if (block != nullptr) std::memset(block, 1, bytes);
  return block;
}

TEST(HeapTrimTest, MemoryFreedAfterAPeakGoesBackEvenAfterALargeBlockWasFreed) {
  ce::FixHeapTrimThreshold();
  release(Touched(16u << 20));
  const std::size_t before = mallinfo2().arena;
  std::vector<void*> peak;
  for (int i = 0; i < 16; ++i) peak.push_back(Touched(1u << 20));
  for (void* block : peak) release(block);
  const std::size_t after = mallinfo2().arena;
  EXPECT_LT(after, before + (1u << 20)) << "the heap kept " << (after - before) / 1024 << " kB of the peak";
}

}  // namespace

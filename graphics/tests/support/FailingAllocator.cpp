#include "support/FailingAllocator.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {
// Decoders allocate from several threads at once in the concurrency tests.
std::atomic<int> gCountdown{-1};
std::atomic<int> gCount{0};

bool ShouldFail() {
  ++gCount;
  int left = gCountdown.load();
  while (left >= 0) {
    // The allocation that takes the countdown from 0 to disarmed is the one that fails.
    if (gCountdown.compare_exchange_weak(left, left - 1)) return left == 0;
  }
  return false;
}
}  // namespace

namespace FailingAllocator {
void FailAfter(int successes) {
  gCountdown = successes;
  gCount = 0;
}
void Disarm() { gCountdown = -1; }
int Count() { return gCount; }
void ResetCount() { gCount = 0; }
}  // namespace FailingAllocator

// The memory comes from the throwing forms, so the ordinary delete matches it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

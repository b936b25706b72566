#include "support/FailingAllocator.h"

#include <cstddef>
#include <new>

namespace {
int gCountdown = -1;
int gCount = 0;

bool ShouldFail() {
  ++gCount;
  if (gCountdown < 0) return false;
  if (gCountdown == 0) {
    gCountdown = -1;
    return true;
  }
  --gCountdown;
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

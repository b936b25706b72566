/*
 * Counts down a per-thread number of allocations in the hook behind operator new, fails the one
 * that finds zero, then goes back to plain malloc.
 */
#include "support/FailingAllocations.h"

#include <cstdlib>

#include "foundation/tests/support/ReplacedOperatorNew.h"

namespace {

// Allocations left before the failing one, -1 when unarmed; -2 once it failed.
thread_local int tLeft = -1;

void* FailingAllocate(std::size_t size) noexcept {
  if (tLeft == 0) {
    tLeft = -2;
    return nullptr;
  }
  if (tLeft > 0) --tLeft;
  // malloc may answer null for zero bytes, which would look like a failed allocation.
  return std::malloc(size != 0 ? size : 1);
}

[[maybe_unused]] const bool kFailingAllocateSet = (gTestAllocate = FailingAllocate, true);

}  // namespace

FailingAllocations::FailingAllocations(int succeeding) { tLeft = succeeding; }

FailingAllocations::~FailingAllocations() { tLeft = -1; }

bool FailingAllocations::Failed() const { return tLeft == -2; }

// Running out of memory at a chosen allocation: while armed, the given number of allocations of
// this thread succeed and the next one fails (std::bad_alloc from new, null from its non-throwing
// forms); later ones succeed again. The test program replaces the global operator new and delete
// for this; unarmed they allocate as usual.
#pragma once

class FailingAllocations {
 public:
  explicit FailingAllocations(int succeeding);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

  // Whether the failing allocation came.
  bool Failed() const;
};

// A private heap of the process, growable without limit (the engine's memory pool is one).
#pragma once

#include <cstddef>

#include "platform/Types.h"

class PrivateHeap {
 public:
  explicit PrivateHeap(std::size_t initialSize);
  PrivateHeap(const PrivateHeap&) = delete;
  PrivateHeap& operator=(const PrivateHeap&) = delete;
  // Destroys the heap with every block still in it.
  virtual ~PrivateHeap();

  bool IsValid() const { return heap_ != nullptr; }
  // Null when the heap cannot supply the block.
  void* Alloc(std::size_t bytes);
  void* ReAlloc(void* block, std::size_t bytes);
  bool Free(void* block);

 private:
  ce::HANDLE heap_;
};

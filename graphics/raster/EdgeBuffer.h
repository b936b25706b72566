// Grow-only byte store shared by the active edge lists of one polygon scratch. It grows to exactly
// the size asked for (no doubling) and never shrinks.
#pragma once

#include <cstddef>
#include <memory>

class EdgeBuffer {
 public:
  // True when the capacity is at least n bytes afterwards. A failed allocation leaves the buffer
  // as it was.
  bool Reserve(std::size_t n);

  std::byte* Storage() const { return storage_.get(); }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::unique_ptr<std::byte[]> storage_;
  std::size_t capacity_ = 0;
};

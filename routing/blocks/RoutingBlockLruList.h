// The loader's list of blocks in the order they were brought in (oldest first): an array of
// entries with a free chain, grown through the calculation's allocator. An entry's index stays
// valid until it is removed. Entries are linked both ways, so removing one never depends on a
// neighbour index remembered earlier (the block before it may have left the list since).
#pragma once

#include <cstdint>

class MemoryPoolAdapter;
class RoutingBlock;

class RoutingBlockLruList {
 public:
  static constexpr std::int32_t kNone = -1;

  RoutingBlockLruList(std::int32_t initialCapacity, std::int32_t growthStep, MemoryPoolAdapter* allocator);
  ~RoutingBlockLruList();
  RoutingBlockLruList(const RoutingBlockLruList&) = delete;
  RoutingBlockLruList& operator=(const RoutingBlockLruList&) = delete;

  // Appends at the end (growing by the step when full); answers the entry index, kNone when the
  // list cannot grow. previous receives the index of the entry before it (kNone when first).
  std::int32_t Append(RoutingBlock* block, std::int32_t* previous = nullptr);
  // Removes the entry; false for an index that is not in use.
  bool Remove(std::int32_t index);
  std::int32_t First() const { return first_; }
  std::int32_t Next(std::int32_t index) const;
  RoutingBlock* At(std::int32_t index) const;
  // Empties the list and returns to the initial capacity.
  void Reset();

  std::int32_t GetCount() const { return count_; }
  std::int32_t GetPeakCount() const { return peak_; }
  std::int32_t GetCapacity() const { return capacity_; }

 private:
  struct Entry {
    RoutingBlock* block;
    std::int32_t next;
    std::int32_t previous;
    bool used;
  };
  bool Grow(std::int32_t capacity);

  Entry* entries_ = nullptr;
  std::int32_t freeHead_ = kNone;
  std::int32_t first_ = kNone;
  std::int32_t last_ = kNone;
  std::int32_t count_ = 0;
  std::int32_t peak_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t initialCapacity_;
  std::int32_t growthStep_;
  MemoryPoolAdapter* allocator_;
};

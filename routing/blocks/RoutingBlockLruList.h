// The loader's list of blocks in the order they were brought in (oldest first): an array of
// entries with a free chain, grown through the calculation's allocator. An entry's index stays
// valid until it is removed. Entries are linked both ways, so removing one never depends on a
// neighbour index remembered earlier (the block before it may have left the list since).
//
// Entries marked cached (their blocks released, free to be evicted) are also chained in a second
// list of their own, in the order they were marked, so that the oldest one is found at once
// however many acquired blocks the list holds. The array grows by half its size (at least the
// step), so that a calculation that holds thousands of blocks does not copy it once per step.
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
  // Removes the entry (and its cached mark); false for an index that is not in use.
  bool Remove(std::int32_t index);
  // Marks the entry cached (the newest cached one) or takes the mark off; false for an index
  // that is not in use. Marking a cached entry again keeps its place.
  bool MarkCached(std::int32_t index);
  bool UnmarkCached(std::int32_t index);
  // The entry marked cached longest ago; kNone when no entry is marked.
  std::int32_t OldestCached() const { return firstCached_; }
  std::int32_t GetCachedCount() const { return cachedCount_; }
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
    std::int32_t nextCached;
    std::int32_t previousCached;
    bool used;
    bool cached;
  };
  bool Grow(std::int32_t capacity);
  // Takes the entry out of one of the two chains (the entry order or the cached order).
  template <std::int32_t Entry::*Next, std::int32_t Entry::*Previous>
  void Unlink(std::int32_t index, std::int32_t& first, std::int32_t& last);
  bool IsUsed(std::int32_t index) const { return index >= 0 && index < capacity_ && entries_[index].used; }

  Entry* entries_ = nullptr;
  std::int32_t freeHead_ = kNone;
  std::int32_t first_ = kNone;
  std::int32_t last_ = kNone;
  std::int32_t count_ = 0;
  std::int32_t firstCached_ = kNone;
  std::int32_t lastCached_ = kNone;
  std::int32_t cachedCount_ = 0;
  std::int32_t peak_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t initialCapacity_;
  std::int32_t growthStep_;
  MemoryPoolAdapter* allocator_;
};

// The open structure of the ordered route search: a binary heap of the links waiting to be
// expanded, the cheapest first. A link whose label improves while it waits is pushed again with
// its new cost; the entry it had before stays in the heap and is passed over when it comes up
// (its label no longer carries the queued bit, see Pop). Among links of equal cost the smaller
// link id comes first, so the search does the same work in the same order every time and, where
// two ways cost the same, keeps the same one.
//
// Memory comes from the calculation's allocator; a push that cannot grow the heap marks the heap
// failed, which the search reports.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryPoolAdapter;
class RoutingBlock;

class CostOrderedLinkHeap {
 public:
  struct Entry {
    std::uint32_t cost;
    std::uint32_t link;
    RoutingBlock* block;  // the link's block (it holds the label)
  };

  CostOrderedLinkHeap(std::size_t initialCapacity, MemoryPoolAdapter* allocator)
      : allocator_(allocator), initialCapacity_(initialCapacity) {}
  ~CostOrderedLinkHeap();
  CostOrderedLinkHeap(const CostOrderedLinkHeap&) = delete;
  CostOrderedLinkHeap& operator=(const CostOrderedLinkHeap&) = delete;

  // Adds a link at a cost; false (and Failed) when the heap cannot grow.
  bool Push(std::uint32_t cost, std::uint32_t link, RoutingBlock* block);
  // Takes out the cheapest link whose label still waits (queued bit set), clears that bit and
  // answers the cost it was pushed at; entries of links taken out before are dropped on the way.
  // False when no link waits.
  bool Pop(std::uint32_t* link, std::uint32_t* cost);
  void Reset() {
    size_ = 0;
    failed_ = false;
  }
  bool Failed() const { return failed_; }
  std::size_t Size() const { return size_; }

 private:
  static bool Before(const Entry& a, const Entry& b) {
    return a.cost < b.cost || (a.cost == b.cost && a.link < b.link);
  }
  bool Grow();
  void SiftDown(std::size_t i);

  MemoryPoolAdapter* allocator_;
  std::size_t initialCapacity_;
  Entry* entries_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

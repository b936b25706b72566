// The open structure of the ordered route search: the links waiting to be expanded, the cheapest
// first (by their key: the cost, or the cost with an estimate). A search mostly enters links at or
// above the key it took out last, so those wait in a radix heap: bucket 0 holds the links at the
// last key taken out, bucket b those whose key first differs from it in bit b - 1. A link goes into
// its bucket in constant time; when bucket 0 runs empty, the lowest filled bucket is spread over
// the buckets below it around its cheapest key. The few links entered below the last key (an
// estimate may fall by more than a link costs) wait in a binary heap that is served first. A link
// whose label improves while it waits is entered again with its new key; the entry it had before
// stays and is passed over when it comes up (its label no longer carries the queued bit, see Pop).
// Among links of equal key the smaller link id comes first, so the search does the same work in
// the same order every time and, where two ways cost the same, keeps the same one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class RoutingBlock;

class CostOrderedLinkHeap {
 public:
  CostOrderedLinkHeap() { lowest_.fill(kNoKey); }

  struct Entry {
    std::uint32_t cost;
    std::uint32_t link;
    RoutingBlock* block;  // the link's block (it holds the label)
  };

  // Adds a link at a key.
  void Push(std::uint32_t cost, std::uint32_t link, RoutingBlock* block) {
    ++size_;
    if (cost < last_) return PushBelow(Entry{cost, link, block});
    const std::size_t b = BucketOf(cost);
    buckets_[b].push_back(Entry{cost, link, block});
    if (cost < lowest_[b]) lowest_[b] = cost;
  }
  // Takes out the cheapest link whose label still waits (queued bit set), clears that bit and
  // answers the cost it was entered at; entries of links taken out before are dropped on the way.
  // False when no link waits. *block: the block the link was entered with.
  bool Pop(std::uint32_t* link, std::uint32_t* cost, RoutingBlock** block);
  // Empties the heap and takes the label off every link still waiting (queued) but the element
  // kept (either direction): a search that stops early leaves only the labels it has finished
  // and those of its goal.
  void DropWaiting(std::uint32_t keptElement);
  void Reset();
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kBuckets = 33;
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu;
  std::size_t BucketOf(std::uint32_t cost) const {
    return cost == last_ ? 0 : 32 - static_cast<std::size_t>(__builtin_clz(cost ^ last_));
  }
  // Fills bucket 0 from the lowest filled bucket; false when every bucket is empty.
  bool Refill();
  void PushBelow(const Entry& entry);
  // Takes the cheapest entry out; false when there is none.
  bool TakeCheapest(Entry* entry);

  std::array<std::vector<Entry>, kBuckets> buckets_;
  // The smallest key in each bucket but bucket 0 (the largest key while it is empty): a refill
  // starts from it without a pass of its own over the bucket.
  std::array<std::uint32_t, kBuckets> lowest_;
  std::vector<Entry> below_;  // a binary heap, the cheapest at the front
  std::uint32_t last_ = 0;
  std::size_t size_ = 0;
};

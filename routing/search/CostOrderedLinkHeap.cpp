#include "routing/search/CostOrderedLinkHeap.h"

#include <algorithm>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/SearchCostLabel.h"

void CostOrderedLinkHeap::DropWaiting(std::uint32_t keptElement) {
  const auto drop = [&](const Entry& e) {
    if (e.block == nullptr || e.block->labels == nullptr || link_id::ElementId(e.link) == keptElement) return;
    std::uint32_t& label = e.block->labels[link_id::DirectedIndex(e.link)];
    if ((label & search_label::kQueued) != 0) label = RoutingBlock::kNoLabel;
  };
  for (const Entry& e : below_) drop(e);
  for (const std::vector<Entry>& bucket : buckets_) {
    for (const Entry& e : bucket) drop(e);
  }
  Reset();
}

void CostOrderedLinkHeap::Reset() {
  for (std::vector<Entry>& bucket : buckets_) bucket.clear();
  lowest_.fill(kNoKey);
  below_.clear();
  last_ = 0;
  size_ = 0;
}

bool CostOrderedLinkHeap::Refill() {
  std::size_t b = 1;
  while (b < kBuckets && buckets_[b].empty()) ++b;
  if (b == kBuckets) return false;
  std::vector<Entry>& from = buckets_[b];
  last_ = lowest_[b];
  lowest_[b] = kNoKey;
  // Every entry lands in a bucket below b: its cost and the new last one agree above bit b - 1.
  for (const Entry& e : from) {
    const std::size_t to = BucketOf(e.cost);
    buckets_[to].push_back(e);
    if (e.cost < lowest_[to]) lowest_[to] = e.cost;
  }
  from.clear();
  return true;
}

namespace {
// The heap order of the entries below the last key: a before b when b is the cheaper.
bool After(const CostOrderedLinkHeap::Entry& a, const CostOrderedLinkHeap::Entry& b) {
  return a.cost > b.cost || (a.cost == b.cost && a.link > b.link);
}
}  // namespace

void CostOrderedLinkHeap::PushBelow(const Entry& entry) {
  below_.push_back(entry);
  std::push_heap(below_.begin(), below_.end(), After);
}

bool CostOrderedLinkHeap::TakeCheapest(Entry* entry) {
  // Entries below the last key come before every bucket.
  if (!below_.empty()) {
    std::pop_heap(below_.begin(), below_.end(), After);
    *entry = below_.back();
    below_.pop_back();
    return true;
  }
  std::vector<Entry>& now = buckets_[0];
  if (now.empty() && !Refill()) return false;
  // The smallest link id among the links at this key.
  std::size_t best = 0;
  for (std::size_t i = 1; i < now.size(); ++i) {
    if (now[i].link < now[best].link) best = i;
  }
  *entry = now[best];
  now[best] = now.back();
  now.pop_back();
  return true;
}

bool CostOrderedLinkHeap::Pop(std::uint32_t* link, std::uint32_t* cost, RoutingBlock** block) {
  Entry top{};
  while (TakeCheapest(&top)) {
    --size_;
    std::uint32_t* labels = top.block != nullptr ? top.block->labels : nullptr;
    if (labels == nullptr) continue;
    std::uint32_t& label = labels[link_id::DirectedIndex(top.link)];
    // An entry made before the label improved comes after the improved one (a link's estimate
    // does not change): the link has been taken out already.
    if ((label & search_label::kQueued) == 0) continue;
    label &= ~search_label::kQueued;
    *link = top.link;
    *cost = top.cost;
    *block = top.block;
    return true;
  }
  return false;
}

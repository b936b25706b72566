#include "routing/search/CostOrderedLinkHeap.h"

#include <algorithm>
#include <bit>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/SearchCostLabel.h"

namespace {
// The heap order of the far entries: a before b when b is the cheaper (the order among equal keys
// is the lists' to make).
struct LaterKey {
  bool operator()(const CostOrderedLinkHeap::Entry& a, const CostOrderedLinkHeap::Entry& b) const { return a.cost > b.cost; }
};
// The heap order of the entries below the last key: a before b when b comes first.
struct After {
  bool operator()(const CostOrderedLinkHeap::Entry& a, const CostOrderedLinkHeap::Entry& b) const {
    return a.cost > b.cost || (a.cost == b.cost && a.link > b.link);
  }
};
}  // namespace

template <class F>
void CostOrderedLinkHeap::ForEachNearList(F f) const {
  for (std::uint32_t w = 0; w < kNearWords; ++w) {
    for (std::uint64_t bits = nearFilled_[w]; bits != 0; bits &= bits - 1) f(w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits)));
  }
}

void CostOrderedLinkHeap::DropWaiting(std::uint32_t keptElement) {
  const auto drop = [&](std::uint32_t link, RoutingBlock* block) {
    if (block == nullptr || block->labels == nullptr || link_id::ElementId(link) == keptElement) return;
    std::uint32_t& label = block->labels[link_id::DirectedIndex(link)];
    if ((label & search_label::kQueued) != 0) label = RoutingBlock::kNoLabel;
  };
  for (const Entry& e : below_) drop(e.link, e.block);
  for (const Entry& e : far_) drop(e.link, e.block);
  for (const std::vector<Entry>& span : spans_) {
    for (const Entry& e : span) drop(e.link, e.block);
  }
  ForEachNearList([&](std::uint32_t key) {
    for (std::uint32_t n = near_[key]; n != kNil; n = nodes_[n].next) drop(nodes_[n].link, nodes_[n].block);
  });
  Reset();
}

void CostOrderedLinkHeap::Reset() {
  ForEachNearList([&](std::uint32_t key) { near_[key] = kNil; });
  nearFilled_.fill(0);
  for (std::vector<Entry>& span : spans_) span.clear();
  spansFilled_ = 0;
  nodes_.clear();
  free_ = kNil;
  far_.clear();
  below_.clear();
  last_ = 0;
  span_ = 0;
  size_ = 0;
}

void CostOrderedLinkHeap::PushOther(std::uint32_t cost, std::uint32_t link, RoutingBlock* block) {
  ++size_;
  if (cost < last_) {
    below_.push_back(Entry{cost, link, block});
    std::push_heap(below_.begin(), below_.end(), After{});
    return;
  }
  const std::uint32_t ahead = (cost >> kSpanBits) - span_;
  if (ahead >= kSpans) {
    far_.push_back(Entry{cost, link, block});
    std::push_heap(far_.begin(), far_.end(), LaterKey{});
    return;
  }
  if (ahead == 0) return PushNear(cost, link, block);
  const std::uint32_t list = (cost >> kSpanBits) % kSpans;
  spans_[list].push_back(Entry{cost, link, block});
  spansFilled_ |= std::uint64_t{1} << list;
}

void CostOrderedLinkHeap::EnterSpan(std::uint32_t s) {
  span_ = s;
  last_ = s << kSpanBits;
  while (!far_.empty() && (far_.front().cost >> kSpanBits) - s < kSpans) {
    std::pop_heap(far_.begin(), far_.end(), LaterKey{});
    const Entry e = far_.back();
    far_.pop_back();
    if ((e.cost >> kSpanBits) == s) {
      PushNear(e.cost, e.link, e.block);
    } else {
      const std::uint32_t list = (e.cost >> kSpanBits) % kSpans;
      spans_[list].push_back(e);
      spansFilled_ |= std::uint64_t{1} << list;
    }
  }
  const std::uint32_t list = s % kSpans;
  for (const Entry& e : spans_[list]) PushNear(e.cost, e.link, e.block);
  spans_[list].clear();
  spansFilled_ &= ~(std::uint64_t{1} << list);
}

bool CostOrderedLinkHeap::TakeLabel(std::uint32_t link, RoutingBlock* block) {
  std::uint32_t* labels = block != nullptr ? block->labels : nullptr;
  if (labels == nullptr) return false;
  std::uint32_t& label = labels[link_id::DirectedIndex(link)];
  // An entry made before the label improved comes after the improved one (its key was higher):
  // the link has been taken out already.
  if ((label & search_label::kQueued) == 0) return false;
  label &= ~search_label::kQueued;
  return true;
}

bool CostOrderedLinkHeap::NextSpan() {
  // The next span that holds a link (its list's bit, counted round from the span after this
  // one), else the far heap's cheapest.
  std::uint32_t next = 0;
  if (spansFilled_ != 0)
    next = span_ + 1 + static_cast<std::uint32_t>(std::countr_zero(std::rotr(spansFilled_, static_cast<int>((span_ + 1) % kSpans))));
  else if (!far_.empty())
    next = far_.front().cost >> kSpanBits;
  else
    return false;
  EnterSpan(next);
  return true;
}

bool CostOrderedLinkHeap::PopBelow(std::uint32_t* link, std::uint32_t* cost, RoutingBlock** block) {
  while (!below_.empty()) {
    std::pop_heap(below_.begin(), below_.end(), After{});
    const Entry e = below_.back();
    below_.pop_back();
    --size_;
    if (TakeLabel(e.link, e.block)) {
      *link = e.link;
      *cost = e.cost;
      *block = e.block;
      return true;
    }
  }
  return false;
}

bool CostOrderedLinkHeap::Pop(std::uint32_t* link, std::uint32_t* cost, RoutingBlock** block) {
  for (;;) {
    // Entries below the last key come before the lists.
    if (!below_.empty() && PopBelow(link, cost, block)) return true;
    // The first filled key list of the current span from the last key on.
    const std::uint32_t from = last_ & kSpanMask;
    std::uint32_t w = from / 64;
    std::uint64_t bits = nearFilled_[w] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++w < kNearWords) {
        bits = nearFilled_[w];
        continue;
      }
      if (!NextSpan()) return false;
      w = 0;
      bits = nearFilled_[0];
    }
    const std::uint32_t key = w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
    // The smallest link id among the links at this key.
    std::uint32_t* best = &near_[key];
    for (std::uint32_t* at = &nodes_[*best].next; *at != kNil; at = &nodes_[*at].next) {
      if (nodes_[*at].link < nodes_[*best].link) best = at;
    }
    const std::uint32_t n = *best;
    Node& node = nodes_[n];
    *best = node.next;
    if (near_[key] == kNil) nearFilled_[w] &= ~(std::uint64_t{1} << (key % 64));
    node.next = free_;
    free_ = n;
    last_ = node.cost;
    --size_;
    if (TakeLabel(node.link, node.block)) {
      *link = node.link;
      *cost = node.cost;
      *block = node.block;
      return true;
    }
  }
}

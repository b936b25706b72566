// The open structure of the ordered route search: the links waiting to be expanded, the cheapest
// first (by their key, which is the link's cost). A search mostly enters links a
// little above the key it took out last and takes them out in a dense run of keys, so the keys are
// cut into spans of kSpanKeys. The links of the current span (the last key's) wait in a list per
// key with a bit per list that holds a link: entering one costs a few stores, taking one out finds
// the next set bit, mostly in the same word. The links of the next kSpans - 1 spans wait in one
// array per span and go into the key lists, each once, when their span becomes the current one;
// links further ahead (a long link, a penalty) wait in a binary heap until the spans reach them,
// and most of them are never taken out, as the search ends first. A link entered below the last
// key (the structure does not rely on keys that only grow) waits in a second binary heap that is
// served first. A link whose label improves while it waits is entered again with its new key; the
// entry it had before stays and is passed over when it comes up (its label no longer carries the
// queued bit, see Pop). Among links of equal key the smaller link id comes first, so the search
// does the same work in the same order every time and, where two ways cost the same, keeps the
// same one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class RoutingBlock;

class CostOrderedLinkHeap {
 public:
  CostOrderedLinkHeap() { near_.fill(kNil); }

  struct Entry {
    std::uint32_t cost;
    std::uint32_t link;
    RoutingBlock* block;  // the link's block (it holds the label)
  };

  // Adds a link at a key. Inline where it is the current span's and a node given back is at hand
  // (most links the search enters); the rest out of line.
  [[gnu::always_inline]] void Push(std::uint32_t cost, std::uint32_t link, RoutingBlock* block) {
    const std::uint32_t n = free_;
    if ((cost >> kSpanBits) != span_ || cost < last_ || n == kNil) return PushOther(cost, link, block);
    ++size_;
    const std::uint32_t key = cost & kSpanMask;
    free_ = nodes_[n].next;
    nodes_[n] = Node{cost, link, near_[key], block};
    near_[key] = n;
    nearFilled_[key / 64] |= std::uint64_t{1} << (key % 64);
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

  // The keys of one span.
  static constexpr int kSpanBits = 14;
  static constexpr std::uint32_t kSpanKeys = 1u << kSpanBits;
  // The spans the lists hold from the current one on; keys further ahead wait in a binary heap.
  static constexpr std::uint32_t kSpans = 64;

 private:
  static constexpr std::uint32_t kSpanMask = kSpanKeys - 1;
  static constexpr std::uint32_t kNearWords = kSpanKeys / 64;
  static constexpr std::uint32_t kNil = 0xFFFFFFFFu;
  // A link waiting in a list.
  struct Node {
    std::uint32_t cost;
    std::uint32_t link;
    std::uint32_t next;  // the next node of the same list, or kNil
    RoutingBlock* block;
  };

  // Puts a link of the current span at the head of its key's list.
  void PushNear(std::uint32_t cost, std::uint32_t link, RoutingBlock* block) {
    const std::uint32_t key = cost & kSpanMask;
    std::uint32_t n = free_;
    if (n != kNil) {
      free_ = nodes_[n].next;
      nodes_[n] = Node{cost, link, near_[key], block};
    } else {
      n = static_cast<std::uint32_t>(nodes_.size());
      nodes_.push_back(Node{cost, link, near_[key], block});
    }
    near_[key] = n;
    nearFilled_[key / 64] |= std::uint64_t{1} << (key % 64);
  }
  void PushOther(std::uint32_t cost, std::uint32_t link, RoutingBlock* block);
  // Makes span s the current one: the far links within kSpans of it go into their spans, and the
  // links of span s into the key lists.
  void EnterSpan(std::uint32_t s);
  // Goes on to the next span that holds a link; false when none does.
  bool NextSpan();
  // Pop for the entries below the last key; false when none of them still waits.
  bool PopBelow(std::uint32_t* link, std::uint32_t* cost, RoutingBlock** block);
  // Clears the queued bit of a link's label; false when it was clear (the link was taken out
  // already, or its block has no labels).
  static bool TakeLabel(std::uint32_t link, RoutingBlock* block);
  // Calls f on the index of every key list that holds a link.
  template <class F>
  void ForEachNearList(F f) const;

  // The current span (the keys whose bits above the span's agree with the last key's): a list of
  // links per key, its nodes in nodes_.
  std::array<std::uint32_t, kSpanKeys> near_;
  std::array<std::uint64_t, kNearWords> nearFilled_{};
  // The next kSpans - 1 spans: their links in the order entered, at span modulo kSpans.
  std::array<std::vector<Entry>, kSpans> spans_;
  std::uint64_t spansFilled_ = 0;  // a bit per span that holds a link
  std::vector<Node> nodes_;
  std::uint32_t free_ = kNil;  // the nodes given back, linked through next
  std::vector<Entry> far_;    // a binary heap by key, the cheapest at the front
  std::vector<Entry> below_;  // a binary heap by key and link, the cheapest at the front
  std::uint32_t last_ = 0;    // the last key taken out of the lists, or the start of the span entered since
  std::uint32_t span_ = 0;    // the span of the last key
  std::size_t size_ = 0;
};

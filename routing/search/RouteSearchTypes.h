// The four route search variants. They share the step machine of RouteSearch and differ in the
// open structure and in how a relaxed link enters it (see RouteSearch.h). The calculator picks
// one by the calculation type: 1, 2, 3; any other value takes the ordered search
// (OrderedRouteSearch.h).
#pragma once

#include <cstdint>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/MinCostLinkList.h"
#include "routing/search/RouteSearch.h"
#include "routing/search/SearchCostLabel.h"
#include "routing/search/SearchOpenList.h"
#include "routing/search/TwoQueueLinkList.h"

// Label setting over a plain list. Links are appended without a cost, so lowering the label of a
// listed link needs no second entry, and the reached bit alone keeps a link from being entered
// twice.
class RouteSearchType1 : public RouteSearch {
 public:
  // The constructor takes its sizes as arguments and does not apply these constants itself.
  static constexpr std::int32_t kCapacity = 2048;
  static constexpr std::int32_t kGrowth = 256;

  RouteSearchType1(LinkExpander* expander, RouteCalcStatusSink* listener, std::int32_t capacity,
                   std::int32_t growth, MemoryPoolAdapter* allocator)
      : RouteSearch(expander, listener, allocator), store_(expander, capacity, growth, allocator) {}

  // Must agree with IsQueueBased: Run decides by this constant at compile time, OnDataArrived by
  // the virtual method.
  static constexpr bool kQueueBased = false;

  int SeedStep() override { return Run<RouteSearchType1>(true); }
  int SearchStep() override { return Run<RouteSearchType1>(false); }
  void* GetStore() override { return &store_; }
  MinCostLinkList& Store() { return store_; }

 protected:
  // Run is a member of the base class and calls the protected methods below directly on the
  // variant.
  friend class RouteSearch;
  void ResetStore() override { store_.Reset(); }
  // Takes the link out at once, which is why TakeChosen is not overridden and Run skips it for
  // this variant.
  bool ChooseNext(std::uint32_t* link) override { return store_.PopMin(link); }
  [[gnu::always_inline]] void Enter(int slot, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) override;
  bool IsQueueBased() const override { return kQueueBased; }

 private:
  MinCostLinkList store_;
};

// Label correcting: a link may be expanded more than once, each time its label falls after it has
// left its queue. The queued bit tells whether it is waiting now, the reached bit whether it has
// ever had a label.
class RouteSearchType2 : public RouteSearch {
 public:
  static constexpr std::int32_t kReentryCapacity = 512;
  static constexpr std::int32_t kReentryGrowth = 128;
  static constexpr std::int32_t kFirstVisitCapacity = 4096;
  static constexpr std::int32_t kFirstVisitGrowth = 1024;

  RouteSearchType2(LinkExpander* expander, RouteCalcStatusSink* listener, std::int32_t reentryCapacity,
                   std::int32_t reentryGrowth, std::int32_t firstCapacity, std::int32_t firstGrowth,
                   MemoryPoolAdapter* allocator)
      : RouteSearch(expander, listener, allocator),
        store_(reentryCapacity, reentryGrowth, firstCapacity, firstGrowth, allocator) {}

  static constexpr bool kQueueBased = true;

  int SeedStep() override { return Run<RouteSearchType2>(true); }
  int SearchStep() override { return Run<RouteSearchType2>(false); }
  void* GetStore() override { return &store_; }
  TwoQueueLinkList& Store() { return store_; }

 protected:
  friend class RouteSearch;
  void ResetStore() override { store_.Reset(); }
  // Only looks at the link, which stays queued while its block loads.
  bool ChooseNext(std::uint32_t* link) override { return store_.PeekNext(link); }
  // Run enters no link between choosing and taking, so this takes out the link that ChooseNext
  // gave.
  bool TakeChosen() override { return store_.TakeNext(); }
  [[gnu::always_inline]] void Enter(int slot, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) override;

 private:
  TwoQueueLinkList store_;
};

// Types 3 and 4: the block-wise searches over a node store.
template <class Store>
class BlockwiseRouteSearch : public RouteSearch {
 public:
  static constexpr std::int32_t kReenteredCapacity = 64;
  static constexpr std::int32_t kReenteredGrowth = 64;
  static constexpr std::int32_t kNewCapacity = 256;
  static constexpr std::int32_t kNewGrowth = 128;

  BlockwiseRouteSearch(LinkExpander* expander, RouteCalcStatusSink* listener, std::int32_t reenteredCapacity,
                       std::int32_t reenteredGrowth, std::int32_t newCapacity, std::int32_t newGrowth,
                       MemoryPoolAdapter* allocator)
      : RouteSearch(expander, listener, allocator),
        store_(expander, reenteredCapacity, reenteredGrowth, newCapacity, newGrowth, allocator) {}

  static constexpr bool kQueueBased = true;

  // The variant passed to Run is this base class, so types 3 and 4 need no instantiation of their
  // own.
  int SeedStep() override { return Run<BlockwiseRouteSearch>(true); }
  int SearchStep() override { return Run<BlockwiseRouteSearch>(false); }
  void* GetStore() override { return &store_; }
  Store& GetNodeStore() { return store_; }

 protected:
  friend class RouteSearch;
  void ResetStore() override { store_.Reset(); }
  // As in type 2, choosing leaves the link in the store until TakeChosen.
  bool ChooseNext(std::uint32_t* link) override { return store_.SelectNext(link); }
  bool TakeChosen() override { return store_.TakeNext(); }
  [[gnu::always_inline]] void Enter(int slot, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) override;

 private:
  Store store_;
};

// Adds only the constructors; the node store makes the difference between types 3 and 4.
class RouteSearchType3 : public BlockwiseRouteSearch<SearchNodeStoreA> {
 public:
  using BlockwiseRouteSearch::BlockwiseRouteSearch;
};

class RouteSearchType4 : public BlockwiseRouteSearch<SearchNodeStoreB> {
 public:
  using BlockwiseRouteSearch::BlockwiseRouteSearch;
};

// A relaxed link enters the open structure: defined here, where the search's loop inlines it.
inline void RouteSearchType1::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  // Appended on the first label only. A later, lower cost just rewrites the label, and a link
  // already taken out does not come back.
  if (!SearchCostLabel::IsReached(label)) {
    store_.Append(link);
    label |= search_label::kReached;
  }
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

// Enters a link at most once at a time: one that is still queued only gets the lower label and
// keeps its place.
inline void RouteSearchType2::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  if ((label & search_label::kQueued) == 0) {
    // The reached bit must be read before it is set below, as it picks the queue. A link first
    // reached at 900 goes in as new; if it is expanded and then relaxed to 850, it goes in as
    // reached again.
    store_.Append(link, SearchCostLabel::IsReached(label));
    label |= search_label::kQueued;
  }
  label |= search_label::kReached;
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

template <class Store>
inline void BlockwiseRouteSearch<Store>::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  // The search relaxes only a link whose block has labels (the block of the slot, which the
  // store would look up again).
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  // Pushed before the label is set: a block without a label yet counts as new to the search.
  if ((label & search_label::kQueued) == 0) {
    // The queued and reached bits work as in type 2, but the store also gets the block, since it
    // queues blocks as well as links.
    store_.PushIn(block, link, SearchCostLabel::IsReached(label));
    label |= search_label::kQueued;
  }
  label |= search_label::kReached;
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

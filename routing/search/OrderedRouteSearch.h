// The route search in the order of cost: the open links wait in a heap by cost (the cheapest
// first, equal costs by link id: CostOrderedLinkHeap); with a goal (see RouteSearch::SetGoal) the
// search ends as soon as no waiting link can still lower the goal's labels, leaving only the
// labels it has finished. A link whose label improves after it was taken out waits again and is
// expanded again. The labels it leaves on the way to the goal are the ones a search that runs
// until its open structure is empty leaves there: the same costs, and where two ways cost the
// same the way of the smaller link id.
#pragma once

#include <cstdint>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/CostOrderedLinkHeap.h"
#include "routing/search/RouteSearch.h"
#include "routing/search/SearchCostLabel.h"

class OrderedRouteSearch : public RouteSearch {
 public:
  OrderedRouteSearch(LinkExpander* expander, RouteCalcStatusSink* listener, MemoryPoolAdapter* allocator)
      : RouteSearch(expander, listener, allocator) {}

  static constexpr bool kQueueBased = false;
  static constexpr bool kOrdered = true;

  int SeedStep() override { return Run<OrderedRouteSearch>(true); }
  int SearchStep() override { return Run<OrderedRouteSearch>(false); }
  void* GetStore() override { return &heap_; }
  CostOrderedLinkHeap& Store() { return heap_; }

 protected:
  friend class RouteSearch;
  void ResetStore() override {
    heap_.Reset();
    chosenBlock_ = nullptr;
  }
  bool ChooseNext(std::uint32_t* link) override { return heap_.Pop(link, &chosenCost_, &chosenBlock_); }
  [[gnu::always_inline]] void Enter(int slot, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) override;
  bool IsQueueBased() const override { return kQueueBased; }
  // The cost the last chosen link was waiting at: no link chosen later costs less.
  std::uint32_t ChosenCost() const { return chosenCost_; }
  // The block of the last chosen link (its label's block).
  RoutingBlock* ChosenBlock() const { return chosenBlock_; }
  // The search ends before its heap is empty: the labels of the links still waiting but the goal's
  // are dropped. Their ways are not the cheapest yet; the route assembly treats them as not
  // leading to the targets, as it treats the links the search never reached. The goal's labels
  // stay: a waiting one is final or too dear to be taken (see RouteSearch::GoalDecided).
  void StopEarly(std::uint32_t goal) { heap_.DropWaiting(link_id::ElementId(goal)); }

 private:
  CostOrderedLinkHeap heap_;
  std::uint32_t chosenCost_ = 0;
  RoutingBlock* chosenBlock_ = nullptr;
};

inline void OrderedRouteSearch::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  const unsigned index = link_id::DirectedIndex(link);
  block->labels[index] |= search_label::kReached | search_label::kQueued;
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
  heap_.Push(cost, link, block);
}

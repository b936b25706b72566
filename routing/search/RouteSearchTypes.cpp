#include "routing/search/RouteSearchTypes.h"

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/SearchCostLabel.h"

void RouteSearchType1::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  if (!SearchCostLabel::IsReached(label)) {
    store_.Append(link);
    label |= search_label::kReached;
  }
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

void RouteSearchType2::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  if ((label & search_label::kQueued) == 0) {
    store_.Append(link, SearchCostLabel::IsReached(label));
    label |= search_label::kQueued;
  }
  label |= search_label::kReached;
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

template <class Store>
void BlockwiseRouteSearch<Store>::Enter(int, std::uint32_t link, RoutingBlock* block, std::uint32_t cost, int nextSlot) {
  // The search relaxes only a link whose block has labels (the block of the slot, which the
  // store would look up again).
  const unsigned index = link_id::DirectedIndex(link);
  std::uint32_t& label = block->labels[index];
  // Pushed before the label is set: a block without a label yet counts as new to the search.
  if ((label & search_label::kQueued) == 0) {
    store_.PushIn(block, link, SearchCostLabel::IsReached(label));
    label |= search_label::kQueued;
  }
  label |= search_label::kReached;
  SetSearchLabelInline(block->labels, block->labelBase, index, cost, nextSlot);
}

template class BlockwiseRouteSearch<SearchNodeStoreA>;
template class BlockwiseRouteSearch<SearchNodeStoreB>;

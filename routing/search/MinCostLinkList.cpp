/*
 * Picks the cheapest open link by scanning the whole list and decoding each link's current label,
 * so a cost lowered while the link waits counts without any reordering.
 */
#include "routing/search/MinCostLinkList.h"

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/SearchCostLabel.h"

bool MinCostLinkList::PopMin(std::uint32_t* link) {
  if (list_.IsEmpty() || context_ == nullptr) return false;
  std::uint32_t bestCost = 0;
  std::int32_t best = 0, bestBefore = 0;
  std::int32_t before = 0;
  for (std::int32_t i = list_.Head(); i > 0; before = i, i = list_.Next(i)) {
    const std::uint32_t l = list_.ValueAt(i);
    const RoutingBlock* block = context_->FindBlock(link_id::BlockId(l));
    if (block == nullptr || block->labels == nullptr) return false;
    const std::uint32_t cost = SearchCostLabel::Decode(block->labels[link_id::DirectedIndex(l)], block->labelBase);
    // Strictly less keeps the earlier entry on ties: costs 7, 5, 5 take the second.
    if (best == 0 || cost < bestCost) {
      best = i;
      bestBefore = before;
      bestCost = cost;
    }
  }
  return list_.RemoveAt(best, bestBefore, link);
}

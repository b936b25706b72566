/*
 * Queues links per map block and hands them out block by block. A push for a block other than the
 * current one goes into that block's own queue and lists the block. A selection that finds the
 * current queue empty takes the head of a list, re-entered blocks first, and loads its links into
 * the current queue. The block stays listed until TakeNext, which must therefore run before the
 * next selection clears the remembered position.
 */
#include "routing/search/SearchOpenList.h"

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkExpander.h"

SearchOpenList::SearchOpenList(LinkExpander* context, std::int32_t reenteredCapacity, std::int32_t reenteredGrowth,
                               std::int32_t newCapacity, std::int32_t newGrowth, MemoryPoolAdapter* allocator)
    : context_(context), reentered_(reenteredCapacity, reenteredGrowth, allocator), new_(newCapacity, newGrowth, allocator) {}

void SearchOpenList::Push(int slot, std::uint32_t link, bool reentry) {
  if (context_ == nullptr) return;
  PushIn(context_->SlotBlockFor(slot, link), link, reentry);
}

void SearchOpenList::PushOther(RoutingBlock* block, std::uint32_t link, bool reentry) {
  if (context_ == nullptr || block == nullptr) return;
  const std::uint16_t index = static_cast<std::uint16_t>(link_id::DirectedIndex(link));
  RouteHelperObject* queue = block->linkQueue;
  if (queue == nullptr) {
    queue = TakeQueue();
    if (queue == nullptr) return;
    block->linkQueue = queue;
  }
  // The flag keeps a block from being listed twice: further links just join its queue. The label
  // base at the first link picks the list, and a later change of base does not move the block.
  if (!queue->active) {
    queue->active = true;
    (block->labelBase == RoutingBlock::kNoBase ? new_ : reentered_).Append(block);
  }
  PushInto(queue, index, reentry);
}

void SearchOpenList::UpdatePeaks() {
  if (currentQueue_.reentry.GetPeakCount() > peakReentry_) peakReentry_ = currentQueue_.reentry.GetPeakCount();
  if (currentQueue_.firstVisit.GetPeakCount() > peakFirstVisit_) peakFirstVisit_ = currentQueue_.firstVisit.GetPeakCount();
}

bool SearchOpenList::SelectNextBlock(std::uint32_t* link) {
  RoutingBlock* block = nullptr;
  if (reentered_.PeekHead(&block, &index_)) {
    source_ = kReenteredBlocks;
  } else if (new_.PeekHead(&block, &index_)) {
    source_ = kNewBlocks;
  } else {
    *link = 0;
    index_ = 0;
    return false;
  }
  // Peaks are read before the move overwrites the current queue, and again once the new links are
  // in.
  UpdatePeaks();
  current_ = block;
  if (block == nullptr || block->linkQueue == nullptr) {
    *link = 0;
    return false;
  }
  MoveToCurrent(block->linkQueue);
  UpdatePeaks();
  // Needs current_ set above, since the link is built from its block id: block 5 with index 0x103
  // gives 0x503 plus the direction bit.
  return PeekCurrent(link);
}

bool SearchOpenList::TakeNextBlock() {
  std::uint16_t index = 0;
  // The link is popped from the current queue, where the selection moved it, and not from the
  // block's own queue.
  const bool popped = currentQueue_.Pop(&index);
  BasicSlotList<RoutingBlock*>& list = source_ == kReenteredBlocks ? reentered_ : new_;
  RoutingBlock* block = nullptr;
  const bool removed = index_ != 0 && list.RemoveAt(index_, before_, &block);
  index_ = 0;
  source_ = kCurrentQueue;
  if (!removed || block == nullptr) return false;
  if (block->linkQueue != nullptr) ReturnQueue(block->linkQueue);
  // With no queue attached, the next push from outside takes a new one and can list the block
  // again.
  block->linkQueue = nullptr;
  return popped;
}

void SearchOpenList::DropBlockQueues() {
  for (BasicSlotList<RoutingBlock*>* list : {&reentered_, &new_}) {
    for (std::int32_t i = list->Head(); i > 0; i = list->Next(i)) {
      RoutingBlock* block = list->ValueAt(i);
      if (block != nullptr && block->linkQueue != nullptr) {
        ReturnQueue(block->linkQueue);
        block->linkQueue = nullptr;
      }
    }
  }
}

void SearchOpenList::Reset() {
  // Must come before the lists are reset, because it finds the queue objects by walking them.
  DropBlockQueues();
  peakReentry_ = 0;
  peakFirstVisit_ = 0;
  source_ = kNewBlocks;
  index_ = 0;
  before_ = 0;
  current_ = nullptr;
  currentQueue_.Clear();
  reentered_.Reset();
  new_.Reset();
}

void SearchNodeStoreA::PushInto(RouteHelperObject* queue, std::uint16_t directedIndex, bool reentry) {
  auto* q = static_cast<DualLinkQueue*>(queue);
  (reentry ? q->reentry : q->firstVisit).Push(directedIndex);
}

void SearchNodeStoreA::MoveToCurrent(RouteHelperObject* queue) {
  auto* q = static_cast<DualLinkQueue*>(queue);
  if (q == &currentQueue_) return;
  currentQueue_.reentry.CopyFrom(q->reentry);
  currentQueue_.firstVisit.CopyFrom(q->firstVisit);
}

void SearchNodeStoreB::PushInto(RouteHelperObject* queue, std::uint16_t directedIndex, bool) {
  static_cast<SingleLinkQueue*>(queue)->ring.Push(directedIndex);
}

void SearchNodeStoreB::MoveToCurrent(RouteHelperObject* queue) {
  // Links pushed while a block is current can still enter the re-entry queue, so it is emptied
  // here although this store's own queues ignore the flag.
  currentQueue_.reentry.Clear();
  currentQueue_.firstVisit.CopyFrom(static_cast<SingleLinkQueue*>(queue)->ring);
}

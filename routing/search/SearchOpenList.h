// The open structure of the block-wise searches (RouteSearchType3 and 4): links wait in queues
// per map block, and the search works through all queued links of one block (the current block)
// before it turns to the next. Blocks whose links wait are listed in two FIFO lists: blocks that
// were labelled before (re-entered) are served before blocks new to the search.
//
// The current block's links are in the current queue (re-entered links first). Every other
// block with waiting links owns a queue object from the pool (RoutingBlock::linkQueue):
// SearchNodeStoreA keeps re-entered and first-visit links apart there, SearchNodeStoreB keeps
// one queue, whose links all count as first visits when the block becomes current.
//
// Blocks outlive the search: reset and destruction take every queue object back from its block.
#pragma once

#include <cstdint>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/search/LinkQueuePool.h"
#include "routing/search/RouteHelperObject.h"
#include "routing/search/SlotList.h"

class LinkExpander;
class RoutingBlock;

class SearchOpenList {
 public:
  enum Source : std::int32_t { kCurrentQueue = 0, kReenteredBlocks = 1, kNewBlocks = 2 };

  SearchOpenList(LinkExpander* context, std::int32_t reenteredCapacity, std::int32_t reenteredGrowth,
                 std::int32_t newCapacity, std::int32_t newGrowth, MemoryPoolAdapter* allocator);
  virtual ~SearchOpenList() = default;
  SearchOpenList(const SearchOpenList&) = delete;
  SearchOpenList& operator=(const SearchOpenList&) = delete;

  // Queues a link: its block is the one the expander holds for the slot, else the registry's.
  void Push(int slot, std::uint32_t link, bool reentry);
  // The same for a link whose block the caller has at hand (the one Push would find). Mostly the
  // current block's: queued here, where the search inlines it.
  void PushIn(RoutingBlock* block, std::uint32_t link, bool reentry) {
    if (context_ != nullptr && block != nullptr && block == current_) {
      const auto index = static_cast<std::uint16_t>(link_id::DirectedIndex(link));
      (reentry ? currentQueue_.reentry : currentQueue_.firstVisit).Push(index);
      return;
    }
    PushOther(block, link, reentry);
  }
  // Chooses the next link (peeked, not taken out); false (link 0) when nothing waits. Mostly the
  // current block's queue has one: answered here, where the search inlines it.
  bool SelectNext(std::uint32_t* link) {
    index_ = 0;
    before_ = 0;
    if (!currentQueue_.IsEmpty() && PeekCurrent(link)) {
      source_ = kCurrentQueue;
      return true;
    }
    return SelectNextBlock(link);
  }
  // Takes the chosen link out; a block taken from a list leaves it and gives its queue back.
  bool TakeNext() {
    if (source_ != kCurrentQueue) return TakeNextBlock();
    std::uint16_t index = 0;
    return currentQueue_.Pop(&index);
  }
  void Reset();

  RoutingBlock* GetCurrentBlock() const { return current_; }
  std::int32_t GetSource() const { return source_; }
  std::uint32_t GetPeakReentry() const { return peakReentry_; }
  std::uint32_t GetPeakFirstVisit() const { return peakFirstVisit_; }
  std::int32_t GetWaitingBlockCount() const { return reentered_.GetCount() + new_.GetCount(); }

 protected:
  virtual RouteHelperObject* TakeQueue() = 0;
  virtual void ReturnQueue(RouteHelperObject* queue) = 0;
  virtual void PushInto(RouteHelperObject* queue, std::uint16_t directedIndex, bool reentry) = 0;
  // Moves a block's waiting links into the current queue.
  virtual void MoveToCurrent(RouteHelperObject* queue) = 0;
  // Gives every listed block's queue object back (reset and destruction of the derived store).
  void DropBlockQueues();

  DualLinkQueue currentQueue_;

 private:
  void UpdatePeaks();
  bool PeekCurrent(std::uint32_t* link) const {
    std::uint16_t index = 0;
    if (current_ == nullptr || !currentQueue_.Peek(&index)) return false;
    *link = (current_->blockId << 8) | (index & 0xFFu);
    if (index > 0xFF) *link |= link_id::kDirectionBit;
    return true;
  }
  // PushIn for a block other than the current one.
  void PushOther(RoutingBlock* block, std::uint32_t link, bool reentry);
  // SelectNext and TakeNext when the current block's queue has no link.
  bool SelectNextBlock(std::uint32_t* link);
  bool TakeNextBlock();

  LinkExpander* context_;
  std::uint32_t peakReentry_ = 0;
  std::uint32_t peakFirstVisit_ = 0;
  BasicSlotList<RoutingBlock*> reentered_;
  BasicSlotList<RoutingBlock*> new_;
  std::int32_t source_ = kNewBlocks;
  std::int32_t index_ = 0;
  std::int32_t before_ = 0;
  RoutingBlock* current_ = nullptr;
};

class SearchNodeStoreA : public SearchOpenList {
 public:
  SearchNodeStoreA(LinkExpander* context, std::int32_t reenteredCapacity, std::int32_t reenteredGrowth,
                   std::int32_t newCapacity, std::int32_t newGrowth, MemoryPoolAdapter* allocator)
      : SearchOpenList(context, reenteredCapacity, reenteredGrowth, newCapacity, newGrowth, allocator), pool_(allocator) {}
  ~SearchNodeStoreA() override { DropBlockQueues(); }

 protected:
  RouteHelperObject* TakeQueue() override { return pool_.Take(); }
  void ReturnQueue(RouteHelperObject* queue) override { pool_.Return(static_cast<DualLinkQueue*>(queue)); }
  void PushInto(RouteHelperObject* queue, std::uint16_t directedIndex, bool reentry) override;
  void MoveToCurrent(RouteHelperObject* queue) override;

 private:
  LinkQueuePool<DualLinkQueue> pool_;
};

class SearchNodeStoreB : public SearchOpenList {
 public:
  SearchNodeStoreB(LinkExpander* context, std::int32_t reenteredCapacity, std::int32_t reenteredGrowth,
                   std::int32_t newCapacity, std::int32_t newGrowth, MemoryPoolAdapter* allocator)
      : SearchOpenList(context, reenteredCapacity, reenteredGrowth, newCapacity, newGrowth, allocator), pool_(allocator) {}
  ~SearchNodeStoreB() override { DropBlockQueues(); }

 protected:
  RouteHelperObject* TakeQueue() override { return pool_.Take(); }
  void ReturnQueue(RouteHelperObject* queue) override { pool_.Return(static_cast<SingleLinkQueue*>(queue)); }
  void PushInto(RouteHelperObject* queue, std::uint16_t directedIndex, bool reentry) override;
  void MoveToCurrent(RouteHelperObject* queue) override;

 private:
  LinkQueuePool<SingleLinkQueue> pool_;
};

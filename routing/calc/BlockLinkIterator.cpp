/*
 * Applies a record link by link while holding at most one block, which consecutive links of the
 * same block share. Only the link index survives a wait, so the caller must pass the same record
 * again when it resumes. The pending flag is shared with the load callback and changes under the
 * lock.
 */
#include "routing/calc/BlockLinkIterator.h"

#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/calc/TrafficLinkRecord.h"

int BlockLinkIterator::Walk(const TrafficLinkRecord& record, const FindBlock& find, const Apply& apply) {
  {
    ScopedLock guard(lock_);
    if (pending_) return 3;
  }
  while (linkIndex_ < record.links.size()) {
    const std::uint32_t link = record.links[linkIndex_];
    RoutingBlock* block = find ? find(link_id::BlockId(link)) : nullptr;
    // After a wait the awaited block is already current, so it is not acquired a second time.
    if (block != current_) {
      if (current_ != nullptr && loader_ != nullptr) loader_->Release(current_);
      current_ = nullptr;
      loaded_ = 0;
      if (block != nullptr) {
        int request = 0;
        if (loader_ == nullptr) {
          loaded_ = block->HasData() ? 1 : 0;
          current_ = loaded_ ? block : nullptr;
        } else if (loader_->Acquire(block, &request, this)) {
          current_ = block;
          if (block->dataStatus == RoutingBlock::kLoading) {
            ScopedLock guard(lock_);
            pending_ = true;
            pendingRequest_ = request;
            return 3;
          }
          loaded_ = 1;
        }
      }
    }
    // A load can end without data; such a link is passed without being applied.
    if (current_ != nullptr && current_->HasData()) apply(current_, link);
    ++linkIndex_;
  }
  Release();
  return 0;
}

void BlockLinkIterator::Release() {
  {
    ScopedLock guard(lock_);
    if (pending_ && loader_ != nullptr) {
      loader_->CancelPending(pendingRequest_);
      // The cancelled request takes the block with it, so clearing this keeps the release below
      // from running for it too.
      current_ = nullptr;
    }
    pending_ = false;
  }
  if (current_ != nullptr && loader_ != nullptr) loader_->Release(current_);
  current_ = nullptr;
  loaded_ = 0;
  linkIndex_ = 0;
}

void BlockLinkIterator::OnBlockLoaded(int requestId, RoutingBlock* /*block*/) {
  {
    ScopedLock guard(lock_);
    // An arrival for a withdrawn or earlier request must not end the present wait.
    if (!pending_ || requestId != pendingRequest_) return;
    pending_ = false;
    loaded_ = 1;
  }
  if (wakeTarget_ != nullptr) wakeTarget_->WakeWorker();
}

#include "search/BlockRequest.h"

#include "engine/map/MapDataResult.h"

BlockRequest::~BlockRequest() { Reset(); }

void BlockRequest::Hold(const std::uint8_t* data) {
  data_ = data;
  size_ = data != nullptr && cache_ != nullptr ? cache_->GetDataSize(data) : 0;
}

int BlockRequest::Ask(BlockCache* cache, const BlockKey& key, const BlockLoadTag& tag) {
  Reset();
  cache_ = cache;
  if (cache_ == nullptr) return kMapDataReadFailed;
  if (++lastTicket_ == 0) ++lastTicket_;
  result_.store(-1, std::memory_order_relaxed);
  // Awaited before asking: the call may come before GetBlock has returned.
  awaited_.store(lastTicket_, std::memory_order_release);
  slot_ = nullptr;
  const int answer = cache_->GetBlock(key, &slot_, &handle_, lastTicket_, this, tag);
  if (answer == kMapDataPending) {
    pending_ = true;
    return answer;
  }
  awaited_.store(0, std::memory_order_relaxed);
  if (answer == kMapDataReady) Hold(slot_);
  return answer;
}

void BlockRequest::OnDataReady(std::uintptr_t handle, std::uintptr_t ticket, std::uintptr_t result) {
  std::uintptr_t expected = ticket;
  if (ticket == 0 || !awaited_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
    // Withdrawn meanwhile: give the block back.
    if (cache_ != nullptr) cache_->CancelWait(handle, this);
    return;
  }
  // Read before the result is published: the request may be gone as soon as it is.
  NavJobCallback* listener = listener_;
  const std::uintptr_t value = listenerValue_;
  result_.store(static_cast<int>(result), std::memory_order_release);
  if (listener != nullptr) listener->OnDataReady(0, value, result);
}

bool BlockRequest::Arrived() {
  if (!pending_) return true;
  const int result = result_.load(std::memory_order_acquire);
  if (result < 0) return false;
  pending_ = false;
  // A raw block's pointer is known at once, a compressed one's is written before the call.
  if (result == kMapDataReady) Hold(slot_);
  return true;
}

void BlockRequest::Withdraw() {
  if (!pending_) return;
  pending_ = false;
  const std::uintptr_t ticket = awaited_.exchange(0, std::memory_order_acq_rel);
  if (ticket == 0) {
    // The call has come (or is ending on another thread): it holds a reference when it brought
    // the block.
    cache_->WaitForCalls(this);
    if (result_.load(std::memory_order_acquire) == kMapDataReady) {
      Hold(slot_);
      cache_->ReleaseByData(data_);
      data_ = nullptr;
      size_ = 0;
    }
    return;
  }
  if (cache_->CancelWait(handle_, this)) cache_->WaitForCalls(this);
}

void BlockRequest::Reset() {
  Withdraw();
  if (data_ != nullptr && cache_ != nullptr) cache_->ReleaseByData(data_);
  data_ = nullptr;
  size_ = 0;
}

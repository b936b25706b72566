/*
 * Ends a request from its two sides, the server's answering call and the job's withdrawal, each
 * giving up its own reference to the shared record.
 */
#include "search/ServerRequest.h"

void ServerRequest::Call::OnDataReady(std::uintptr_t requestId, std::uintptr_t, std::uintptr_t) {
  // Set before the listener is told, so a job it wakes finds the answer.
  answered.store(true, std::memory_order_release);
  if (listener_ != nullptr && !withdrawn.load(std::memory_order_acquire)) listener_->OnDataReady(requestId, value_, 0);
  Release();
}

void ServerRequest::Withdraw() {
  if (call_ == nullptr) return;
  if (pending_) {
    call_->withdrawn.store(true, std::memory_order_release);
    // 1: cancelled, no call follows; 0: answered meanwhile, the server's call comes or has come.
    if (!call_->answered.load(std::memory_order_acquire) && server_->FinishRequest(requestId_) == 1) call_->Release();
    pending_ = false;
  }
  call_->Release();
  call_ = nullptr;
}

/*
 * Carries call records from the posting threads to the thread that runs them. A record waits in
 * pending_ until RunPending pops it; running_ and runningThread_ then mark its target as busy, all
 * under lock_. CancelCalls reads those two fields to tell a call in progress from records it can
 * still drop.
 */
#include "app/MainThreadCallQueue.h"

#include <cstdlib>

#include "foundation/MainThreadInvoker.h"
#include "platform/Threads.h"

MainThreadCallQueue::MainThreadCallQueue() : callDone_(ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr)) {}

MainThreadCallQueue::~MainThreadCallQueue() {
  // A run request still queued at the invoker must not reach a destroyed queue.
  if (invoker_ != nullptr) invoker_->CancelForTarget(this);
  for (const Call& call : pending_) std::free(call.data);
  pending_.clear();
  ce::CloseHandle(callDone_);
}

void MainThreadCallQueue::Post(UiCallTarget* target, std::uint32_t code, std::uintptr_t argument1,
                               std::uintptr_t argument2, void* data) {
  if (target == nullptr) {
    std::free(data);  // the block was handed over with the call
    return;
  }
  lock_.Enter();
  pending_.push_back(Call{data, argument1, argument2, code, target});
  lock_.Leave();
  // Two posts before the first run ask twice: the first run takes both records, the second finds
  // the queue empty and returns.
  if (requestRun_) requestRun_();
}

void MainThreadCallQueue::CancelCalls(UiCallTarget* target) {
  const ce::DWORD self = ce::GetCurrentThreadId();
  lock_.Enter();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->target == target) {
      std::free(it->data);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // A target that cancels from inside its own call must not wait for itself.
  while (running_ == target && runningThread_ != self) {
    // Reset under the lock, this cannot erase the signal of the awaited call, since RunPending
    // clears running_ and sets the event under the same lock. The 50 ms limit forces a recheck
    // when another canceller resets the event first.
    ce::ResetEvent(callDone_);
    lock_.Leave();
    ce::WaitForSingleObject(callDone_, 50);
    lock_.Enter();
  }
  lock_.Leave();
}

void MainThreadCallQueue::BindToInvoker(MainThreadInvoker* invoker) {
  if (invoker_ != nullptr && invoker_ != invoker) invoker_->CancelForTarget(this);
  invoker_ = invoker;
  if (invoker == nullptr) {
    requestRun_ = nullptr;
    return;
  }
  requestRun_ = [this] {
    if (invoker_ != nullptr) invoker_->Post(this, 0, 0, 0, nullptr);
  };
}

void MainThreadCallQueue::OnCallback(std::int32_t, std::int32_t, std::int32_t, void*) { RunPending(); }

void MainThreadCallQueue::RunPending() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  lock_.Enter();
  while (!pending_.empty()) {
    const Call call = pending_.front();
    pending_.pop_front();
    running_ = call.target;
    runningThread_ = self;
    lock_.Leave();
    call.target->OnUiCall(call.code, call.argument1, call.argument2, call.data);
    // The block lives only until the call returns, so a target must copy what it keeps.
    std::free(call.data);
    lock_.Enter();
    running_ = nullptr;
    runningThread_ = 0;
    ce::SetEvent(callDone_);
  }
  lock_.Leave();
}

std::size_t MainThreadCallQueue::GetPendingCount() {
  lock_.Enter();
  const std::size_t n = pending_.size();
  lock_.Leave();
  return n;
}

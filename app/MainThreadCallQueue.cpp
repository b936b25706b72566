#include "app/MainThreadCallQueue.h"

#include <cstdlib>

#include "platform/Threads.h"

MainThreadCallQueue::MainThreadCallQueue() : callDone_(ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr)) {
  ce::InitializeCriticalSection(&lock_);
}

MainThreadCallQueue::~MainThreadCallQueue() {
  for (const Call& call : pending_) std::free(call.data);
  pending_.clear();
  ce::CloseHandle(callDone_);
  ce::DeleteCriticalSection(&lock_);
}

void MainThreadCallQueue::Post(UiCallTarget* target, std::uint32_t code, std::uintptr_t argument1,
                               std::uintptr_t argument2, void* data) {
  if (target == nullptr) {
    std::free(data);  // the block was handed over with the call
    return;
  }
  ce::EnterCriticalSection(&lock_);
  pending_.push_back(Call{data, argument1, argument2, code, target});
  ce::LeaveCriticalSection(&lock_);
  if (requestRun_) requestRun_();
}

void MainThreadCallQueue::CancelCalls(UiCallTarget* target) {
  const ce::DWORD self = ce::GetCurrentThreadId();
  ce::EnterCriticalSection(&lock_);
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
    ce::ResetEvent(callDone_);
    ce::LeaveCriticalSection(&lock_);
    ce::WaitForSingleObject(callDone_, 50);
    ce::EnterCriticalSection(&lock_);
  }
  ce::LeaveCriticalSection(&lock_);
}

void MainThreadCallQueue::RunPending() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  ce::EnterCriticalSection(&lock_);
  while (!pending_.empty()) {
    const Call call = pending_.front();
    pending_.pop_front();
    running_ = call.target;
    runningThread_ = self;
    ce::LeaveCriticalSection(&lock_);
    call.target->OnUiCall(call.code, call.argument1, call.argument2, call.data);
    std::free(call.data);
    ce::EnterCriticalSection(&lock_);
    running_ = nullptr;
    runningThread_ = 0;
    ce::SetEvent(callDone_);
  }
  ce::LeaveCriticalSection(&lock_);
}

std::size_t MainThreadCallQueue::GetPendingCount() {
  ce::EnterCriticalSection(&lock_);
  const std::size_t n = pending_.size();
  ce::LeaveCriticalSection(&lock_);
  return n;
}

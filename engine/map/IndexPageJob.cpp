#include "engine/map/IndexPageJob.h"

#include "engine/ScopedLock.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileEntry.h"

IndexPageJob::~IndexPageJob() {
  if (waiting_ && cache_ != nullptr && cache_->CancelWait(pendingHandle_, this)) withdrawn_ = true;
  // A page call that began before the withdrawal ends before the job goes.
  AwaitWithdrawnCalls();
  ReleaseStack();
}

void IndexPageJob::AwaitWithdrawnCalls() {
  if (withdrawn_ && cache_ != nullptr) cache_->WaitForCalls(this);
  withdrawn_ = false;
}

int IndexPageJob::Begin(std::uintptr_t userValue, NavJobCallback* listener) {
  userValue_ = userValue;
  listener_ = listener;
  running_ = true;
  pagesRequested_ = 0;
  pagesMissed_ = 0;
  entriesExamined_ = 0;
  handOver_.store(kWalkRunning, std::memory_order_relaxed);
  const int result = RunWalk();
  if (result == 0) {
    running_ = false;
    OnFinished();
  }
  return result;
}

int IndexPageJob::RunWalk() {
  for (;;) {
    if (Walk() == 0) return 0;
    int expected = kWalkRunning;
    // Publishes the walk's state to the call that will deliver the page.
    if (handOver_.compare_exchange_strong(expected, kWalkParked, std::memory_order_acq_rel)) return 1;
    // The page arrived while the walk was still running: take it up here.
    handOver_.store(kWalkRunning, std::memory_order_relaxed);
    TakePendingPage(arrivedResult_);
  }
}

void IndexPageJob::TakePendingPage(std::uintptr_t result) {
  waiting_ = false;
  if (result == kMapDataReady && pendingData_ != nullptr) {
    pendingFrame_.data = pendingData_;
    stack_.push_back(std::move(pendingFrame_));
  } else {
    ++pagesMissed_;
  }
  pendingData_ = nullptr;
  pendingHandle_ = 0;
  pendingFrame_ = Frame();
}

void IndexPageJob::Cancel() {
  ScopedLock guard(lock_);
  pendingTicket_.store(0, std::memory_order_release);
  if (waiting_ && cache_ != nullptr && cache_->CancelWait(pendingHandle_, this)) withdrawn_ = true;
  waiting_ = false;
  pendingData_ = nullptr;
  pendingHandle_ = 0;
  pendingFrame_ = Frame();
  ReleaseStack();
  running_ = false;
}

void IndexPageJob::OnDataReady(std::uintptr_t handle, std::uintptr_t ticket, std::uintptr_t result) {
  NavJobCallback* listener = nullptr;
  std::uintptr_t userValue = 0;
  {
    ScopedLock guard(lock_);
    std::uintptr_t expected = ticket;
    if (ticket == 0 || !pendingTicket_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
      // Not the page the job waits for (it was cancelled meanwhile): give it back.
      if (cache_ != nullptr) cache_->CancelWait(handle, this);
      return;
    }
    arrivedResult_ = result;
    if (handOver_.exchange(kPageArrived, std::memory_order_acq_rel) == kWalkRunning) return;
    handOver_.store(kWalkRunning, std::memory_order_relaxed);
    TakePendingPage(result);
    if (RunWalk() != 0) return;
    running_ = false;
    OnFinished();
    listener = listener_;
    userValue = userValue_;
  }
  // Told outside the job's lock: the listener may take its own.
  if (listener != nullptr) listener->OnDataReady(1, userValue, 0);
}

void IndexPageJob::PushPage(std::uint32_t file, std::uint32_t offset, std::uint32_t size, std::uint32_t level,
                            std::uint32_t priority) {
  if (cache_ == nullptr || offset == 0 || size == 0 || level > kMaxIndexLevels) return;
  pendingFrame_ = Frame();
  pendingFrame_.size = size;
  pendingFrame_.level = level;
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  ++pagesRequested_;
  // The job waits before it asks: the page's call may come before GetBlock has returned.
  if (++lastTicket_ == 0) ++lastTicket_;
  const std::uintptr_t ticket = lastTicket_;
  waiting_ = true;
  pendingTicket_.store(ticket, std::memory_order_release);
  const int result = cache_->GetBlock(BlockKey(file, offset, size), &data, &handle, ticket, this,
                                      BlockLoadTag{100, priority});
  if (result == kMapDataPending) {
    pendingHandle_ = handle;
    // A raw page's pointer is known at once; the cache fills the buffer.
    pendingData_ = data;
    return;
  }
  pendingTicket_.store(0, std::memory_order_relaxed);
  waiting_ = false;
  if (result == kMapDataReady) {
    pendingFrame_.data = data;
    stack_.push_back(std::move(pendingFrame_));
  } else {
    ++pagesMissed_;
  }
  pendingFrame_ = Frame();
}

void IndexPageJob::ReleaseFrameData(Frame& frame) {
  if (frame.data != nullptr && cache_ != nullptr) cache_->ReleaseByData(frame.data);
  frame.data = nullptr;
}

void IndexPageJob::PopPage() {
  ReleaseFrameData(stack_.back());
  stack_.pop_back();
}

void IndexPageJob::ReleaseStack() {
  while (!stack_.empty()) PopPage();
}

const MapFileEntry* IndexPageJob::UsableFile(std::uint32_t index) const {
  if (files_ == nullptr || !files_->IsUsable()) return nullptr;
  const MapFileEntry* entry = files_->GetEntries().GetAt(index);
  if (entry == nullptr || !entry->IsOpen() || entry->GetDirectory() == nullptr || entry->GetHeader() == nullptr) {
    return nullptr;
  }
  return entry;
}

std::uint32_t IndexPageJob::FileCount() const {
  return files_ != nullptr && files_->IsUsable() ? files_->GetEntries().GetCount() : 0;
}

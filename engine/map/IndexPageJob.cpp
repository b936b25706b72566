#include "engine/map/IndexPageJob.h"

#include "engine/ScopedLock.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileEntry.h"

IndexPageJob::~IndexPageJob() {
  if (waiting_ && cache_ != nullptr) cache_->CancelWait(pendingHandle_, this);
  ReleaseStack();
}

int IndexPageJob::Begin(std::uintptr_t userValue, NavJobCallback* listener) {
  userValue_ = userValue;
  listener_ = listener;
  running_ = true;
  pagesRequested_ = 0;
  entriesExamined_ = 0;
  const int result = Walk();
  if (result == 0) {
    running_ = false;
    OnFinished();
  }
  return result;
}

void IndexPageJob::Cancel() {
  ScopedLock guard(lock_);
  if (waiting_ && cache_ != nullptr) cache_->CancelWait(pendingHandle_, this);
  waiting_ = false;
  pendingData_ = nullptr;
  ReleaseStack();
  running_ = false;
}

void IndexPageJob::OnDataReady(std::uintptr_t handle, std::uintptr_t, std::uintptr_t result) {
  NavJobCallback* listener = nullptr;
  std::uintptr_t userValue = 0;
  {
    ScopedLock guard(lock_);
    if (!waiting_ || handle != pendingHandle_) return;
    waiting_ = false;
    if (result == kMapDataReady && pendingData_ != nullptr) {
      pendingFrame_.data = pendingData_;
      stack_.push_back(std::move(pendingFrame_));
    }
    pendingData_ = nullptr;
    pendingFrame_ = Frame();
    if (Walk() != 0) return;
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
  Frame frame;
  frame.size = size;
  frame.level = level;
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  ++pagesRequested_;
  const int result = cache_->GetBlock(BlockKey(file, offset, size), &data, &handle, 0, this, BlockLoadTag{100, priority});
  if (result == kMapDataReady) {
    frame.data = data;
    stack_.push_back(std::move(frame));
  } else if (result == kMapDataPending) {
    waiting_ = true;
    pendingHandle_ = handle;
    pendingFrame_ = std::move(frame);
    // A raw page's pointer is known at once; the cache fills the buffer.
    pendingData_ = data;
  }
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

#include "app/RwLockAdapter.h"

#include "platform/Threads.h"

RwLockAdapter::RwLockAdapter()
    : noWriterEvent_(ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr)),
      noReaderEvent_(ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr)) {
  ce::InitializeCriticalSection(&stateLock_);
  ce::InitializeCriticalSection(&writeLock_);
  ce::InitializeCriticalSection(&mapLock_);
}

RwLockAdapter::~RwLockAdapter() {
  ce::CloseHandle(noWriterEvent_);
  ce::CloseHandle(noReaderEvent_);
  ce::DeleteCriticalSection(&mapLock_);
  ce::DeleteCriticalSection(&writeLock_);
  ce::DeleteCriticalSection(&stateLock_);
}

RwLockAdapter::Depths RwLockAdapter::GetDepths(ce::DWORD thread) {
  ce::EnterCriticalSection(&mapLock_);
  const Depths depths = threads_[thread];
  ce::LeaveCriticalSection(&mapLock_);
  return depths;
}

void RwLockAdapter::SetDepths(ce::DWORD thread, Depths depths) {
  ce::EnterCriticalSection(&mapLock_);
  if (depths.read == 0 && depths.write == 0) {
    threads_.erase(thread);
  } else {
    threads_[thread] = depths;
  }
  ce::LeaveCriticalSection(&mapLock_);
}

int RwLockAdapter::LockRead() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  ce::EnterCriticalSection(&stateLock_);
  Depths depths = GetDepths(self);
  if (depths.read == 0) {
    // A thread that already reads, or that writes, goes on: nested reads never wait for a writer
    // that itself waits for them.
    while (writerCount_ > 0 && depths.write == 0) {
      ce::LeaveCriticalSection(&stateLock_);
      ce::WaitForSingleObject(noWriterEvent_, ce::INFINITE);
      ce::EnterCriticalSection(&stateLock_);
      depths = GetDepths(self);
    }
  }
  if (readerCount_ == 0) ce::ResetEvent(noReaderEvent_);
  ++readerCount_;
  ++depths.read;
  SetDepths(self, depths);
  ce::LeaveCriticalSection(&stateLock_);
  return 1;
}

int RwLockAdapter::LockWrite() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  ce::EnterCriticalSection(&stateLock_);
  if (writerCount_ == 0) ce::ResetEvent(noWriterEvent_);
  ++writerCount_;  // from here on new readers wait
  const std::uint16_t ownReads = GetDepths(self).read;
  readerCount_ -= ownReads;  // the thread's own reads do not block it
  for (;;) {
    const bool admitted = readerCount_ < 1 && (owner_ == 0 || owner_ == self);
    if (writerCheckHook_) writerCheckHook_(admitted);
    if (admitted) break;
    ce::LeaveCriticalSection(&stateLock_);
    ce::WaitForSingleObject(noReaderEvent_, kWriterWaitStepMs);
    ce::EnterCriticalSection(&stateLock_);
  }
  owner_ = self;
  readerCount_ += ownReads;
  ce::LeaveCriticalSection(&stateLock_);
  ce::EnterCriticalSection(&writeLock_);
  Depths depths = GetDepths(self);
  ++depths.write;
  SetDepths(self, depths);
  return 1;
}

int RwLockAdapter::UnlockRead() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  ce::EnterCriticalSection(&stateLock_);
  Depths depths = GetDepths(self);
  if (depths.read > 0) {
    --depths.read;
    SetDepths(self, depths);
    if (--readerCount_ == 0) ce::SetEvent(noReaderEvent_);
  }
  // An unlock without a matching lock on this thread is ignored: the counters stay sound.
  ce::LeaveCriticalSection(&stateLock_);
  return 1;
}

int RwLockAdapter::UnlockWrite() {
  const ce::DWORD self = ce::GetCurrentThreadId();
  Depths depths = GetDepths(self);
  if (depths.write == 0) {
    SetDepths(self, depths);  // drops the entry GetDepths may have made
    return 1;                 // not held by this thread: ignored
  }
  --depths.write;
  SetDepths(self, depths);
  ce::LeaveCriticalSection(&writeLock_);
  ce::EnterCriticalSection(&stateLock_);
  // An inner unlock of a nested hold keeps the owner: the thread still writes, and a waiting
  // writer must not pass it.
  if (depths.write == 0) owner_ = 0;
  if (--writerCount_ == 0) {
    ce::SetEvent(noWriterEvent_);  // waiting readers go on
  } else {
    ce::SetEvent(noReaderEvent_);  // the next waiting writer tests again at once
  }
  ce::LeaveCriticalSection(&stateLock_);
  return 1;
}

bool RwLockAdapter::HasThreadEntry() {
  ce::EnterCriticalSection(&mapLock_);
  const bool found = threads_.count(ce::GetCurrentThreadId()) != 0;
  ce::LeaveCriticalSection(&mapLock_);
  return found;
}

std::int32_t RwLockAdapter::GetReaderCount() {
  ce::EnterCriticalSection(&stateLock_);
  const std::int32_t n = readerCount_;
  ce::LeaveCriticalSection(&stateLock_);
  return n;
}

std::int32_t RwLockAdapter::GetWriterCount() {
  ce::EnterCriticalSection(&stateLock_);
  const std::int32_t n = writerCount_;
  ce::LeaveCriticalSection(&stateLock_);
  return n;
}

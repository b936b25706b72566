// The engine's reader/writer lock: many readers or one writer, recursive for both kinds per
// thread; a thread that reads may also take the write lock; writers are preferred over newly
// arriving readers. Readers wait on the no-writer event, writers in 250 ms steps on the no-reader
// event, so a writer also notices an owner that left without setting the event for it.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/Lockable.h"
#include "platform/Sync.h"

class RwLockAdapter : public RwLock {
 public:
  static constexpr ce::DWORD kWriterWaitStepMs = 250;

  RwLockAdapter();
  // Must not run while a thread holds or waits for the lock.
  ~RwLockAdapter() override;
  RwLockAdapter(const RwLockAdapter&) = delete;
  RwLockAdapter& operator=(const RwLockAdapter&) = delete;

  int LockShared() override { return LockRead(); }
  int LockExclusive() override { return LockWrite(); }
  int UnlockShared() override { return UnlockRead(); }
  int UnlockExclusive() override { return UnlockWrite(); }

  int LockRead();
  int LockWrite();
  int UnlockRead();
  int UnlockWrite();

  // For tests: whether the calling thread has a recursion entry, and the counts.
  bool HasThreadEntry();
  std::int32_t GetReaderCount();
  std::int32_t GetWriterCount();
  // For tests: called each time a writer tests whether it may go on, with the answer (under the
  // lock's state lock: it must not use the lock). Set while no thread uses the lock.
  void SetWriterCheckHookForTest(std::function<void(bool admitted)> hook) { writerCheckHook_ = std::move(hook); }

 private:
  struct Depths {
    std::uint16_t read = 0;
    std::uint16_t write = 0;
  };
  // The calling thread's depths, created on first use. Under the map's own lock.
  Depths GetDepths(ce::DWORD thread);
  void SetDepths(ce::DWORD thread, Depths depths);

  ce::HANDLE noWriterEvent_;
  ce::HANDLE noReaderEvent_;
  std::int32_t writerCount_ = 0;
  std::int32_t readerCount_ = 0;
  ce::DWORD owner_ = 0;  // 0: no thread (thread ids are never 0); kept until its outermost unlock
  ce::CRITICAL_SECTION stateLock_;
  ce::CRITICAL_SECTION writeLock_;
  ce::CRITICAL_SECTION mapLock_;
  std::unordered_map<ce::DWORD, Depths> threads_;
  std::function<void(bool admitted)> writerCheckHook_;
};

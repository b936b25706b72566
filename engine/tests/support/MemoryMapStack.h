// The engine's real map stack over map files held in memory, for the tests and benchmarks that
// read real map files: file set, memory budget cache and block cache, and on top of them a
// connected map data server. Reads either finish within the call or wait until the test completes
// them; the server's worker stays idle, so with reads that finish within the call every request
// is answered inside its submit call (a test may also step the server itself).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/MapFileList.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/WorkerFactory.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "engine/map/MemoryBudgetCache.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/tests/support/NoFileStorage.h"
#include "engine/tests/support/RecursiveTestLock.h"

namespace memorymap {

using RecursiveLock = RecursiveTestLock;

class Locks : public LockFactory {
 public:
  Lockable* CreateLock() override {
    ++made;
    return new RecursiveLock;
  }
  RwLock* CreateRwLock() override { return nullptr; }
  int made = 0;
};

// A worker that never runs: requests are answered within their calls, or stepped by the test.
class IdleWorker : public WorkerHandle {
 public:
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {}
  void Wake() override {}
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
};

class IdleWorkers : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask*) override { return new IdleWorker; }
};

class HeapPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void* Reallocate(void* block, std::size_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
};

using NoStorage = NoFileStorage;

// Map files in memory. With deferred reads every read waits until CompleteOne finishes it.
class MemoryMapFiles : public MapFileList {
 public:
  void Add(std::vector<std::uint8_t> bytes) { files_.push_back(std::move(bytes)); }
  void SetListener(MapFileReadListener* l) { listener_ = l; }
  void SetDeferred(bool on) { deferred_ = on; }
  std::size_t Pending() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return pending_.size();
  }
  int reads = 0;

  // Finishes the oldest waiting read (or reports it failed); false when none waits. Any thread may
  // call it. The bytes are copied under the list's lock, so once a cancel returns nothing writes to
  // the read's destination; the report is made after leaving it.
  bool CompleteOne(bool fail = false) {
    WaitingRead r;
    int status = kFailed;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (pending_.empty()) return false;
      r = pending_.front();
      pending_.pop_front();
      if (!fail) status = CopyOut(r.index, r.destination, r.offset, r.size, r.bytesRead);
      ++reporting_[r.index];
    }
    if (listener_ != nullptr) listener_->OnReadComplete(r.index, status);
    std::lock_guard<std::mutex> hold(mutex_);
    --reporting_[r.index];
    return true;
  }
  void CompleteAll() {
    while (CompleteOne()) {
    }
  }

  std::uint32_t GetCount() override { return static_cast<std::uint32_t>(files_.size()); }
  int Open(std::uint32_t index) override { return index < files_.size() ? kDone : kBadIndex; }
  int Close(std::uint32_t index) override { return index < files_.size() ? kDone : kBadIndex; }
  int Read(std::uint32_t index, void* destination, std::uint32_t offset, std::uint32_t high, std::uint32_t size,
           std::uint32_t* bytesRead, std::uint32_t) override {
    ++reads;
    if (index >= files_.size() || high != 0) return kFailed;
    if (deferred_) {
      std::lock_guard<std::mutex> hold(mutex_);
      pending_.push_back({index, static_cast<std::uint8_t*>(destination), offset, size, bytesRead});
      return kPending;
    }
    return CopyOut(index, static_cast<std::uint8_t*>(destination), offset, size, bytesRead);
  }
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t index, std::uint64_t& size) override {
    if (index >= files_.size()) return kFailed;
    size = files_[index].size();
    return kDone;
  }
  // A read that no longer waits is being reported: its report still comes.
  int CancelRead(std::uint32_t index) override {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const WaitingRead& r) { return r.index == index; });
    if (it != pending_.end()) {
      pending_.erase(it);
      return kDone;
    }
    return reporting_[index] > 0 ? kPending : kDone;
  }
  void Sleep(std::uint32_t) override {}

 private:
  struct WaitingRead {
    std::uint32_t index = 0;
    std::uint8_t* destination = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t* bytesRead = nullptr;
  };
  int CopyOut(std::uint32_t index, std::uint8_t* destination, std::uint32_t offset, std::uint32_t size,
              std::uint32_t* bytesRead) {
    const std::vector<std::uint8_t>& f = files_[index];
    if (offset >= f.size()) return kFailed;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(size, f.size() - offset));
    std::memcpy(destination, f.data() + offset, n);
    if (bytesRead != nullptr) *bytesRead = n;
    return kDone;
  }

  std::vector<std::vector<std::uint8_t>> files_;
  mutable std::mutex mutex_;
  std::deque<WaitingRead> pending_;
  std::map<std::uint32_t, int> reporting_;  // per file: reads taken whose report has not yet been made
  MapFileReadListener* listener_ = nullptr;
  bool deferred_ = false;
};

// The file list of a single map file (its bytes are moved, not copied).
inline std::vector<std::vector<std::uint8_t>> OneFile(std::vector<std::uint8_t> bytes) {
  std::vector<std::vector<std::uint8_t>> files;
  files.push_back(std::move(bytes));
  return files;
}

// The engine's map data stack over map files in memory; the budget cache parks up to budgetBytes
// of blocks that nobody holds.
struct MapStack {
  explicit MapStack(std::vector<std::vector<std::uint8_t>> bytes, std::uint32_t budgetBytes = 16u * 1024 * 1024) {
    for (auto& b : bytes) files.Add(std::move(b));
    set.Init(&files, &setLock, &storage);
    files.SetListener(&set);
    set.Open();
    budget.SetBudget(budgetBytes);
    cache.Init();
  }
  // Parked blocks go with the stack; a block that a layer still holds stays and shows as a leak.
  ~MapStack() {
    budget.Clear();
    set.Close();
  }
  MapStack(const MapStack&) = delete;
  MapStack& operator=(const MapStack&) = delete;
  bool Usable() const { return set.GetInfo()->IsUsable(); }
  const MapFilesInfo* Info() const { return set.GetInfo(); }

  MemoryMapFiles files;
  RecursiveLock setLock, budgetLock, mainLock, releaseLock;
  NoStorage storage;
  HeapPool pool;
  MapFileSet set;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  Locks locks;
};

// A connected map data server over one map file in memory.
struct MapServerStack : MapStack {
  explicit MapServerStack(std::vector<std::uint8_t> bytes, std::uint32_t budgetBytes = 16u * 1024 * 1024)
      : MapStack(OneFile(std::move(bytes)), budgetBytes) {
    server.SetMapFiles(set.GetInfo());
    server.SetBlockCache(&cache);
    server.CreateServices(&locks, &workers);
    server.Connect();
  }
  ~MapServerStack() {
    server.Disconnect();
    server.CancelAll();
  }

  IdleWorkers workers;
  MapDataServer server;
};

}  // namespace memorymap

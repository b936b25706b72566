// The engine's map data stack over one map region file held in memory, for tests that ask the
// real map data server: file set, memory budget cache, block cache and a connected server. Reads
// finish within the call and the server's worker stays idle, so every request is answered inside
// its submit call.
#pragma once

#include <cstdint>
#include <mutex>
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

class TestLock : public Lockable {
 public:
  int Lock() override;
  int Unlock() override;

 private:
  std::recursive_mutex mutex_;
};

class TestLocks : public LockFactory {
 public:
  Lockable* CreateLock() override { return new TestLock; }
  RwLock* CreateRwLock() override { return nullptr; }
};

class IdleWorkers : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask*) override;
};

class HeapPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override;
  void* Reallocate(void* block, std::size_t size) override;
  void Free(void* block) override;
};

class MemoryMapFileList : public MapFileList {
 public:
  explicit MemoryMapFileList(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t GetCount() override { return 1; }
  int Open(std::uint32_t) override { return kDone; }
  int Close(std::uint32_t) override { return kDone; }
  int Read(std::uint32_t, void* destination, std::uint32_t offset, std::uint32_t, std::uint32_t size,
           std::uint32_t* bytesRead, std::uint32_t) override;
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t, std::uint64_t& size) override {
    size = bytes_.size();
    return kDone;
  }
  int CancelRead(std::uint32_t) override { return kDone; }
  void Sleep(std::uint32_t) override {}

 private:
  std::vector<std::uint8_t> bytes_;
};

struct MapServerStack {
  explicit MapServerStack(std::vector<std::uint8_t> bytes);
  ~MapServerStack();
  bool Usable() const { return set.GetInfo()->IsUsable(); }

  MemoryMapFileList files;
  TestLock setLock, budgetLock, mainLock, releaseLock;
  HeapPool pool;
  MapFileSet set;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  TestLocks locks;
  IdleWorkers workers;
  MapDataServer server;
};

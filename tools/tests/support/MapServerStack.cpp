/*
 * Backs the engine's lock, worker, memory and file interfaces with the standard library and one
 * byte vector, then brings the stack up from file set to connected server and takes it down from
 * the server back to the files.
 */
#include "support/MapServerStack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int TestLock::Lock() {
  mutex_.lock();
  return 1;
}

int TestLock::Unlock() {
  mutex_.unlock();
  return 1;
}

namespace {

class IdleWorker : public WorkerHandle {
 public:
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {}
  void Wake() override {}
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
};

}  // namespace

WorkerHandle* IdleWorkers::CreateWorker(WorkerTask*) { return new IdleWorker; }

void* HeapPool::Allocate(std::size_t size) { return std::malloc(size); }
void* HeapPool::Reallocate(void* block, std::size_t size) { return std::realloc(block, size); }
void HeapPool::Free(void* block) { std::free(block); }

int MemoryMapFileList::Read(std::uint32_t, void* destination, std::uint32_t offset, std::uint32_t,
                            std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t) {
  // An offset at or past the end fails and leaves bytesRead unset; a read across the end is
  // shortened and still succeeds: in 10 bytes, offset 8 with size 4 copies 2.
  if (offset >= bytes_.size()) return kFailed;
  const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
  std::memcpy(destination, bytes_.data() + offset, n);
  *bytesRead = static_cast<std::uint32_t>(n);
  return kDone;
}

MapServerStack::MapServerStack(std::vector<std::uint8_t> bytes) : files(std::move(bytes)) {
  set.Init(&files, &setLock, nullptr);
  set.Open();
  budget.SetBudget(16000000);
  cache.Init();
  server.SetMapFiles(set.GetInfo());
  server.SetBlockCache(&cache);
  server.CreateServices(&locks, &workers);
  server.Connect();
}

MapServerStack::~MapServerStack() {
  // Members are still alive here, so the server disconnects before its files close.
  server.Disconnect();
  server.CancelAll();
  budget.Clear();
  set.Close();
}

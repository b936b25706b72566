// Map blocks: how many compressed blocks the engine decodes per second (through the block cache,
// every request a miss that reads and decodes) and what a cache hit costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Lockable.h"
#include "engine/MapFileList.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/map/BlockCache.h"
#include "engine/map/LzmaBlock.h"
#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "engine/map/MemoryBudgetCache.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class BenchLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    return 1;
  }
  int Unlock() override {
    mutex_.unlock();
    return 1;
  }

 private:
  std::recursive_mutex mutex_;
};

class HeapPool : public MemoryPoolAdapter {
 public:
  void* Allocate(std::size_t size) override { return std::malloc(size); }
  void* Reallocate(void* block, std::size_t size) override { return std::realloc(block, size); }
  void Free(void* block) override { std::free(block); }
};

// One map file in memory; every read finishes within the call.
class MemoryFileList : public MapFileList {
 public:
  explicit MemoryFileList(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t GetCount() override { return 1; }
  int Open(std::uint32_t) override { return kDone; }
  int Close(std::uint32_t) override { return kDone; }
  int Read(std::uint32_t, void* destination, std::uint32_t offset, std::uint32_t, std::uint32_t size,
           std::uint32_t* bytesRead, std::uint32_t) override {
    if (offset >= bytes_.size()) return kFailed;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(destination, bytes_.data() + offset, n);
    *bytesRead = static_cast<std::uint32_t>(n);
    return kDone;
  }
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
  Bytes bytes_;
};

// Content that compresses about as well as vector map data: runs of small deltas.
Bytes MapLikeContent(std::size_t size, unsigned seed) {
  Bytes b(size);
  std::uint32_t x = seed * 2654435761u;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<std::uint8_t>((i % 16 < 8) ? (x >> 24) & 0x0F : i / 64);
  }
  return b;
}

// A map file of `count` compressed blocks of `size` bytes and the engine's block stack over it.
struct BlockStack {
  BlockStack(int count, std::size_t size, std::uint32_t budgetBytes) {
    MapFileWriter writer;
    writer.SetRegion(1, 0);
    writer.AddCountry(49);
    for (int i = 0; i < count; ++i) keys.push_back(writer.AddCompressedBlock(MapLikeContent(size, i)).Key(0));
    writer.SetObjectIndex(1, keys.front().offset);
    files = std::make_unique<MemoryFileList>(writer.Build());
    set.Init(files.get(), &setLock, nullptr);
    set.Open();
    budget.SetBudget(budgetBytes);
    cache.Init();
  }

  std::unique_ptr<MemoryFileList> files;
  BenchLock setLock, budgetLock, mainLock, releaseLock;
  HeapPool pool;
  MapFileSet set;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  std::vector<BlockKey> keys;
};

void BM_DecodeLzmaBlock(benchmark::State& state) {
  const Bytes content = MapLikeContent(static_cast<std::size_t>(state.range(0)), 1);
  const Bytes stored = EncodeLzmaBlock(content);
  Bytes out(content.size());
  for (auto _ : state) {
    const bool ok = DecodeLzmaBlock(stored.data(), static_cast<std::uint32_t>(stored.size()), out.data(),
                                    static_cast<std::uint32_t>(out.size()));
    benchmark::DoNotOptimize(ok);
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}
BENCHMARK(BM_DecodeLzmaBlock)->Arg(8 * 1024)->Arg(64 * 1024);

// Every request misses: the budget holds fewer blocks than the loop cycles through, so each
// GetBlock reads the stored bytes, decodes them and evicts the oldest parked block.
void BM_BlockCacheMissDecode(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  BlockStack stack(16, size, static_cast<std::uint32_t>(size * 4));
  std::size_t next = 0;
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    BlockHandle handle = 0;
    const BlockKey& key = stack.keys[next++ % stack.keys.size()];
    if (stack.cache.GetBlock(key, &data, &handle, 0, nullptr, {}) != kMapDataReady) {
      state.SkipWithError("block not ready");
      break;
    }
    benchmark::DoNotOptimize(data[0]);
    stack.cache.Release(key);
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockCacheMissDecode)->Arg(8 * 1024)->Arg(64 * 1024);

// A block that another user holds: one reference more and one less.
void BM_BlockCacheHitHeld(benchmark::State& state) {
  BlockStack stack(1, 16 * 1024, 4000000);
  const std::uint8_t* held = nullptr;
  BlockHandle handle = 0;
  stack.cache.GetBlock(stack.keys[0], &held, &handle, 0, nullptr, {});
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    stack.cache.GetBlock(stack.keys[0], &data, &handle, 0, nullptr, {});
    benchmark::DoNotOptimize(data);
    stack.cache.ReleaseByData(data);
  }
  stack.cache.Release(stack.keys[0]);
}
BENCHMARK(BM_BlockCacheHitHeld);

// A block that nobody holds: taken back from the budget cache and parked again.
void BM_BlockCacheHitParked(benchmark::State& state) {
  BlockStack stack(1, 16 * 1024, 4000000);
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    BlockHandle handle = 0;
    stack.cache.GetBlock(stack.keys[0], &data, &handle, 0, nullptr, {});
    benchmark::DoNotOptimize(data);
    stack.cache.Release(stack.keys[0]);
  }
}
BENCHMARK(BM_BlockCacheHitParked);

}  // namespace

BENCHMARK_MAIN();

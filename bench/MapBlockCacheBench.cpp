// Map blocks: how many compressed blocks the engine decodes per second (through the block cache,
// every request a miss that reads and decodes) and what a cache hit costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/map/BlockCache.h"
#include "engine/map/LzmaBlock.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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

// A map file of `count` compressed blocks of `size` bytes; keys receives the blocks' keys.
Bytes BlockFile(int count, std::size_t size, std::vector<BlockKey>& keys) {
  MapFileWriter writer;
  writer.SetRegion(1, 0);
  writer.AddCountry(49);
  for (int i = 0; i < count; ++i) keys.push_back(writer.AddCompressedBlock(MapLikeContent(size, i)).Key(0));
  writer.SetObjectIndex(1, keys.front().offset);
  return writer.Build();
}

// Such a file and the engine's block stack over it.
struct BlockStack {
  BlockStack(int count, std::size_t size, std::uint32_t budgetBytes)
      : map(memorymap::OneFile(BlockFile(count, size, keys)), budgetBytes) {}

  std::vector<BlockKey> keys;  // filled before the stack opens the file
  memorymap::MapStack map;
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
    if (stack.map.cache.GetBlock(key, &data, &handle, 0, nullptr, {}) != kMapDataReady) {
      state.SkipWithError("block not ready");
      break;
    }
    benchmark::DoNotOptimize(data[0]);
    stack.map.cache.Release(key);
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockCacheMissDecode)->Arg(8 * 1024)->Arg(64 * 1024);

// A block that another user holds: one reference more and one less.
void BM_BlockCacheHitHeld(benchmark::State& state) {
  BlockStack stack(1, 16 * 1024, 4000000);
  const std::uint8_t* held = nullptr;
  BlockHandle handle = 0;
  stack.map.cache.GetBlock(stack.keys[0], &held, &handle, 0, nullptr, {});
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    stack.map.cache.GetBlock(stack.keys[0], &data, &handle, 0, nullptr, {});
    benchmark::DoNotOptimize(data);
    stack.map.cache.ReleaseByData(data);
  }
  stack.map.cache.Release(stack.keys[0]);
}
BENCHMARK(BM_BlockCacheHitHeld);

// A block that nobody holds: taken back from the budget cache and parked again.
void BM_BlockCacheHitParked(benchmark::State& state) {
  BlockStack stack(1, 16 * 1024, 4000000);
  for (auto _ : state) {
    const std::uint8_t* data = nullptr;
    BlockHandle handle = 0;
    stack.map.cache.GetBlock(stack.keys[0], &data, &handle, 0, nullptr, {});
    benchmark::DoNotOptimize(data);
    stack.map.cache.Release(stack.keys[0]);
  }
}
BENCHMARK(BM_BlockCacheHitParked);

}  // namespace

BENCHMARK_MAIN();

// The block cache over real map files from the writer: shared loads and decodes, parking,
// reclaiming and eviction under the 4,000,000-byte budget, withdrawing waiters, and blocks that
// fail to read or decode.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>

#include "engine/map/BlockCache.h"
#include "engine/map/LzmaBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileReader.h"
#include "support/MapTestHost.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i / 1000 + (i % 7));
  return b;
}

Bytes Noise(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(size);
  for (auto& v : b) v = static_cast<std::uint8_t>(gen());
  return b;
}

// The host's reader thread: finishes the reads of file 0 as they come, until stopped.
class HostReader {
 public:
  explicit HostReader(FakeMapFileList& files)
      : thread_([this, &files] {
          while (!stop_.load()) {
            if (files.PendingReads() > 0) {
              files.CompleteRead(0);
            } else {
              std::this_thread::yield();
            }
          }
        }) {}
  ~HostReader() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A map file holding the given blocks, and a block cache over it as the engine sets it up.
class MapBlockCacheTest : public testing::Test {
 protected:
  void Build(const std::vector<std::pair<Bytes, bool>>& blocks) {
    MapFileWriter writer;
    writer.SetRegion(3, 0);
    writer.AddCountry(49);
    for (const auto& [content, compressed] : blocks) {
      const StoredBlock stored = compressed ? writer.AddCompressedBlock(content) : writer.AddRawBlock(content);
      keys.push_back(stored.Key(0));
      contents.push_back(content);
    }
    writer.SetObjectIndex(1, kMapFileHeaderSize);
    h.files.AddFile(writer.Build());
    h.Open();
    ASSERT_TRUE(h.set.GetInfo()->IsUsable());
    budget.SetBudget(4000000);
    cache.Init();
  }

  // A block of content appended raw to the file after the writer ran (for damaged streams).
  BlockKey AppendStored(const Bytes& stored, bool compressed) {
    Bytes& file = h.files.Bytes(0);
    const BlockKey key(0, static_cast<std::uint32_t>(file.size()), static_cast<std::uint32_t>(stored.size()),
                       compressed);
    file.insert(file.end(), stored.begin(), stored.end());
    return key;
  }

  int Get(const BlockKey& key, const std::uint8_t** data, BlockHandle* handle = nullptr, std::uintptr_t user = 0,
          NavJobCallback* waiter = nullptr) {
    BlockHandle ignored = 0;
    return cache.GetBlock(key, data, handle != nullptr ? handle : &ignored, user, waiter, BlockLoadTag{100, 5});
  }

  bool Holds(const std::uint8_t* data, std::size_t index) {
    return data != nullptr && std::equal(contents[index].begin(), contents[index].end(), data);
  }

  MapSetHarness h;
  TestMemoryPool pool{64u * 1024 * 1024};
  TestLock budgetLock, mainLock, releaseLock;
  MemoryBudgetCache budget{&pool, &budgetLock};
  MapFileReader reader{&h.set};
  BlockCache cache{&reader, &budget, &mainLock, &releaseLock};
  std::vector<BlockKey> keys;
  std::vector<Bytes> contents;
};

TEST_F(MapBlockCacheTest, RawAndCompressedBlocksComeOutAsWritten) {
  Build({{Pattern(5000, 1), false}, {Pattern(70000, 2), true}, {Noise(3000, 3), true}, {Bytes(), true}});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    const std::uint8_t* data = nullptr;
    ASSERT_EQ(Get(keys[i], &data), kMapDataReady);
    EXPECT_TRUE(Holds(data, i));
    cache.Release(keys[i]);
  }
}

// The size GetBlock gives with a ready block is the decoded content's, on the first read, for a
// block still held and for one taken back from the parked buffers.
TEST_F(MapBlockCacheTest, ReadyBlockComesWithItsContentSize) {
  Build({{Pattern(5000, 1), false}, {Pattern(70000, 2), true}, {Bytes(), true}});
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    for (const char* when : {"read", "parked", "held"}) {
      SCOPED_TRACE(when);
      const std::uint8_t* data = nullptr;
      BlockHandle handle = 0;
      std::uint32_t size = 0xFFFFFFFFu;
      ASSERT_EQ(cache.GetBlock(keys[i], &data, &handle, 0, nullptr, BlockLoadTag{}, &size), kMapDataReady);
      EXPECT_EQ(size, contents[i].size());
      EXPECT_EQ(size, cache.GetDataSize(data));
      if (std::string_view(when) != "parked") cache.Release(keys[i]);  // the parked one stays held
    }
    cache.Release(keys[i]);
  }
}

TEST_F(MapBlockCacheTest, TwoWaitersShareOneReadAndOneDecode) {
  Build({{Pattern(300000, 4), true}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second;
  const std::uint8_t* data1 = nullptr;
  const std::uint8_t* data2 = nullptr;
  BlockHandle handle1 = 0, handle2 = 0;
  ASSERT_EQ(Get(keys[0], &data1, &handle1, 11, &first), kMapDataPending);
  ASSERT_EQ(Get(keys[0], &data2, &handle2, 22, &second), kMapDataPending);
  EXPECT_EQ(handle1, handle2);
  EXPECT_EQ(h.files.PendingReads(), 1u);
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 2);
  std::vector<int> order;
  first.onCall = [&](const RecordingWaiter::Call&) { order.push_back(1); };
  second.onCall = [&](const RecordingWaiter::Call&) { order.push_back(2); };

  h.files.CompleteRead(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(first.calls[0].handle, handle1);
  EXPECT_EQ(first.calls[0].userValue, 11u);
  EXPECT_EQ(first.calls[0].result, std::uintptr_t{kMapDataReady});
  EXPECT_EQ(second.calls[0].userValue, 22u);
  EXPECT_EQ(data1, data2);
  EXPECT_TRUE(Holds(data1, 0));
  EXPECT_EQ(budget.GetBytesInUse(), 300000u) << "decoded once";
  EXPECT_EQ(cache.GetStatus(handle1), kMapDataReady);
  cache.ReleaseByData(data1);
  EXPECT_EQ(data1, nullptr);
  cache.Release(keys[0]);
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 0);
}

// 1,500,000-byte blocks A, B and a 2,000,000-byte block C under the budget of 4,000,000.
TEST_F(MapBlockCacheTest, ParkReclaimEvictAndReadAgain) {
  Build({{Pattern(1500000, 5), true}, {Pattern(1500000, 6), true}, {Pattern(2000000, 7), true}});
  const std::uint8_t* a = nullptr;
  ASSERT_EQ(Get(keys[0], &a), kMapDataReady);
  const std::uint8_t* const firstA = a;
  cache.Release(keys[0]);
  const int readsAfterA = h.files.reads;

  ASSERT_EQ(Get(keys[0], &a), kMapDataReady);  // parked: taken back without a read
  EXPECT_EQ(a, firstA);
  EXPECT_EQ(h.files.reads, readsAfterA);
  cache.Release(keys[0]);

  const std::uint8_t* b = nullptr;
  ASSERT_EQ(Get(keys[1], &b), kMapDataReady);
  cache.Release(keys[1]);
  const std::uint8_t* c = nullptr;
  ASSERT_EQ(Get(keys[2], &c), kMapDataReady);  // evicts A, the least recently released
  EXPECT_TRUE(Holds(c, 2));

  const std::uint8_t* probe = nullptr;
  EXPECT_EQ(cache.TryGetLoaded(keys[0], &probe), 0);
  EXPECT_EQ(cache.TryGetLoaded(keys[1], &probe), 1);
  cache.Release(keys[1]);

  const int readsBefore = h.files.reads;
  ASSERT_EQ(Get(keys[0], &a), kMapDataReady);
  EXPECT_EQ(h.files.reads, readsBefore + 1) << "an evicted block is read again";
  EXPECT_TRUE(Holds(a, 0));
  cache.Release(keys[0]);
  cache.Release(keys[2]);
}

TEST_F(MapBlockCacheTest, HoldingMoreThanTheBudget) {
  std::vector<std::pair<Bytes, bool>> blocks;
  for (int i = 0; i < 6; ++i) blocks.push_back({Pattern(1000000, static_cast<std::uint8_t>(i)), i % 2 == 0});
  Build(blocks);
  std::vector<const std::uint8_t*> held(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(Get(keys[i], &held[i]), kMapDataReady) << i;
  }
  EXPECT_EQ(budget.GetBytesInUse(), 6000000u);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(Holds(held[i], i)) << i;
  for (const BlockKey& key : keys) cache.Release(key);
  // Now parked beyond the budget: the next allocation trims back under it.
  const std::uint8_t* again = nullptr;
  ASSERT_EQ(Get(keys[5], &again), kMapDataReady);
  EXPECT_EQ(again, held[5]);
  cache.Release(keys[5]);
}

TEST_F(MapBlockCacheTest, PoolExhaustedIsNoMemory) {
  Build({{Pattern(1000000, 1), false}, {Pattern(1000000, 2), true}});
  TestMemoryPool tiny(1000);
  MemoryBudgetCache smallBudget(&tiny, &budgetLock);
  smallBudget.SetBudget(4000000);
  BlockCache small(&reader, &smallBudget, &mainLock, &releaseLock);
  small.Init();
  for (const BlockKey& key : keys) {
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(1);
    BlockHandle handle = 1;
    EXPECT_EQ(small.GetBlock(key, &data, &handle, 0, nullptr, {}), kMapDataNoMemory);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle, 0u);
  }
  EXPECT_EQ(small.GetEntryCount(), 0u);
}

TEST_F(MapBlockCacheTest, KeysDifferingOnlyInTheFlagNameOneBlock) {
  Build({{Pattern(1000, 1), false}});
  const std::uint8_t* raw = nullptr;
  const std::uint8_t* flagged = nullptr;
  ASSERT_EQ(Get(keys[0], &raw), kMapDataReady);
  BlockKey other = keys[0];
  other.compressed = 1;
  ASSERT_EQ(Get(other, &flagged), kMapDataReady);
  EXPECT_EQ(raw, flagged);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 2);
}

TEST_F(MapBlockCacheTest, CancelWaitWithdrawsOnlyTheNamedWaiter) {
  Build({{Pattern(2000, 1), false}, {Pattern(2000, 2), true}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second, stranger;
  const std::uint8_t* d1 = nullptr;
  const std::uint8_t* d2 = nullptr;
  BlockHandle handle = 0;

  // Two waiters: the second leaves, the read goes on for the first.
  Get(keys[1], &d1, &handle, 1, &first);
  Get(keys[1], &d2, &handle, 2, &second);
  cache.CancelWait(handle, &second);
  EXPECT_EQ(h.files.cancels, 0);
  EXPECT_EQ(cache.GetReferenceCount(keys[1]), 1);
  h.files.CompleteRead(0);
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_TRUE(Holds(d1, 1));
  cache.Release(keys[1]);

  // One waiter: naming another waiter changes nothing.
  Get(keys[0], &d1, &handle, 3, &first);
  cache.CancelWait(handle, &stranger);
  EXPECT_EQ(h.files.cancels, 0);
  EXPECT_EQ(cache.GetEntryCount(), 2u);

  // The only waiter of a raw block leaves: read cancelled, entry gone, buffer parked.
  const std::size_t parkedBefore = budget.GetParkedCount();
  cache.CancelWait(handle, &first);
  EXPECT_EQ(h.files.cancels, 1);
  EXPECT_EQ(h.files.PendingReads(), 0u);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(budget.GetParkedCount(), parkedBefore + 1);
  EXPECT_EQ(first.calls.size(), 1u);
}

// A waiter withdraws from a read that has finished but whose report has not reached the cache
// yet, and a new load follows at once. The new load reuses the withdrawn load's entry and read
// request unless the cache waits for the late report, which would then finish the new load before
// its bytes are read.
TEST_F(MapBlockCacheTest, LateReportOfAWithdrawnLoadFinishesNoOtherLoad) {
  Build({{Pattern(2000, 1), false}, {Pattern(2000, 2), false}, {Pattern(2000, 3), false}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second, third;
  const std::uint8_t* d1 = nullptr;
  const std::uint8_t* d2 = nullptr;
  const std::uint8_t* d3 = nullptr;
  BlockHandle h1 = 0, h2 = 0, h3 = 0;
  ASSERT_EQ(Get(keys[0], &d1, &h1, 1, &first), kMapDataPending);
  ASSERT_EQ(Get(keys[1], &d2, &h2, 2, &second), kMapDataPending);  // queued behind the first
  first.onCall = [&](const RecordingWaiter::Call&) {
    // The second read has finished within the first one's report; its own report comes next.
    cache.CancelWait(h2, &second);
    h.files.SetBackgroundReads(true);
    EXPECT_EQ(Get(keys[2], &d3, &h3, 3, &third), kMapDataPending);
  };
  h.files.SetBackgroundReads(false);
  h.files.CompleteRead(0);
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_TRUE(third.calls.empty()) << "the third block's read is still at the host";
  ASSERT_EQ(h.files.PendingReads(), 1u);
  h.files.CompleteRead(0);
  ASSERT_EQ(third.calls.size(), 1u);
  EXPECT_EQ(third.calls[0].result, std::uintptr_t{kMapDataReady});
  EXPECT_TRUE(Holds(d3, 2));
  cache.Release(keys[0]);
  cache.Release(keys[2]);
}

TEST_F(MapBlockCacheTest, ReleaseByDataOfAStrangePointerLeavesItSet) {
  Build({{Pattern(100, 1), false}});
  std::uint8_t local = 0;
  const std::uint8_t* pointer = &local;
  cache.ReleaseByData(pointer);
  EXPECT_EQ(pointer, &local);
}

TEST_F(MapBlockCacheTest, CompressedBlockOfTwelveStoredBytesIsEmpty) {
  Build({});
  const BlockKey key = AppendStored(Bytes(12, 0x5D), true);
  h.Reopen();
  const std::uint8_t* data = nullptr;
  EXPECT_EQ(Get(key, &data), kMapDataReady);
  EXPECT_NE(data, nullptr);
  cache.Release(key);
}

// A failed background read reaches every waiter: a failure code, no block, nothing to release.
TEST_F(MapBlockCacheTest, FailedReadCompletesEveryWaiterWithFailure) {
  Build({{Pattern(5000, 1), true}, {Pattern(5000, 2), false}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second, third;
  const std::uint8_t* d1 = reinterpret_cast<const std::uint8_t*>(1);
  const std::uint8_t* d2 = reinterpret_cast<const std::uint8_t*>(1);
  const std::uint8_t* d3 = nullptr;
  BlockHandle handle = 0, rawHandle = 0;
  ASSERT_EQ(Get(keys[0], &d1, &handle, 1, &first), kMapDataPending);
  ASSERT_EQ(Get(keys[0], &d2, &handle, 2, &second), kMapDataPending);
  ASSERT_EQ(Get(keys[1], &d3, &rawHandle, 3, &third), kMapDataPending);
  int statusSeen = -1;
  first.onCall = [&](const RecordingWaiter::Call& call) { statusSeen = cache.GetStatus(call.handle); };

  h.files.CompleteRead(0, MapFileList::kFailed);
  ASSERT_EQ(first.calls.size(), 1u);
  ASSERT_EQ(second.calls.size(), 1u);
  ASSERT_EQ(third.calls.size(), 1u) << "the read queued behind the failure completes too";
  EXPECT_EQ(first.calls[0].result, std::uintptr_t{kMapDataReadFailed});
  EXPECT_EQ(second.calls[0].result, std::uintptr_t{kMapDataReadFailed});
  EXPECT_EQ(third.calls[0].result, std::uintptr_t{kMapDataReadFailed});
  EXPECT_EQ(statusSeen, kMapDataReadFailed);
  EXPECT_EQ(cache.GetStatus(handle), kMapDataReadFailed);
  EXPECT_EQ(d1, nullptr);
  EXPECT_EQ(d2, nullptr);
  EXPECT_EQ(cache.GetEntryCount(), 0u);
  // The file failed for good: asking again fails at once.
  EXPECT_EQ(Get(keys[0], &d1), kMapDataReadFailed);
  EXPECT_EQ(d1, nullptr);
}

TEST_F(MapBlockCacheTest, WaiterMayAskAgainFromItsCall) {
  Build({{Pattern(5000, 1), true}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter waiter;
  const std::uint8_t* data = nullptr;
  const std::uint8_t* again = nullptr;
  Get(keys[0], &data, nullptr, 0, &waiter);
  waiter.onCall = [&](const RecordingWaiter::Call&) {
    EXPECT_EQ(Get(keys[0], &again), kMapDataReady);
    cache.Release(keys[0]);
  };
  h.files.CompleteRead(0);
  EXPECT_EQ(again, data);
  EXPECT_TRUE(Holds(data, 0));
  cache.Release(keys[0]);
}

// Stored blocks that are damaged: each fails alone, cleanly, and the file stays usable.
TEST_F(MapBlockCacheTest, DamagedBlocksAreRejected) {
  Build({{Pattern(100, 9), false}});
  const Bytes good = EncodeLzmaBlock(Noise(20000, 5));
  ASSERT_FALSE(good.empty());
  auto withSize = [&good](std::uint64_t size) {
    Bytes b = good;
    WriteU64Le(b.data() + 5, size);
    return b;
  };
  Bytes badProperties = good;
  badProperties[0] = 225;
  struct Case {
    const char* name;
    Bytes stored;
    bool compressed;
    int result;
  };
  const Case cases[] = {
      {"size unknown (all ones)", withSize(~0ull), true, kMapDataDamaged},
      {"size 0xFFFFFFFF", withSize(0xFFFFFFFFull), true, kMapDataDamaged},
      {"size beyond the pool", withSize(kMaxBlockBytes + 1ull), true, kMapDataDamaged},
      {"size larger than the stream holds", withSize(40000), true, kMapDataDamaged},
      {"stream cut in half", Bytes(good.begin(), good.begin() + good.size() / 2), true, kMapDataDamaged},
      {"bad properties", badProperties, true, kMapDataDamaged},
      {"header only, size 1000", [] {
         Bytes b(13, 0);
         b[0] = 0x5D;
         WriteU64Le(b.data() + 5, 1000);
         return b;
       }(), true, kMapDataDamaged},
  };
  std::vector<BlockKey> damaged;
  for (const Case& c : cases) damaged.push_back(AppendStored(c.stored, c.compressed));
  h.Reopen();  // the file grew: let the set learn its new size
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const BlockKey& key = damaged[i];
    SCOPED_TRACE(c.name);
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(1);
    BlockHandle handle = 1;
    EXPECT_EQ(Get(key, &data, &handle), c.result);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
  }
  const std::uint32_t end = static_cast<std::uint32_t>(h.files.Bytes(0).size());
  const BlockKey beyond[] = {BlockKey(0, end - 10, 100), BlockKey(0, end + 100, 100, true),
                             BlockKey(0, 0, kMaxBlockBytes + 1), BlockKey(5, 0, 10)};
  for (const BlockKey& key : beyond) {
    SCOPED_TRACE(key);
    const std::uint8_t* data = nullptr;
    EXPECT_TRUE(IsMapDataFailure(Get(key, &data)));
    EXPECT_EQ(data, nullptr);
  }
  EXPECT_TRUE(h.files.sleeps.empty());
  const std::uint8_t* data = nullptr;
  EXPECT_EQ(Get(keys[0], &data), kMapDataReady);
  EXPECT_TRUE(Holds(data, 0));
  cache.Release(keys[0]);
}

// The host finishes reads on its own thread while the engine keeps asking: every waiter is called
// once with its block, and the lock order (cache, then file set) holds without deadlock.
TEST_F(MapBlockCacheTest, CompletionsFromAnotherThreadReachEveryWaiter) {
  std::vector<std::pair<Bytes, bool>> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back({Pattern(3000 + 100 * i, static_cast<std::uint8_t>(i)), i % 3 != 0});
  Build(blocks);
  h.files.SetBackgroundReads(true);

  class CountingWaiter : public NavJobCallback {
   public:
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t result) override {
      if (result == kMapDataReady) ready.fetch_add(1, std::memory_order_release);
    }
    std::atomic<int> ready{0};
  } waiter;

  HostReader host(h.files);
  std::vector<const std::uint8_t*> data(keys.size(), nullptr);
  int pending = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int result = Get(keys[i], &data[i], nullptr, i, &waiter);
    ASSERT_TRUE(result == kMapDataReady || result == kMapDataPending) << result;
    if (result == kMapDataPending) ++pending;
  }
  for (long spins = 0; waiter.ready.load(std::memory_order_acquire) < pending && spins < 200000000; ++spins) {
    std::this_thread::yield();
  }
  host.Stop();
  ASSERT_EQ(waiter.ready.load(), pending);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(Holds(data[i], i)) << i;
    cache.Release(keys[i]);
  }
}

TEST_F(MapBlockCacheTest, ReleaseWhileLoadingDoesNotStrandTheWaiter) {
  Build({{Pattern(2000, 1), false}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter waiter;
  const std::uint8_t* data = nullptr;
  ASSERT_EQ(Get(keys[0], &data, nullptr, 5, &waiter), kMapDataPending);
  cache.Release(keys[0]);  // wrong while loading: ignored
  h.files.CompleteRead(0);
  ASSERT_EQ(waiter.calls.size(), 1u);
  EXPECT_EQ(waiter.calls[0].result, std::uintptr_t{kMapDataReady});
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 1);
  EXPECT_TRUE(Holds(data, 0));
  cache.Release(keys[0]);
}

// A waiter withdrawn after its read finished, while the call of the waiter before it runs: its
// call never comes, its reference is dropped and its data pointer is left alone.
TEST_F(MapBlockCacheTest, WaiterWithdrawnBeforeItsCallBeginsIsNotCalled) {
  Build({{Pattern(4000, 1), true}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second;
  const std::uint8_t* d1 = nullptr;
  const std::uint8_t* d2 = nullptr;
  BlockHandle handle = 0;
  ASSERT_EQ(Get(keys[0], &d1, &handle, 1, &first), kMapDataPending);
  ASSERT_EQ(Get(keys[0], &d2, &handle, 2, &second), kMapDataPending);
  first.onCall = [&](const RecordingWaiter::Call&) {
    EXPECT_TRUE(Holds(d1, 0));
    cache.Release(keys[0]);  // the first waiter's own reference
    cache.Release(keys[0]);  // one too many: the reference of the waiter still due stays
    EXPECT_EQ(cache.GetReferenceCount(keys[0]), 1);
    EXPECT_FALSE(cache.CancelWait(handle, &second)) << "withdrawn in time";
  };
  const std::size_t parkedBefore = budget.GetParkedCount();
  h.files.CompleteRead(0);
  ASSERT_EQ(first.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(d2, nullptr);
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 0);
  EXPECT_EQ(budget.GetParkedCount(), parkedBefore + 1);
}

// A waiter that no longer wants the block when its call comes gives it back from inside the call.
TEST_F(MapBlockCacheTest, WaiterGivesTheBlockBackFromItsCall) {
  Build({{Pattern(4000, 1), false}, {Pattern(4000, 2), true}});
  h.files.SetBackgroundReads(true);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    RecordingWaiter waiter;
    const std::uint8_t* data = nullptr;
    BlockHandle handle = 0;
    ASSERT_EQ(Get(keys[i], &data, &handle, 7, &waiter), kMapDataPending);
    waiter.onCall = [&](const RecordingWaiter::Call& call) { cache.CancelWait(call.handle, &waiter); };
    const std::size_t parkedBefore = budget.GetParkedCount();
    h.files.CompleteRead(0);
    ASSERT_EQ(waiter.calls.size(), 1u);
    EXPECT_EQ(cache.GetReferenceCount(keys[i]), 0);
    EXPECT_EQ(budget.GetParkedCount(), parkedBefore + 1) << "parked, to be reused";
    EXPECT_EQ(h.files.cancels, 0);
  }
}

// A waiter that takes its own lock in its call, while its owner holds that lock around its calls
// into the cache and the host finishes reads on its own thread: the waiter is called without the
// cache's lock held, so the owner can still use the cache while the waiter waits for its lock.
TEST_F(MapBlockCacheTest, WaiterTakingItsOwnLockWhileItsOwnerCallsTheCache) {
  constexpr std::size_t kRounds = 5, kPerRound = 12;
  std::vector<std::pair<Bytes, bool>> blocks;
  for (std::size_t i = 0; i < kRounds * kPerRound; ++i) {
    blocks.push_back({Pattern(2000 + 50 * i, static_cast<std::uint8_t>(i)), i % 2 == 0});
  }
  Build(blocks);
  h.files.SetBackgroundReads(true);

  class LockingWaiter : public NavJobCallback {
   public:
    explicit LockingWaiter(Lockable* lock) : lock_(lock) {}
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t result) override {
      entered = true;
      lock_->Lock();
      if (result == kMapDataReady) ++ready;
      lock_->Unlock();
    }
    std::atomic<bool> entered{false};
    int ready = 0;  // under the lock

   private:
    Lockable* lock_;
  };
  TestLock ownLock;
  LockingWaiter waiter(&ownLock);

  HostReader host(h.files);
  std::vector<const std::uint8_t*> data(keys.size(), nullptr);
  int pending = 0;
  for (std::size_t round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    waiter.entered = false;
    ownLock.Lock();
    for (std::size_t i = round * kPerRound; i < (round + 1) * kPerRound; ++i) {
      ASSERT_EQ(Get(keys[i], &data[i], nullptr, i, &waiter), kMapDataPending);
      ++pending;
    }
    // A call has begun and waits for the lock held here: the cache must still answer.
    while (!waiter.entered.load()) std::this_thread::yield();
    EXPECT_EQ(cache.GetEntryCount(), (round + 1) * kPerRound);
    ownLock.Unlock();
    for (bool done = false; !done;) {
      ownLock.Lock();
      done = waiter.ready == pending;
      ownLock.Unlock();
      if (!done) std::this_thread::yield();
    }
  }
  host.Stop();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(Holds(data[i], i)) << i;
    cache.ReleaseByData(data[i]);
  }
}

// Withdrawing the read at the head of the file's queue lets the host run the next one, which ends
// at once: its waiter is told after CancelWait has left the cache's lock (another thread can use
// the cache meanwhile).
TEST_F(MapBlockCacheTest, ReadFinishedByACancelTellsItsWaiterOutsideTheLock) {
  Build({{Pattern(3000, 1), false}, {Pattern(3000, 2), true}});
  h.files.SetBackgroundReads(true);
  RecordingWaiter first, second;
  const std::uint8_t* d1 = nullptr;
  const std::uint8_t* d2 = nullptr;
  BlockHandle handle1 = 0, handle2 = 0;
  ASSERT_EQ(Get(keys[0], &d1, &handle1, 1, &first), kMapDataPending);
  ASSERT_EQ(Get(keys[1], &d2, &handle2, 2, &second), kMapDataPending);  // queued behind the first
  std::size_t entriesSeen = 0;
  second.onCall = [&](const RecordingWaiter::Call&) {
    std::thread other([&] { entriesSeen = cache.GetEntryCount(); });
    other.join();
  };
  h.files.SetBackgroundReads(false);
  EXPECT_FALSE(cache.CancelWait(handle1, &first));
  EXPECT_TRUE(first.calls.empty());
  ASSERT_EQ(second.calls.size(), 1u);
  EXPECT_EQ(second.calls[0].result, std::uintptr_t{kMapDataReady});
  EXPECT_EQ(entriesSeen, 1u);
  EXPECT_TRUE(Holds(d2, 1));
  cache.Release(keys[1]);
}

// WaitForCalls returns only after a call that runs on another thread has returned, even when the
// waiter was withdrawn meanwhile (too late to stop that call).
TEST_F(MapBlockCacheTest, WaitForCallsWaitsForACallRunningElsewhere) {
  Build({{Pattern(3000, 1), false}});
  h.files.SetBackgroundReads(true);
  std::atomic<bool> entered{false}, leave{false}, ended{false};
  class BlockingWaiter : public NavJobCallback {
   public:
    BlockingWaiter(std::atomic<bool>& entered, std::atomic<bool>& leave, std::atomic<bool>& ended)
        : entered_(entered), leave_(leave), ended_(ended) {}
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {
      entered_ = true;
      while (!leave_.load()) std::this_thread::yield();
      ended_ = true;
    }

   private:
    std::atomic<bool>& entered_;
    std::atomic<bool>& leave_;
    std::atomic<bool>& ended_;
  } waiter(entered, leave, ended);
  const std::uint8_t* data = nullptr;
  BlockHandle handle = 0;
  ASSERT_EQ(Get(keys[0], &data, &handle, 0, &waiter), kMapDataPending);
  std::thread host([&] { h.files.CompleteRead(0); });
  while (!entered.load()) std::this_thread::yield();
  EXPECT_TRUE(cache.CancelWait(handle, &waiter)) << "begun elsewhere: too late to withdraw";
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    leave = true;
  });
  cache.WaitForCalls(&waiter);
  EXPECT_TRUE(ended.load());
  release.join();
  host.join();
  EXPECT_EQ(cache.GetReferenceCount(keys[0]), 1) << "the call was made: the waiter holds the block";
  cache.Release(keys[0]);
}

}  // namespace

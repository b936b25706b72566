// Routing blocks on a fixture map: the pool's chunks, the registry's buckets, and the loader
// bringing block data in and out of the real block cache (at once and with reads that arrive
// later), keeping at most eight released blocks cached.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/ScopedLock.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockLruList.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/RoutingBlockWaiter.h"
#include "support/RoutingGrid.h"

namespace {

class RecordingBlockWaiter : public RoutingBlockWaiter {
 public:
  struct Call {
    int requestId;
    RoutingBlock* block;
    int status;  // the block's data status during the call
  };
  void OnBlockLoaded(int requestId, RoutingBlock* block) override { calls.push_back({requestId, block, block->dataStatus}); }
  std::vector<Call> calls;
};

// A row of 12 x 2 nodes 1000 apart on level 0 with cells of 1000: every column is a block of its
// own in each row, 24 blocks.
class RoutingBlockLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    net.SetCellSize(0, 1000);
    grid = AddGrid(net, {.cols = 12, .rows = 2, .spacing = 1000});
    ASSERT_TRUE(map.Build(net)) << map.Error();
    refs = map.BlockRefs(0);
    ASSERT_EQ(refs.size(), 24u);
    loader.SetBlockCache(map.Cache());
    loader.SetLock(map.CalcLock());
    ASSERT_TRUE(loader.CreateList(map.Pool()));
    for (const BlockRef& r : refs) {
      RoutingBlock* b = pool.Take();
      ASSERT_NE(b, nullptr);
      b->InitForUse(map.Pool(), r);
      blocks.push_back(b);
    }
  }
  void TearDown() override { loader.DestroyList(); }

  int CacheRefs(const RoutingBlock* b) { return map.Cache()->GetReferenceCount(b->attributeKey); }
  std::vector<RoutingBlock*> Listed() const {
    std::vector<RoutingBlock*> out;
    const RoutingBlockLruList* list = loader.GetList();
    for (std::int32_t i = list->First(); i != RoutingBlockLruList::kNone; i = list->Next(i)) out.push_back(list->At(i));
    return out;
  }

  RoutingNetworkWriter net;
  Grid grid;
  RoutingMap map;
  BlockRefArray refs;
  RoutingBlockPool pool{map.Pool()};
  RoutingBlockLoader loader;
  std::vector<RoutingBlock*> blocks;
  RecordingBlockWaiter waiter;
};

TEST_F(RoutingBlockLoaderTest, AcquiredBlockHasItsLinkRecords) {
  RoutingBlock* b = blocks[0];
  int id = 0;
  ASSERT_TRUE(loader.Acquire(b, &id, &waiter));
  EXPECT_EQ(b->dataStatus, RoutingBlock::kLoaded);
  ASSERT_TRUE(b->HasData());
  EXPECT_GT(b->GetLinkCount(), 0u);
  EXPECT_EQ(CacheRefs(b), 1);
  EXPECT_EQ(loader.Release(b), 0);
  EXPECT_EQ(b->dataStatus, RoutingBlock::kCached);
  EXPECT_TRUE(waiter.calls.empty());
}

TEST_F(RoutingBlockLoaderTest, NinthReleasedBlockEvictsTheOldestAndTheTenthTheNext) {
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(loader.Acquire(blocks[i], nullptr, &waiter));
    loader.Release(blocks[i]);
  }
  EXPECT_EQ(loader.GetListedCount(), 8);
  EXPECT_EQ(blocks[0]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(blocks[0]->linkTable, nullptr);
  EXPECT_EQ(CacheRefs(blocks[0]), 0);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(blocks[i]->dataStatus, RoutingBlock::kCached) << i;

  ASSERT_TRUE(loader.Acquire(blocks[9], nullptr, &waiter));
  EXPECT_EQ(loader.GetListedCount(), 8);
  EXPECT_EQ(blocks[1]->dataStatus, RoutingBlock::kNotLoaded);
  const std::vector<RoutingBlock*> listed = Listed();
  EXPECT_EQ(listed.front(), blocks[2]);
  EXPECT_EQ(listed.back(), blocks[9]);
}

TEST_F(RoutingBlockLoaderTest, AcquiredBlocksAreNeverEvictedAndTheListGrows) {
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(loader.Acquire(blocks[i], nullptr, &waiter));
  EXPECT_EQ(loader.GetListedCount(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(blocks[i]->dataStatus, RoutingBlock::kLoaded) << i;
    EXPECT_EQ(CacheRefs(blocks[i]), 1) << i;
  }
  // Released now, the oldest released one goes first when a new block comes.
  loader.Release(blocks[5]);
  ASSERT_TRUE(loader.Acquire(blocks[12], nullptr, &waiter));
  EXPECT_EQ(blocks[5]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(loader.GetListedCount(), 12);
}

TEST_F(RoutingBlockLoaderTest, TheBlockReleasedLongestAgoGoesFirstWhateverItsLoadOrder) {
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(loader.Acquire(blocks[i], nullptr, &waiter));
  loader.Release(blocks[5]);
  loader.Release(blocks[2]);
  loader.Release(blocks[7]);
  ASSERT_TRUE(loader.Acquire(blocks[7], nullptr, &waiter));  // taken back: no longer cached
  ASSERT_TRUE(loader.Acquire(blocks[9], nullptr, &waiter));
  EXPECT_EQ(blocks[5]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(blocks[2]->dataStatus, RoutingBlock::kCached);
  ASSERT_TRUE(loader.Acquire(blocks[10], nullptr, &waiter));
  EXPECT_EQ(blocks[2]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(blocks[7]->dataStatus, RoutingBlock::kLoaded);
  // Nothing released is left: the list grows.
  ASSERT_TRUE(loader.Acquire(blocks[11], nullptr, &waiter));
  EXPECT_EQ(loader.GetListedCount(), 10);
  EXPECT_EQ(loader.GetList()->GetCachedCount(), 0);
}

// Thousands of acquisitions, releases and removals in a fixed random order against a plain model
// of the policy: the list holds the blocks in load order, and a load into a list of eight or more
// evicts the block released longest ago (if any). After every step the listed blocks, their
// states and the block cache's references agree with the model.
TEST_F(RoutingBlockLoaderTest, ManyLoadsKeepAndEvictTheRightBlocks) {
  const int n = static_cast<int>(blocks.size());
  std::vector<int> listed, released;  // model: load order, release order
  std::vector<int> held(static_cast<std::size_t>(n), 0);
  auto erase = [](std::vector<int>& v, int i) { v.erase(std::remove(v.begin(), v.end(), i), v.end()); };
  auto contains = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
  std::mt19937 random(190);
  std::size_t peak = 0;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const int i = static_cast<int>(random() % static_cast<unsigned>(n));
    const unsigned op = random() % 10;
    auto& count = held[static_cast<std::size_t>(i)];
    if (op < 5) {
      ASSERT_TRUE(loader.Acquire(blocks[static_cast<std::size_t>(i)], nullptr, &waiter));
      if (count++ == 0) erase(released, i);
      if (!contains(listed, i)) {
        if (listed.size() >= 8 && !released.empty()) {
          erase(listed, released.front());
          released.erase(released.begin());
        }
        listed.push_back(i);
      }
    } else if (op < 9) {
      loader.Release(blocks[static_cast<std::size_t>(i)]);
      if (count > 0 && --count == 0) released.push_back(i);
    } else {
      loader.Forget(blocks[static_cast<std::size_t>(i)]);
      count = 0;
      erase(listed, i);
      erase(released, i);
    }
    peak = std::max(peak, listed.size());
    std::vector<RoutingBlock*> expected;
    for (int b : listed) expected.push_back(blocks[static_cast<std::size_t>(b)]);
    ASSERT_EQ(Listed(), expected);
    ASSERT_EQ(loader.GetList()->GetCachedCount(), static_cast<std::int32_t>(released.size()));
    for (int b = 0; b < n; ++b) {
      const RoutingBlock* block = blocks[static_cast<std::size_t>(b)];
      const int want = !contains(listed, b) ? RoutingBlock::kNotLoaded
                       : held[static_cast<std::size_t>(b)] > 0 ? RoutingBlock::kLoaded
                                                                 : RoutingBlock::kCached;
      ASSERT_EQ(block->dataStatus, want) << *block;
      ASSERT_EQ(CacheRefs(block), contains(listed, b) ? 1 : 0) << *block;
    }
  }
  EXPECT_GT(peak, 16u) << "the list grew well beyond its first size";
}

TEST_F(RoutingBlockLoaderTest, EvictionAfterRemovalsInTheMiddleKeepsTheListConsistent) {
  // Blocks leave the list out of order (registry removals); later appends and evictions must
  // still walk a consistent list.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(loader.Acquire(blocks[i], nullptr, &waiter));
  loader.Forget(blocks[3]);
  loader.Forget(blocks[4]);
  for (int i = 0; i < 8; ++i) loader.Release(blocks[i]);
  for (int i = 8; i < 14; ++i) {
    ASSERT_TRUE(loader.Acquire(blocks[i], nullptr, &waiter));
    loader.Release(blocks[i]);
  }
  const std::vector<RoutingBlock*> listed = Listed();
  EXPECT_EQ(static_cast<std::int32_t>(listed.size()), loader.GetListedCount());
  EXPECT_EQ(listed.size(), 8u);
  EXPECT_EQ(listed.back(), blocks[13]);
  for (RoutingBlock* b : blocks) {
    const bool isListed = std::find(listed.begin(), listed.end(), b) != listed.end();
    EXPECT_EQ(CacheRefs(b), isListed ? 1 : 0) << *b;
    EXPECT_EQ(b->dataStatus, isListed ? RoutingBlock::kCached : RoutingBlock::kNotLoaded) << *b;
  }
}

TEST_F(RoutingBlockLoaderTest, CountsOfAcquireAndRelease) {
  RoutingBlock* b = blocks[0];
  ASSERT_TRUE(loader.Acquire(b, nullptr, &waiter));
  ASSERT_TRUE(loader.Acquire(b, nullptr, &waiter));
  EXPECT_EQ(loader.Release(b), 1);
  EXPECT_EQ(b->dataStatus, RoutingBlock::kLoaded);
  EXPECT_EQ(loader.Release(b), 0);
  EXPECT_EQ(b->dataStatus, RoutingBlock::kCached);
  EXPECT_EQ(loader.Release(b), 0);  // never below 0
  EXPECT_EQ(CacheRefs(b), 1);       // one reference however often it was acquired
}

TEST_F(RoutingBlockLoaderTest, CachedBlockComesBackWithoutAskingTheCache) {
  RoutingBlock* b = blocks[0];
  ASSERT_TRUE(loader.Acquire(b, nullptr, &waiter));
  loader.Release(b);
  map.SetBackgroundReads(true);
  int id = -5;
  ASSERT_TRUE(loader.Acquire(b, &id, &waiter));
  EXPECT_EQ(b->dataStatus, RoutingBlock::kLoaded);
  EXPECT_EQ(id, -5);
  EXPECT_EQ(map.PendingReads(), 0u);
  EXPECT_EQ(CacheRefs(b), 1);
}

TEST_F(RoutingBlockLoaderTest, PendingLoadsTellTheirOwnWaiters) {
  map.SetBackgroundReads(true);
  RecordingBlockWaiter other;
  int first = 0, second = 0;
  ASSERT_TRUE(loader.Acquire(blocks[0], &first, &waiter));
  ASSERT_TRUE(loader.Acquire(blocks[1], &second, &other));
  EXPECT_NE(first, second);
  EXPECT_EQ(blocks[0]->dataStatus, RoutingBlock::kLoading);
  EXPECT_EQ(blocks[1]->dataStatus, RoutingBlock::kLoading);
  EXPECT_FALSE(blocks[0]->HasData());
  EXPECT_EQ(loader.GetPendingCount(), 2u);
  loader.Release(blocks[1]);  // released while loading: cached when it arrives
  map.Drive();
  ASSERT_EQ(waiter.calls.size(), 1u);
  EXPECT_EQ(waiter.calls[0].requestId, first);
  EXPECT_EQ(waiter.calls[0].block, blocks[0]);
  EXPECT_EQ(waiter.calls[0].status, RoutingBlock::kLoaded);
  ASSERT_EQ(other.calls.size(), 1u);
  EXPECT_EQ(other.calls[0].requestId, second);
  EXPECT_EQ(other.calls[0].status, RoutingBlock::kCached);
  EXPECT_TRUE(blocks[0]->HasData());
  EXPECT_GT(blocks[0]->GetLinkCount(), 0u);
  EXPECT_EQ(loader.GetPendingCount(), 0u);
}

TEST_F(RoutingBlockLoaderTest, FailedLoadLeavesTheBlockNotLoaded) {
  map.SetBackgroundReads(true);
  int id = 0;
  ASSERT_TRUE(loader.Acquire(blocks[0], &id, &waiter));
  map.CompleteOne(4);
  map.Drive();
  ASSERT_EQ(waiter.calls.size(), 1u);
  EXPECT_EQ(waiter.calls[0].status, RoutingBlock::kNotLoaded);
  EXPECT_FALSE(blocks[0]->HasData());
  EXPECT_EQ(loader.GetListedCount(), 0);
  EXPECT_EQ(loader.Release(blocks[0]), 0);
  EXPECT_EQ(blocks[0]->dataStatus, RoutingBlock::kNotLoaded);
}

TEST_F(RoutingBlockLoaderTest, BlockThatCannotBeReadIsRefused) {
  map.FailReads(true);
  EXPECT_FALSE(loader.Acquire(blocks[0], nullptr, &waiter));
  EXPECT_EQ(blocks[0]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(blocks[0]->acquireCount, 0);
  EXPECT_EQ(loader.GetListedCount(), 0);
}

TEST_F(RoutingBlockLoaderTest, CancelledLoadIsNotReported) {
  map.SetBackgroundReads(true);
  int id = 0;
  ASSERT_TRUE(loader.Acquire(blocks[0], &id, &waiter));
  loader.CancelPending(id);
  EXPECT_EQ(blocks[0]->dataStatus, RoutingBlock::kNotLoaded);
  EXPECT_EQ(blocks[0]->acquireCount, 0);
  EXPECT_EQ(loader.GetListedCount(), 0);
  map.Drive();
  EXPECT_TRUE(waiter.calls.empty());
  EXPECT_EQ(CacheRefs(blocks[0]), 0);
}

TEST_F(RoutingBlockLoaderTest, ReleaseUnusedGivesEveryBlockBack) {
  ASSERT_TRUE(loader.Acquire(blocks[0], nullptr, &waiter));
  ASSERT_TRUE(loader.Acquire(blocks[1], nullptr, &waiter));
  loader.Release(blocks[1]);
  map.SetBackgroundReads(true);
  ASSERT_TRUE(loader.Acquire(blocks[2], nullptr, &waiter));
  loader.ReleaseUnused();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks[i]->dataStatus, RoutingBlock::kNotLoaded) << i;
    EXPECT_EQ(blocks[i]->linkTable, nullptr) << i;
    EXPECT_EQ(CacheRefs(blocks[i]), 0) << i;
  }
  EXPECT_EQ(loader.GetListedCount(), 0);
  EXPECT_EQ(loader.GetList()->GetCapacity(), RoutingBlockLoader::kCachedBlocks);
  map.Drive();
  EXPECT_TRUE(waiter.calls.empty());
}

// A block already loading for one acquisition is acquired again: both wait for the one read under
// ids of their own and both are told, unless withdrawn; withdrawing one leaves the load to the other.
TEST_F(RoutingBlockLoaderTest, EveryAcquisitionOfALoadingBlockIsTold) {
  struct Case {
    const char* name;
    int cancel;  // 0 none, 1 the first acquisition, 2 the second
  } cases[] = {{"both wait", 0}, {"first withdrawn", 1}, {"second withdrawn", 2}};
  std::size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoutingBlock* b = blocks[next++];  // one not read yet
    map.SetBackgroundReads(true);
    RecordingBlockWaiter first, second;
    int firstId = 0, secondId = 0;
    ASSERT_TRUE(loader.Acquire(b, &firstId, &first));
    ASSERT_TRUE(loader.Acquire(b, &secondId, &second));
    EXPECT_NE(firstId, 0);
    EXPECT_NE(secondId, 0);
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(map.PendingReads(), 1u) << "one read for both";
    EXPECT_EQ(loader.GetPendingCount(), 2u);
    if (c.cancel != 0) {
      loader.CancelPending(c.cancel == 1 ? firstId : secondId);
      EXPECT_EQ(b->dataStatus, RoutingBlock::kLoading) << "still wanted by the other";
      EXPECT_EQ(b->acquireCount, 1);
    }
    map.Drive();
    EXPECT_EQ(first.calls.size(), c.cancel == 1 ? 0u : 1u);
    EXPECT_EQ(second.calls.size(), c.cancel == 2 ? 0u : 1u);
    for (const auto* w : {&first, &second}) {
      for (const RecordingBlockWaiter::Call& call : w->calls) {
        EXPECT_EQ(call.requestId, w == &first ? firstId : secondId);
        EXPECT_EQ(call.block, b);
        EXPECT_EQ(call.status, RoutingBlock::kLoaded);
      }
    }
    EXPECT_TRUE(b->HasData());
    EXPECT_EQ(CacheRefs(b), 1);
    EXPECT_EQ(loader.GetPendingCount(), 0u);
    while (loader.Release(b) > 0) {
    }
    EXPECT_EQ(b->dataStatus, RoutingBlock::kCached);
    loader.ReleaseUnused();
    map.SetBackgroundReads(false);
  }
}

// The calculator's lock, telling when another thread had to wait for it.
class ContendedLock : public Lockable {
 public:
  int Lock() override {
    if (!mutex_.try_lock()) {
      contended = true;
      mutex_.lock();
    }
    return 1;
  }
  int Unlock() override {
    mutex_.unlock();
    return 1;
  }
  std::atomic<bool> contended{false};

 private:
  std::recursive_mutex mutex_;
};

// The calculator's worker holds the calculator's lock while it acquires and gives back blocks; the
// host finishes reads on its own thread, and the loader (and its waiter) take the calculator's
// lock in the delivery. The cache must not hold its own lock there, or the two threads wait for
// each other.
TEST_F(RoutingBlockLoaderTest, DeliveriesOnAnotherThreadWhileTheWorkerHoldsTheCalculatorLock) {
  ContendedLock calcLock;
  loader.SetLock(&calcLock);
  class LockingWaiter : public RoutingBlockWaiter {
   public:
    explicit LockingWaiter(Lockable* lock) : lock_(lock) {}
    void OnBlockLoaded(int, RoutingBlock*) override {
      ScopedLock guard(lock_);
      ++told;
    }
    int told = 0;  // under the lock

   private:
    Lockable* lock_;
  } waiter(&calcLock);

  map.SetBackgroundReads(true);
  std::atomic<bool> stop{false};
  std::thread host([&] {
    while (!stop.load()) {
      if (map.PendingReads() > 0) {
        map.CompleteOne();
      } else {
        std::this_thread::yield();
      }
    }
  });
  int pending = 0;
  for (std::size_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      ScopedLock guard(&calcLock);
      calcLock.contended = false;
      for (std::size_t i = round * 8; i < round * 8 + 8; ++i) {
        int id = 0;
        ASSERT_TRUE(loader.Acquire(blocks[i], &id, &waiter));
        ASSERT_EQ(blocks[i]->dataStatus, RoutingBlock::kLoading);
        ++pending;
      }
      // A delivery has begun and waits for the lock held here: the cache must still serve the
      // worker, which gives the blocks of the round before back to it.
      while (!calcLock.contended.load()) std::this_thread::yield();
      EXPECT_GT(map.Cache()->GetEntryCount(), 0u);
      for (std::size_t i = round * 8 - (round > 0 ? 8 : 0); i < round * 8; ++i) {
        loader.Release(blocks[i]);
        loader.Forget(blocks[i]);
      }
    }
    for (bool done = false; !done;) {
      {
        ScopedLock guard(&calcLock);
        done = waiter.told == pending;
      }
      if (!done) std::this_thread::yield();
    }
  }
  stop = true;
  host.join();
  loader.SetLock(map.CalcLock());
  EXPECT_EQ(loader.GetPendingCount(), 0u);
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(blocks[i]->HasData(), i >= 16) << i;
    EXPECT_EQ(CacheRefs(blocks[i]), i >= 16 ? 1 : 0) << i;
  }
}

TEST(RoutingBlockPoolTest, ChunksOf160Then32) {
  TestMemoryPool memory;
  RoutingBlockPool pool(&memory);
  std::vector<RoutingBlock*> taken;
  taken.push_back(pool.Take());
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  EXPECT_EQ(pool.GetCapacity(), 160);
  EXPECT_EQ(memory.BlockCount(), 1u);
  for (int i = 1; i < 160; ++i) taken.push_back(pool.Take());
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  taken.push_back(pool.Take());
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  EXPECT_EQ(pool.GetCapacity(), 192);
  for (RoutingBlock* b : taken) ASSERT_NE(b, nullptr);
  // A returned block is reused before any new chunk.
  taken[7]->labelBase = 99;
  pool.Return(taken[7]);
  RoutingBlock* again = pool.Take();
  EXPECT_EQ(again, taken[7]);
  EXPECT_EQ(again->labelBase, RoutingBlock::kNoBase);
  EXPECT_EQ(again->shareCount, 1);
}

TEST(RoutingBlockPoolTest, NoAllocatorOrNoMemoryGivesNoBlock) {
  RoutingBlockPool none;
  EXPECT_EQ(none.Take(), nullptr);
  TestMemoryPool tiny(100);
  RoutingBlockPool small(&tiny);
  EXPECT_EQ(small.Take(), nullptr);
}

TEST(RoutingBlockRegistryTest, SizeForMakesAnOddBucketCount) {
  struct Case {
    int n;
    std::uint32_t buckets;
  } cases[] = {{10, 13}, {5, 7}, {0, 1}, {100, 121}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    RoutingBlockRegistry registry;
    registry.SizeFor(c.n);
    EXPECT_EQ(registry.GetBucketCount(), c.buckets);
  }
  RoutingBlockRegistry fresh;
  EXPECT_EQ(fresh.GetBucketCount(), 17u);
}

TEST_F(RoutingBlockLoaderTest, RegistryFindsByBlockIdAndRemoveGivesTheDataBack) {
  RoutingBlockRegistry registry(&loader, &pool);
  for (int i = 0; i < 4; ++i) registry.Insert(blocks[i]->blockId, blocks[i]);
  registry.SizeFor(30);
  EXPECT_EQ(registry.GetBucketCount(), 37u);
  EXPECT_EQ(registry.GetCount(), 4);
  RoutingBlock* found = nullptr;
  ASSERT_TRUE(registry.Find(blocks[2]->blockId, &found));
  EXPECT_EQ(found, blocks[2]);
  // A link id's block: the direction bit and bit 28 are not part of the block id.
  const std::uint32_t link = (blocks[2]->blockId << 8) | (1u << 27) | 5;
  EXPECT_EQ(registry.Find((link >> 8) & 0xE7FFFF), blocks[2]);

  ASSERT_TRUE(loader.Acquire(blocks[2], nullptr, &waiter));
  const std::uint32_t id = blocks[2]->blockId;
  const std::size_t freeBefore = pool.GetFreeCount();
  registry.Remove(blocks[2]);
  EXPECT_FALSE(registry.Find(id, &found));
  EXPECT_EQ(registry.GetCount(), 3);
  EXPECT_EQ(pool.GetFreeCount(), freeBefore + 1);
  EXPECT_EQ(loader.GetListedCount(), 0);
  EXPECT_EQ(map.Cache()->GetReferenceCount(refs[2].attributeKey), 0);

  // Several at once (as a component lets go of its blocks): one loaded, one cached, one loading.
  ASSERT_TRUE(loader.Acquire(blocks[0], nullptr, &waiter));
  ASSERT_TRUE(loader.Acquire(blocks[1], nullptr, &waiter));
  loader.Release(blocks[1]);
  map.SetBackgroundReads(true);
  ASSERT_TRUE(loader.Acquire(blocks[3], nullptr, &waiter));
  registry.Remove(std::vector<RoutingBlock*>{blocks[0], blocks[1], blocks[3]});
  EXPECT_EQ(registry.GetCount(), 0);
  EXPECT_EQ(pool.GetFreeCount(), freeBefore + 4);
  EXPECT_EQ(loader.GetListedCount(), 0);
  for (int i : {0, 1, 3}) EXPECT_EQ(map.Cache()->GetReferenceCount(refs[static_cast<std::size_t>(i)].attributeKey), 0) << i;
  map.Drive();
  EXPECT_TRUE(waiter.calls.empty());
}

// Blocks the last search labelled are cleared in the arrays they have; a registered block the
// search never reached gets no array (the search makes one when it first reaches the block).
TEST_F(RoutingBlockLoaderTest, ResetLabelsClearsTheLabelledBlocksAndGivesNoArrayToTheOthers) {
  RoutingBlockRegistry registry(&loader, &pool);
  for (int i = 0; i < 3; ++i) registry.Insert(blocks[i]->blockId, blocks[i]);
  std::uint32_t* arrays[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(blocks[i]->ResetLabels());
    arrays[i] = blocks[i]->labels;
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 3; ++i) blocks[i]->labelBase = 40;
    for (int i = 0; i < 2; ++i) blocks[i]->labels[0] = blocks[i]->labels[511] = 7;
    registry.ResetLabels();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[i]->labelBase, RoutingBlock::kNoBase) << i;
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(blocks[i]->labels, arrays[i]) << i;
      EXPECT_TRUE(std::all_of(blocks[i]->labels, blocks[i]->labels + 512, [](std::uint32_t w) { return w == 0x1FFFFFF; }));
    }
    EXPECT_EQ(blocks[2]->labels, nullptr);
    EXPECT_EQ(blocks[3]->labels, nullptr) << "not registered";
  }
}

}  // namespace

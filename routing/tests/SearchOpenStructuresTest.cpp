// The storage of the route search: the array-backed list, link rings, queue pools and the four
// open structures with the order in which they serve links.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/LinkId.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockPool.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/search/CostOrderedLinkHeap.h"
#include "routing/search/KeptBlockSet.h"
#include "routing/search/LinkExpander.h"
#include "routing/search/LinkQueuePool.h"
#include "routing/search/LinkRing.h"
#include "routing/search/MinCostLinkList.h"
#include "routing/search/SearchCostLabel.h"
#include "routing/search/SearchOpenList.h"
#include "routing/search/SlotList.h"
#include "routing/search/TwoQueueLinkList.h"
#include "support/MapTestHost.h"

namespace {

std::vector<std::uint32_t> Values(const SlotList& list) {
  std::vector<std::uint32_t> v;
  for (std::int32_t i = list.Head(); i > 0; i = list.Next(i)) v.push_back(list.ValueAt(i));
  return v;
}

TEST(SlotListTest, GrowsByTheStepAndKeepsIndexes) {
  TestMemoryPool pool;
  SlotList list(4, 3, &pool);
  std::vector<std::int32_t> indexes;
  for (std::uint32_t v = 10; v < 13; ++v) indexes.push_back(list.Append(v));
  EXPECT_EQ(list.GetCapacity(), 4);
  indexes.push_back(list.Append(13));
  EXPECT_EQ(list.GetCapacity(), 7) << "one growth step";
  for (std::uint32_t v = 14; v < 17; ++v) indexes.push_back(list.Append(v));
  EXPECT_EQ(list.GetCapacity(), 10);
  for (std::size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(list.ValueAt(indexes[i]), 10 + i) << "index " << i;
  EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(list.GetPeakCount(), 7);

  list.Reset();
  EXPECT_EQ(list.GetCapacity(), 4);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetPeakCount(), 0);
  EXPECT_NE(list.Append(99), 0);
  EXPECT_EQ(Values(list), std::vector<std::uint32_t>{99});
}

TEST(SlotListTest, RemovingKeepsTheChainAndReusesEntries) {
  TestMemoryPool pool;
  SlotList list(8, 4, &pool);
  const std::int32_t a = list.Append(1), b = list.Append(2), c = list.Append(3);
  std::uint32_t value = 0;
  ASSERT_TRUE(list.RemoveAt(b, a, &value));
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{1, 3}));
  ASSERT_TRUE(list.RemoveAt(c, a));
  EXPECT_EQ(list.GetTail(), a) << "the tail moves back";
  EXPECT_EQ(list.Append(4), c) << "the last freed entry is handed out first";
  EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{1, 4}));
  EXPECT_TRUE(list.Remove(1));
  EXPECT_FALSE(list.Remove(1));
  ASSERT_TRUE(list.Remove(4));
  EXPECT_EQ(list.Head(), 0);
  EXPECT_EQ(list.GetTail(), 0);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(SlotListTest, RefusesPositionsThatAreNoElement) {
  TestMemoryPool pool;
  SlotList list(8, 4, &pool);
  EXPECT_FALSE(list.RemoveAt(1, 0)) << "empty list";
  const std::int32_t a = list.Append(1), b = list.Append(2), c = list.Append(3);
  struct Case {
    const char* what;
    std::int32_t index, before;
  } cases[] = {{"index 0", 0, 0},         {"beyond the capacity", 8, 0}, {"index equal to before", b, b},
               {"before not linked to it", c, 0}, {"head with a before", a, c},   {"free entry", 5, 0},
               {"negative before", b, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(list.RemoveAt(k.index, k.before));
    EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{1, 2, 3}));
  }
}

// A long route's search keeps thousands of blocks: the set grows past its first table many times
// over, every member stays found, and a cleared set starts small again.
TEST(KeptBlockSetTest, GrowsToThousandsOfBlocksAndClearsBackToItsFirstTable) {
  std::vector<RoutingBlock> blocks(KeptBlockSet::kCapacity + 1);
  KeptBlockSet set;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (std::size_t i = 0; i < KeptBlockSet::kCapacity; ++i) ASSERT_TRUE(set.Insert(&blocks[i])) << i;
    EXPECT_FALSE(set.Insert(&blocks[KeptBlockSet::kCapacity])) << "full";
    EXPECT_FALSE(set.Insert(&blocks[77])) << "a member already";
    EXPECT_EQ(set.Count(), KeptBlockSet::kCapacity);
    EXPECT_GE(set.GetTableSize(), 2 * KeptBlockSet::kCapacity);
    for (std::size_t i = 0; i < KeptBlockSet::kCapacity; ++i) ASSERT_TRUE(set.Contains(&blocks[i])) << i;
    EXPECT_FALSE(set.Contains(&blocks[KeptBlockSet::kCapacity]));
    for (std::size_t i = 0; i < set.Count(); i += 1000) EXPECT_EQ(set.At(i), &blocks[i]) << "members in the order they came";
    set.Clear();
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(set.GetTableSize(), KeptBlockSet::kInitialTableSize);
    EXPECT_FALSE(set.Contains(&blocks[0]));
  }
}

// On a network larger than the usual bound the caller's limit (the blocks the calculation
// registered) lets the set keep every block up to it, and no more.
TEST(KeptBlockSetTest, ALimitAboveTheUsualBoundKeepsEveryBlockUpToIt) {
  constexpr std::size_t kLimit = KeptBlockSet::kCapacity + 3;
  std::vector<RoutingBlock> blocks(kLimit + 1);
  KeptBlockSet set;
  for (std::size_t i = 0; i < kLimit; ++i) ASSERT_TRUE(set.Insert(&blocks[i], kLimit)) << i;
  EXPECT_FALSE(set.Insert(&blocks[kLimit], kLimit)) << "full at the limit";
  EXPECT_EQ(set.Count(), kLimit);
  for (std::size_t i = 0; i < kLimit; ++i) ASSERT_TRUE(set.Contains(&blocks[i])) << i;
  set.Clear();
  EXPECT_TRUE(set.Insert(&blocks[0], 10)) << "a small limit leaves the usual bound";
}

// Links entered and taken out in turn, as a search does: mostly at or above the key taken out
// last, some below it (an estimate that falls), many at equal keys, a few far ahead (a long link
// or a penalty). Each comes out in the order of (key, link id), wherever it waited (the key lists
// of the current span, a later span, the far heap, the entries below); an entry whose link was
// taken out already (its label no longer queued) is passed over.
TEST(CostOrderedLinkHeapTest, ServesTheCheapestKeyAndTheSmallestLinkAmongEqualKeys) {
  constexpr std::uint32_t kSpanKeys = CostOrderedLinkHeap::kSpanKeys;
  constexpr std::uint32_t kReach = CostOrderedLinkHeap::kSpanKeys * CostOrderedLinkHeap::kSpans;
  struct Case {
    const char* name;
    std::uint32_t spread;  // keys entered lie up to this far above the last key taken out
    std::uint32_t below;   // and up to this far below it
    std::uint32_t jump;    // every 13th key lies this far further ahead (0: none)
  };
  const Case cases[] = {
      {"narrow", 4, 0, 0},
      {"wide", 1u << 20, 0, 0},
      {"with keys below", 3000, 500, 0},
      {"full range", 0x7FFFFFFF, 0, 0},
      {"across spans", 3 * kSpanKeys, 0, 0},
      {"far ahead, reached while spans wait", 2 * kSpanKeys, 0, kReach - kSpanKeys},
      {"far ahead, beyond every span", 300, 0, 5 * kReach},
      {"far ahead with keys below", 2000, 700, kReach + 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> labels(search_label::kLabelsPerBlock, RoutingBlock::kNoLabel);
    RoutingBlock block;
    block.labels = labels.data();
    CostOrderedLinkHeap heap;
    std::set<std::pair<std::uint32_t, std::uint32_t>> expected;  // key, link
    std::mt19937 random(190);
    std::uint32_t last = 1000;
    std::uint32_t nextIndex = 0;
    const auto enter = [&] {
      const std::uint32_t index = nextIndex++ % search_label::kLabelsPerBlock;
      const std::uint32_t link = (index & 0xFF) | (index >= 256 ? link_id::kDirectionBit : 0);
      if ((labels[index] & search_label::kQueued) != 0) return;  // still waiting
      const std::uint32_t low = last > c.below ? last - c.below : 0;
      std::uint32_t key = low + static_cast<std::uint32_t>(random() % (std::uint64_t{c.spread} + (last - low) + 1));
      if (c.jump != 0 && index % 13 == 0) key += c.jump;
      labels[index] |= search_label::kQueued;
      heap.Push(key, link, &block);
      expected.insert({key, link});
    };
    for (int round = 0; round < 3000; ++round) {
      for (int n = static_cast<int>(random() % 4); n > 0; --n) enter();
      if (round % 97 == 0) {
        // A stale entry: the link's label lost its queued bit, as when it was taken out before.
        const std::uint32_t index = nextIndex++ % search_label::kLabelsPerBlock;
        if ((labels[index] & search_label::kQueued) == 0) heap.Push(last, (index & 0xFF) | (index >= 256 ? link_id::kDirectionBit : 0), &block);
      }
      std::uint32_t link = 0, key = 0;
      RoutingBlock* from = nullptr;
      if (expected.empty()) {
        EXPECT_FALSE(heap.Pop(&link, &key, &from));
        continue;
      }
      ASSERT_TRUE(heap.Pop(&link, &key, &from)) << round;
      ASSERT_EQ(std::make_pair(key, link), *expected.begin()) << round;
      EXPECT_EQ(from, &block);
      EXPECT_EQ(labels[link_id::DirectedIndex(link)] & search_label::kQueued, 0u);
      expected.erase(expected.begin());
      last = key;
    }
    block.labels = nullptr;
  }
}

// A search that stops early drops the labels of the links still waiting, wherever they wait, but
// those of the goal's element (both directions); a label taken out already stays, and the heap is
// empty and starts again from key 0.
TEST(CostOrderedLinkHeapTest, DropWaitingTakesTheLabelOffEveryWaitingLinkButTheKeptElements) {
  constexpr std::uint32_t kReach = CostOrderedLinkHeap::kSpanKeys * CostOrderedLinkHeap::kSpans;
  std::vector<std::uint32_t> labels(search_label::kLabelsPerBlock, RoutingBlock::kNoLabel);
  RoutingBlock block;
  block.labels = labels.data();
  const auto linkAt = [](std::uint32_t index) { return (index & 0xFF) | (index >= 256 ? link_id::kDirectionBit : 0); };
  constexpr std::uint32_t kWaiting = search_label::kReached | search_label::kQueued | 5;
  CostOrderedLinkHeap heap;
  const auto enter = [&](std::uint32_t index, std::uint32_t key) {
    labels[index] = kWaiting;
    heap.Push(key, linkAt(index), &block);
  };
  enter(0, 10000);
  std::uint32_t link = 0, key = 0;
  RoutingBlock* from = nullptr;
  ASSERT_TRUE(heap.Pop(&link, &key, &from));
  ASSERT_EQ(link, linkAt(0));
  enter(1, 10001);                                   // the current span
  enter(2, 10000 + 2 * CostOrderedLinkHeap::kSpanKeys);  // a later span
  enter(3, 10000 + 3 * kReach);                      // the far heap
  enter(4, 9000);                                    // below the last key
  enter(5, 10002);                                   // the kept element, both directions
  enter(256 + 5, 10000 + 3 * kReach);
  heap.Push(10004, linkAt(0), &block);  // stale: taken out already
  heap.DropWaiting(5);
  EXPECT_EQ(labels[0], kWaiting & ~search_label::kQueued) << "taken out before";
  for (std::uint32_t index : {1u, 2u, 3u, 4u}) EXPECT_EQ(labels[index], RoutingBlock::kNoLabel) << index;
  EXPECT_EQ(labels[5], kWaiting);
  EXPECT_EQ(labels[256 + 5], kWaiting);
  EXPECT_EQ(heap.Size(), 0u);
  EXPECT_FALSE(heap.Pop(&link, &key, &from));
  enter(6, 10);
  ASSERT_TRUE(heap.Pop(&link, &key, &from));
  EXPECT_EQ(std::make_pair(key, link), std::make_pair(10u, linkAt(6)));
  block.labels = nullptr;
}

TEST(LinkRingTest, ServesInOrderAndOverwritesTheOldestWhenFull) {
  LinkRing ring;
  for (std::uint16_t i = 0; i < 513; ++i) ring.Push(i);
  EXPECT_EQ(ring.GetCount(), 512u);
  std::uint16_t v = 0;
  ASSERT_TRUE(ring.Peek(&v));
  EXPECT_EQ(v, 1) << "index 0 was overwritten";
  for (std::uint16_t expect = 1; expect <= 512; ++expect) {
    ASSERT_TRUE(ring.Pop(&v));
    EXPECT_EQ(v, expect);
  }
  EXPECT_FALSE(ring.Pop(&v));
  EXPECT_EQ(ring.GetPeakCount(), 512u);
  ring.Push(7);
  LinkRing copy;
  copy.CopyFrom(ring);
  ring.Clear();
  EXPECT_TRUE(ring.IsEmpty());
  ASSERT_TRUE(copy.Pop(&v));
  EXPECT_EQ(v, 7);
}

TEST(LinkQueuePoolTest, AllocatesChunksOf64Then16AndReusesReturnedObjects) {
  TestMemoryPool pool;
  std::vector<DualLinkQueue*> taken;
  {
    LinkQueuePool<DualLinkQueue> queues(&pool);
    for (int i = 0; i < 64; ++i) taken.push_back(queues.Take());
    EXPECT_EQ(queues.GetChunkCount(), 1u);
    EXPECT_EQ(pool.BlockCount(), 1u);
    taken.push_back(queues.Take());
    EXPECT_EQ(queues.GetChunkCount(), 2u);
    EXPECT_EQ(queues.GetFreeCount(), 15u);

    DualLinkQueue* q = taken.back();
    q->active = true;
    q->firstVisit.Push(3);
    queues.Return(q);
    DualLinkQueue* again = queues.Take();
    EXPECT_EQ(again, q);
    EXPECT_FALSE(again->active) << "constructed anew";
    EXPECT_TRUE(again->IsEmpty());
  }
  EXPECT_EQ(pool.BlockCount(), 0u) << "the chunks go back with the pool";
}

TEST(TwoQueueLinkListTest, ServesReentriesFirstEachInArrivalOrder) {
  TestMemoryPool pool;
  TwoQueueLinkList queues(2, 2, 2, 2, &pool);
  queues.Append(1, false);
  queues.Append(2, true);
  queues.Append(3, false);
  queues.Append(4, true);
  queues.Append(5, false);
  std::vector<std::uint32_t> served;
  std::uint32_t link = 0;
  while (queues.PeekNext(&link)) {
    served.push_back(link);
    ASSERT_TRUE(queues.TakeNext());
    if (link == 4) queues.Append(6, true);
  }
  EXPECT_EQ(served, (std::vector<std::uint32_t>{2, 4, 6, 1, 3, 5}));
  EXPECT_EQ(link, 0u);
  EXPECT_FALSE(queues.TakeNext()) << "nothing chosen";
}

// A few registered blocks with labels, found through a link expander.
class Network {
 public:
  explicit Network(std::initializer_list<std::uint32_t> ids) {
    registry.SetPool(&blocks);
    expander.SetRegistry(&registry);
    for (std::uint32_t id : ids) {
      RoutingBlock* b = blocks.Take();
      BlockRef ref;
      ref.blockId = id;
      b->InitForUse(&pool, ref);
      b->ResetLabels();
      registry.Insert(id, b);
    }
  }
  RoutingBlock* Block(std::uint32_t id) { return registry.Find(id); }
  static std::uint32_t Link(std::uint32_t block, std::uint32_t element, bool reversed = false) {
    return (block << 8) | element | (reversed ? link_id::kDirectionBit : 0);
  }
  void Label(std::uint32_t link, std::uint32_t cost) {
    RoutingBlock* b = Block(link_id::BlockId(link));
    b->labels[link_id::DirectedIndex(link)] |= search_label::kReached;
    LinkExpander::SetSearchLabel(b, link_id::DirectedIndex(link), cost, 0);
  }

  TestMemoryPool pool{16u * 1024 * 1024};
  RoutingBlockPool blocks{&pool};
  RoutingBlockRegistry registry;
  LinkExpander expander;
};

TEST(MinCostLinkListTest, TakesTheCheapestAndAmongEqualsTheOneNearerTheHead) {
  Network net({5, 6});
  MinCostLinkList list(&net.expander, 4, 4, &net.pool);
  const std::uint32_t a = Network::Link(5, 1), b = Network::Link(6, 2, true), c = Network::Link(5, 3), d = Network::Link(6, 4);
  net.Label(a, 700);
  net.Label(b, 300);
  net.Label(c, 300);
  net.Label(d, 9000);
  for (std::uint32_t l : {a, b, c, d}) list.Append(l);
  std::vector<std::uint32_t> order;
  std::uint32_t link = 0;
  while (list.PopMin(&link)) order.push_back(link);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{b, c, a, d}));
}

TEST(MinCostLinkListTest, UnregisteredBlockEndsThePop) {
  Network net({5});
  MinCostLinkList list(&net.expander, 4, 4, &net.pool);
  net.Label(Network::Link(5, 1), 10);
  list.Append(Network::Link(5, 1));
  list.Append(Network::Link(9, 1));
  std::uint32_t link = 0;
  EXPECT_FALSE(list.PopMin(&link));
}

// Serves everything through SelectNext / TakeNext.
template <class Store>
std::vector<std::uint32_t> Drain(Store& store) {
  std::vector<std::uint32_t> served;
  std::uint32_t link = 0;
  while (store.SelectNext(&link)) {
    served.push_back(link);
    EXPECT_TRUE(store.TakeNext());
  }
  return served;
}

TEST(SearchNodeStoreTest, ServesTheCurrentBlockFirstThenReenteredThenNewBlocks) {
  Network net({1, 2, 3});
  SearchNodeStoreA store(&net.expander, 2, 2, 2, 2, &net.pool);
  auto L = [](std::uint32_t b, std::uint32_t e, bool r = false) { return Network::Link(b, e, r); };
  // Block 1 becomes current with two links.
  store.Push(-1, L(1, 1), false);
  store.Push(-1, L(1, 2, true), false);
  std::uint32_t link = 0;
  ASSERT_TRUE(store.SelectNext(&link));
  EXPECT_EQ(link, L(1, 1));
  ASSERT_TRUE(store.TakeNext());
  EXPECT_EQ(store.GetCurrentBlock(), net.Block(1));
  // Block 2 has no label yet: a new block; block 3 has one: re-entered. A re-entry into the
  // current block goes before its first visits.
  store.Push(-1, L(2, 7), false);
  net.Label(L(3, 9), 50);
  store.Push(-1, L(3, 9), true);
  store.Push(-1, L(3, 8), false);
  store.Push(-1, L(1, 5), true);
  EXPECT_EQ(store.GetWaitingBlockCount(), 2);
  EXPECT_EQ(Drain(store), (std::vector<std::uint32_t>{L(1, 5), L(1, 2, true), L(3, 9), L(3, 8), L(2, 7)}));
  EXPECT_EQ(store.GetWaitingBlockCount(), 0);
  EXPECT_EQ(net.Block(2)->linkQueue, nullptr) << "queue objects go back to the pool";
  EXPECT_EQ(net.Block(3)->linkQueue, nullptr);
}

TEST(SearchNodeStoreTest, SingleQueueStoreServesAWaitingBlocksLinksAsFirstVisits) {
  auto L = [](std::uint32_t b, std::uint32_t e) { return Network::Link(b, e); };
  // A first visit, then a re-entry, into a block that is not current (a block waits in one
  // store at a time: one network each).
  Network dualNet({1, 2}), singleNet({1, 2});
  SearchNodeStoreA dual(&dualNet.expander, 2, 2, 2, 2, &dualNet.pool);
  SearchNodeStoreB single(&singleNet.expander, 2, 2, 2, 2, &singleNet.pool);
  for (SearchOpenList* store : {static_cast<SearchOpenList*>(&dual), static_cast<SearchOpenList*>(&single)}) {
    store->Push(-1, L(2, 1), false);
    store->Push(-1, L(2, 2), true);
  }
  EXPECT_EQ(Drain(dual), (std::vector<std::uint32_t>{L(2, 2), L(2, 1)}));
  EXPECT_EQ(Drain(single), (std::vector<std::uint32_t>{L(2, 1), L(2, 2)}));
}

TEST(SearchNodeStoreTest, ResetAndDestructionTakeTheQueuesBackFromTheBlocks) {
  Network net({1, 2});
  {
    SearchNodeStoreB store(&net.expander, 2, 2, 2, 2, &net.pool);
    store.Push(-1, Network::Link(1, 1), false);
    store.Push(-1, Network::Link(2, 1), false);
    EXPECT_NE(net.Block(2)->linkQueue, nullptr);
    store.Reset();
    EXPECT_EQ(net.Block(1)->linkQueue, nullptr);
    EXPECT_EQ(net.Block(2)->linkQueue, nullptr);
    std::uint32_t link = 1;
    EXPECT_FALSE(store.SelectNext(&link));
    EXPECT_EQ(link, 0u);
    store.Push(-1, Network::Link(2, 3), false);
  }
  EXPECT_EQ(net.Block(2)->linkQueue, nullptr) << "a block outlives the store";
}

}  // namespace

// The memory budget cache: parking, reclaiming, eviction order, ids, and allocations beyond the
// budget while buffers are held.
#include <gtest/gtest.h>

#include "engine/map/MemoryBudgetCache.h"
#include "support/MapTestHost.h"

namespace {

// Tests a cache that hands out pool memory under a byte budget. A buffer is held from Allocate
// until MakeEvictable parks it; then Reclaim can take it back, or a later Allocate evicts it,
// least recently released first, and tells its owner. RecordingOwner keeps the evicted handles in
// order, so tests can see how many went and which. The fixture's pool is far larger than its
// budget, so the budget forces the evictions unless a test brings a smaller pool.
class RecordingOwner : public BudgetOwner {
 public:
  void QueueRelease(const BudgetHandle& evicted) override { evictions.push_back(evicted); }
  std::vector<BudgetHandle> evictions;
};

class MapMemoryBudgetTest : public testing::Test {
 protected:
  MapMemoryBudgetTest() { budget.SetBudget(4000000); }

  TestMemoryPool pool{64u * 1024 * 1024};
  TestLock lock;
  // Declared after the pool and lock it points to, so it is destroyed before them.
  MemoryBudgetCache budget{&pool, &lock};
  RecordingOwner owner;
};

// A and B (1,500,000 each) released in that order; then one allocation.
TEST_F(MapMemoryBudgetTest, EvictsLeastRecentlyReleasedOnlyAsFarAsNeeded) {
  struct Case {
    std::uint32_t size;
    std::size_t evicted;
  };
  // A and B hold 3,000,000 of the 4,000,000. Adding 2,000,000 makes 5,000,000, and evicting A is
  // enough. Adding 1,000,000 lands exactly on the budget, which is allowed. Adding 3,500,000 makes
  // 6,500,000, still 5,000,000 without A, so B goes too.
  const Case cases[] = {{2000000, 1}, {1000000, 0}, {3500000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Each case needs its own cache and owner, as buffers and evictions left by one would change
    // the sums of the next.
    MemoryBudgetCache b(&pool, &lock);
    b.SetBudget(4000000);
    RecordingOwner o;
    const BudgetHandle a = b.Allocate(1500000, &o);
    const BudgetHandle bb = b.Allocate(1500000, &o);
    b.MakeEvictable(a);
    b.MakeEvictable(bb);
    const BudgetHandle fresh = b.Allocate(c.size, &o);
    ASSERT_NE(fresh.data, nullptr);
    ASSERT_EQ(o.evictions.size(), c.evicted);
    if (c.evicted >= 1) {
      EXPECT_EQ(o.evictions[0], a);
      EXPECT_FALSE(b.Reclaim(a));
    }
    EXPECT_EQ(b.Reclaim(bb), c.evicted < 2);
    // Parked buffers count as in use, so reclaiming B does not change the total. In the first case
    // it is 3,000,000 - 1,500,000 + 2,000,000 = 3,500,000.
    EXPECT_EQ(b.GetBytesInUse(), 3000000u - 1500000u * c.evicted + c.size);
  }
}

TEST_F(MapMemoryBudgetTest, ReleasedAgainMovesToTheTail) {
  const BudgetHandle a = budget.Allocate(1500000, &owner);
  const BudgetHandle b = budget.Allocate(1500000, &owner);
  budget.MakeEvictable(a);
  budget.MakeEvictable(b);
  // Reclaiming takes A out of the parked order, and parking it again puts it behind B. The
  // 2,000,000 then need just one eviction, and that is B.
  ASSERT_TRUE(budget.Reclaim(a));
  budget.MakeEvictable(a);  // now B is the least recently released
  budget.Allocate(2000000, &owner);
  ASSERT_EQ(owner.evictions.size(), 1u);
  EXPECT_EQ(owner.evictions[0], b);
  EXPECT_TRUE(budget.Reclaim(a));
}

// Held buffers are never evicted, so the budget limits what stays parked and does not refuse an
// allocation.
TEST_F(MapMemoryBudgetTest, HoldingMoreThanTheBudgetStillAllocates) {
  std::vector<BudgetHandle> held;
  for (int i = 0; i < 5; ++i) {
    held.push_back(budget.Allocate(1000000, &owner));
    ASSERT_NE(held.back().data, nullptr);
  }
  EXPECT_EQ(budget.GetBytesInUse(), 5000000u);
  // Evicting this one leaves 4,000,000, and the 10 new bytes go over the budget again; nothing
  // else is parked, so the allocation is served anyway.
  budget.MakeEvictable(held[0]);
  // Over the budget with one parked buffer: it goes, the new one still comes.
  EXPECT_NE(budget.Allocate(10, &owner).data, nullptr);
  EXPECT_EQ(owner.evictions.size(), 1u);
}

TEST_F(MapMemoryBudgetTest, PoolFailureEvictsParkedBuffersBeforeFailing) {
  // Smaller than the budget, so the pool runs out first: 2,000,000 + 1,500,000 fits in 4,000,000
  // but not in 3,000,000 until A is freed.
  TestMemoryPool small(3000000);
  MemoryBudgetCache b(&small, &lock);
  b.SetBudget(4000000);
  const BudgetHandle a = b.Allocate(1000000, &owner);
  const BudgetHandle held = b.Allocate(1000000, &owner);
  ASSERT_NE(held.data, nullptr);
  b.MakeEvictable(a);
  // Within the budget, but the pool has room only once the parked buffer is gone.
  EXPECT_NE(b.Allocate(1500000, &owner).data, nullptr);
  EXPECT_EQ(owner.evictions.size(), 1u);
  // Nothing is parked any more and the pool has 500,000 left, so this fails with null data and id
  // 0. The total stays at the 2,500,000 still held.
  const BudgetHandle failed = b.Allocate(2000000, &owner);
  EXPECT_EQ(failed.data, nullptr);
  EXPECT_EQ(failed.id, 0u);
  EXPECT_EQ(b.GetBytesInUse(), 2500000u);
}

// Id 0 marks a failed allocation, so the counter steps over it when it wraps from 0xFFFFFFFF.
TEST_F(MapMemoryBudgetTest, IdsWrapToOneAndNeverUseZero) {
  budget.SetNextId(0xFFFFFFFEu);
  EXPECT_EQ(budget.Allocate(1, &owner).id, 0xFFFFFFFEu);
  EXPECT_EQ(budget.Allocate(1, &owner).id, 0xFFFFFFFFu);
  EXPECT_EQ(budget.Allocate(1, &owner).id, 1u);
}

TEST_F(MapMemoryBudgetTest, ClearFreesParkedBuffersWithoutTellingOwners) {
  const BudgetHandle a = budget.Allocate(1000, &owner);
  const BudgetHandle held = budget.Allocate(2000, &owner);
  budget.MakeEvictable(a);
  // Only the parked buffer is freed, and its handle can no longer be reclaimed. The held one stays
  // counted, with 2000 bytes and one pool block.
  budget.Clear();
  EXPECT_TRUE(owner.evictions.empty());
  EXPECT_FALSE(budget.Reclaim(a));
  EXPECT_EQ(budget.GetBytesInUse(), 2000u);
  EXPECT_EQ(pool.BlockCount(), 1u);
  // Writes the last of the 2000 bytes, which is valid only because Clear left the held buffer
  // alone.
  held.data[1999] = 1;  // still usable
}

}  // namespace

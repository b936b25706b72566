/*
 * Exercises an id-to-pointer map, the registry built around it, an id list, a language code holder
 * and the engine's parameter check. The pointers stored are invented numbers, so the tests compare
 * them and never look behind them. The map hands out its entries through one cursor, started and
 * then advanced; the registry's indexed access is checked against the same kind of content, and
 * its list of active ids is filled separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/ComponentRegistry.h"
#include "engine/IdList.h"
#include "engine/LanguageInfo.h"
#include "engine/LockedIdMap.h"
#include "engine/NavEngineParams.h"
#include "support/TestHost.h"

namespace {

// Turns a number into a distinguishable address, for example 3 into 0x30. No object lives there,
// so the result may be stored and compared but not dereferenced.
MapQueryProvider* Fake(std::uintptr_t n) { return reinterpret_cast<MapQueryProvider*>(n * 16); }

TEST(LockedIdMapTest, SetLookupRemoveUnderItsLock) {
  TestLock lock;
  LockedIdMap map(10);
  map.SetLock(&lock);
  EXPECT_EQ(map.GetLock(), &lock);
  // An empty map has nothing to iterate, so starting returns false and a caller must not go on to
  // GetNext.
  EXPECT_FALSE(map.StartIteration());
  map.SetAt(3, Fake(3));
  map.SetAt(20, Fake(20));
  map.SetAt(3, Fake(33));   // overwrite
  EXPECT_EQ(map.GetCount(), 2);
  MapQueryProvider* value = nullptr;
  ASSERT_TRUE(map.Lookup(3, value));
  EXPECT_EQ(value, Fake(33));
  EXPECT_FALSE(map.Lookup(4, value));
  EXPECT_TRUE(map.Remove(3));
  EXPECT_FALSE(map.Remove(3));
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_TRUE(map.Remove(20));
  EXPECT_EQ(map.GetCount(), 0);
  // Without this check the balance test below would also hold for a map that never touched its
  // lock, as 0 equals 0.
  EXPECT_GT(lock.locks.load(), 0);
  EXPECT_EQ(lock.locks.load(), lock.unlocks.load());
}

TEST(LockedIdMapTest, IterationVisitsEveryEntryOnceInBucketOrder) {
  LockedIdMap map;
  std::map<std::uint32_t, MapQueryProvider*> expected;
  for (std::uint32_t key : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 100u, 272u, 0xFFFFFFFFu}) {
    map.SetAt(key, Fake(key));
    expected[key] = Fake(key);
  }
  ASSERT_TRUE(map.StartIteration());
  std::map<std::uint32_t, MapQueryProvider*> seen;
  std::uint32_t lastBucket = 0;
  bool more = true;
  while (more) {
    std::uint32_t key = 0;
    MapQueryProvider* value = nullptr;
    // GetNext delivers an entry and returns whether another follows. The last entry therefore
    // arrives together with false, and the body must still process it; testing the result before
    // using the key would lose that entry.
    more = map.GetNext(key, value);
    // Equal buckets are allowed, since several keys may share one; only a step backwards fails.
    EXPECT_GE(LockedIdMap::BucketOf(key), lastBucket);
    lastBucket = LockedIdMap::BucketOf(key);
    EXPECT_TRUE(seen.emplace(key, value).second) << "key " << key << " twice";
  }
  EXPECT_EQ(seen, expected);
  std::uint32_t key = 0;
  MapQueryProvider* value = nullptr;
  EXPECT_FALSE(map.GetNext(key, value));  // at the end
}

TEST(ComponentRegistryTest, GetAtWalksTheIteration) {
  TestLockFactory factory;
  ComponentRegistry registry(&factory);
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(registry.GetAt(0), nullptr);  // empty
  // The ids go in unsorted, and the loop below asks only for eight different non-null pointers.
  // Which index yields which id is left open.
  const std::uint32_t ids[] = {2, 4, 3, 1, 7, 5, 6, 8};
  for (std::uint32_t id : ids) registry.SetAt(id, Fake(id));
  EXPECT_EQ(registry.GetCount(), 8);
  std::set<MapQueryProvider*> seen;
  for (int i = 0; i < 8; ++i) {
    MapQueryProvider* p = registry.GetAt(i);
    ASSERT_NE(p, nullptr);
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(registry.GetAt(8), nullptr);  // equal to the count
  EXPECT_EQ(registry.GetAt(-1), nullptr);
  EXPECT_EQ(registry.Find(7), Fake(7));
  EXPECT_EQ(registry.Find(9), nullptr);

  registry.activeIds.Add(6);
  registry.activeIds.Add(8);
  EXPECT_EQ(registry.activeIds.Find(8), 1);
  // RemoveAt takes a position, not an id: position 0 holds 6, the first id added.
  registry.activeIds.RemoveAt(0);
  EXPECT_EQ(registry.activeIds.Find(6), -1);
}

TEST(IdListTest, GrowFindRemove) {
  IdList list;
  EXPECT_EQ(list.Add(7), 0);
  EXPECT_EQ(list.Add(9), 1);
  EXPECT_EQ(list.Add(7), 2);
  EXPECT_EQ(list.Find(7), 0);
  // The second argument is the index where the search starts, so the 7 at index 0 is skipped and
  // the duplicate at 2 is found.
  EXPECT_EQ(list.Find(7, 1), 2);
  EXPECT_EQ(list.Find(5), -1);
  list.RemoveAt(0);
  // An index past the end changes nothing: three entries less the one removed above leave two.
  list.RemoveAt(10);
  EXPECT_EQ(list.GetSize(), 2);
  IdList copy;
  copy.Assign(list);
  EXPECT_EQ(copy, list);
  // Emptying the copy must leave the source at two entries, which shows that Assign does not share
  // storage.
  copy.SetSize(0, -1);
  EXPECT_EQ(copy.GetSize(), 0);
  EXPECT_EQ(list.GetSize(), 2);
}

TEST(LanguageInfoTest, KeepsAtMostSevenCharacters) {
  LanguageInfo info;
  EXPECT_STREQ(info.GetCode(), "");
  EXPECT_EQ(info.major, 1);
  EXPECT_EQ(info.minor, 4);
  EXPECT_EQ(info.build, 0);
  info.SetCode("deutschland");
  EXPECT_STREQ(info.GetCode(), "deutsch");
  EXPECT_EQ(info.GetCode()[7], '\0');
  // A shorter code must end at its own terminator, with nothing of the longer "deutsch" showing
  // behind it.
  info.SetCode("gb");
  EXPECT_STREQ(info.GetCode(), "gb");
  info.SetCode(nullptr);
  EXPECT_STREQ(info.GetCode(), "");
}

TEST(NavEngineParamsTest, ValidateNeedsEveryRequiredService) {
  // Returning void* lets one helper serve every pointer type through static_cast.
  auto fake = [](std::uintptr_t n) { return reinterpret_cast<void*>(n * 16); };
  NavEngineParams full;
  full.storage = static_cast<StorageProvider*>(fake(1));
  full.engineLock = static_cast<Lockable*>(fake(2));
  full.guidanceLock = static_cast<Lockable*>(fake(3));
  full.memoryPool = static_cast<MemoryPoolAdapter*>(fake(4));
  full.lockFactory = static_cast<LockFactory*>(fake(5));
  full.workerFactory = static_cast<WorkerFactory*>(fake(6));
  full.ticks = static_cast<TickSource*>(fake(7));
  EXPECT_TRUE(full.Validate());
  EXPECT_FALSE(NavEngineParams().Validate());

  struct Clear {
    const char* name;
    void (*clear)(NavEngineParams&);
  } clears[] = {
      {"storage", [](NavEngineParams& p) { p.storage = nullptr; }},
      {"engineLock", [](NavEngineParams& p) { p.engineLock = nullptr; }},
      {"guidanceLock", [](NavEngineParams& p) { p.guidanceLock = nullptr; }},
      {"memoryPool", [](NavEngineParams& p) { p.memoryPool = nullptr; }},
      {"lockFactory", [](NavEngineParams& p) { p.lockFactory = nullptr; }},
      {"workerFactory", [](NavEngineParams& p) { p.workerFactory = nullptr; }},
      {"ticks", [](NavEngineParams& p) { p.ticks = nullptr; }},
  };
  for (const Clear& c : clears) {
    SCOPED_TRACE(c.name);
    // Each pass starts again from the complete set, so exactly one service is null. Reusing one
    // object would pile up nulls, and later passes would succeed because of earlier ones.
    NavEngineParams p = full;
    c.clear(p);
    EXPECT_FALSE(p.Validate());
  }
}

}  // namespace

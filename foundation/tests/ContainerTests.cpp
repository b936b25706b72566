/*
 * Pins down the exact behaviour of the growable arrays, hash maps, linked lists, the locked list
 * and the memory pool. Beyond contents and order, the tests fix capacities, bucket numbers and the
 * moments when storage is allocated or released, so a change to a growth or hash rule shows up
 * here even if the stored data stay right. Maps and lists share a cursor pattern: BeginIteration
 * tells whether there is a first entry, and each GetNext delivers one and tells whether another
 * follows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GrowableArray.h"
#include "foundation/HashMap.h"
#include "foundation/LinkedList.h"
#include "foundation/LockedPtrList.h"
#include "foundation/MemoryPool.h"

namespace {

std::vector<std::int32_t> Values(const IntArray& a) {
  return std::vector<std::int32_t>(a.GetData(), a.GetData() + a.GetSize());
}

// The automatic step is an eighth of the size, but at least 4 and at most 1024: 100 gives 12 and
// capacity 112, 10 gives 1, raised to 4 and so 14, and 9000 gives 1125, cut to 1024 and so 10024.
TEST(ArrayGrowth, StepRuleTable) {
  struct Case {
    int size;     // elements in use (capacity equal) before growing by one
    int growBy;   // 0 = automatic
    int expectedCapacity;
  };
  const Case cases[] = {
      {100, 0, 112},  {9000, 0, 10024}, {10, 0, 14},   {20000, 0, 21024},
      {7, 0, 11},     {10, 10, 20},     {1, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " elements, step " << c.growBy);
    PtrArray array;
    array.SetSize(c.size, c.growBy);
    ASSERT_EQ(array.GetCapacity(), c.size);
    // Called without a step, SetSize keeps the stored one: the row with step 10 ends at 20, where
    // the automatic rule would give 14.
    array.SetSize(c.size + 1);
    EXPECT_EQ(array.GetCapacity(), c.expectedCapacity);
    EXPECT_EQ(array.GetSize(), c.size + 1);
  }
}

TEST(ArrayGrowth, SizesAndStorage) {
  IntArray array;
  array.SetAtGrow(0, 5);  // an empty array allocates exactly one element
  EXPECT_EQ(array.GetCapacity(), 1);
  // The one-element storage is full, so the minimum step of 4 applies and the capacity becomes 5.
  array.SetAtGrow(1, 6);
  EXPECT_EQ(array.GetCapacity(), 5);
  EXPECT_EQ(Values(array), (std::vector<std::int32_t>{5, 6}));

  IntArray stepped;
  stepped.SetSize(10, 10);
  stepped.SetSize(35);  // a jump beyond capacity + step takes the requested size
  EXPECT_EQ(stepped.GetCapacity(), 35);

  array.SetSize(4);  // growth fills with zeros
  EXPECT_EQ(Values(array), (std::vector<std::int32_t>{5, 6, 0, 0}));
  array.SetSize(1);  // shrinking keeps the storage
  EXPECT_EQ(array.GetCapacity(), 5);
  array.SetSize(0);  // size 0 frees it
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
  // With its storage freed, the array starts afresh and allocates just what is asked for, without
  // a step.
  array.SetSize(3);
  EXPECT_EQ(array.GetCapacity(), 3);

  PtrArray pointers;
  int x = 0;
  EXPECT_EQ(pointers.Add(&x), 0);
  EXPECT_EQ(pointers.Add(nullptr), 1);
  pointers.SetSize(4);
  EXPECT_EQ(pointers.GetAt(3), nullptr);
  // ElementAt gives the address of the slot, not the pointer stored in it.
  EXPECT_EQ(*pointers.ElementAt(0), &x);

  IntArray reallocated;
  reallocated.SetSize(3);
  reallocated.Reallocate(-1, 7, 10);  // -1 keeps the size; the step is stored
  EXPECT_EQ(reallocated.GetSize(), 3);
  EXPECT_EQ(reallocated.GetCapacity(), 10);
  EXPECT_EQ(reallocated.GetGrowBy(), 7);
}

TEST(ArrayOperations, AppendAssignInsertRemoveFindSortUnique) {
  IntArray a;
  for (int v : {5, 3, 5, 1, 3}) a.Add(v);
  IntArray b;
  for (int v : {9, 1}) b.Add(v);
  a.Append(b);
  EXPECT_EQ(Values(a), (std::vector<std::int32_t>{5, 3, 5, 1, 3, 9, 1}));
  a.SortUnique();
  EXPECT_EQ(Values(a), (std::vector<std::int32_t>{1, 3, 5, 9}));

  IntArray copy;
  copy.Assign(a);
  EXPECT_EQ(Values(copy), Values(a));
  // The insertion gives 1, 2, 3, 5, 9, and removing index 0 then takes the 1 away.
  copy.InsertAt(1, 2);
  copy.RemoveAt(0);
  EXPECT_EQ(Values(copy), (std::vector<std::int32_t>{2, 3, 5, 9}));

  IdList ids;  // link ids use the top bits: they must survive as unsigned values
  ids.Add(0xE7FFFFFFu);
  EXPECT_EQ(ids.Find(0xE7FFFFFFu), 0);
  EXPECT_GT(ids[0], 0x80000000u);

  WordArray words;
  for (std::uint16_t w : {7, 8, 7}) words.Add(w);
  // The second argument is the index where the search starts, so the 7 at index 0 is passed over.
  EXPECT_EQ(words.Find(7, 1), 2);
  EXPECT_EQ(words.Find(8, 2), -1);
  EXPECT_EQ(words.Find(7, 3), -1);  // start not below the size

  ByteArray bytes;
  EXPECT_EQ(bytes.Add(0xAB), 0);
  bytes.SetContext(42);
  // The copy takes over the context number along with the elements.
  ByteArray other(bytes);
  EXPECT_EQ(other.GetContext(), 42u);
  EXPECT_EQ(other.GetAt(0), 0xAB);
}

// An element of the array itself handed to the array: growing frees the storage it lies in, and an
// insertion moves it.
TEST(ArrayOperations, ElementsOfTheArrayItself) {
  struct Case {
    const char* what;
    void (*operation)(IntArray&);
    std::vector<std::int32_t> expected;
  };
  // In the row with room, shrinking from 4 back to 3 leaves one slot free, so the elements shift
  // within the same storage. After the shift slot 1 holds 10, so the value 20 has to be read
  // before. Appending an array to itself must likewise fix the number of elements before it grows.
  const Case cases[] = {
      {"Add of the first element, full", [](IntArray& a) { a.Add(a[0]); }, {10, 20, 30, 10}},
      {"Add of the last element, full", [](IntArray& a) { a.Add(a[2]); }, {10, 20, 30, 30}},
      {"SetAtGrow past the end", [](IntArray& a) { a.SetAtGrow(4, a[1]); }, {10, 20, 30, 0, 20}},
      {"InsertAt before the element, full", [](IntArray& a) { a.InsertAt(0, a[1]); }, {20, 10, 20, 30}},
      {"InsertAt before the element, room", [](IntArray& a) { a.SetSize(4); a.SetSize(3); a.InsertAt(0, a[1]); },
       {20, 10, 20, 30}},
      {"InsertAt past the end", [](IntArray& a) { a.InsertAt(3, a[0]); }, {10, 20, 30, 10}},
      {"Append of itself", [](IntArray& a) { a.Append(a); }, {10, 20, 30, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntArray array;
    array.SetSize(3);  // capacity 3: the next element needs new storage
    array[0] = 10;
    array[1] = 20;
    array[2] = 30;
    c.operation(array);
    EXPECT_EQ(Values(array), c.expected);
  }
}

// An integer key goes to bucket (key >> 4) % 17 by default. 0x100 gives 16, and 0x210 gives 33 %
// 17 = 16 as well, so both share a chain and must be told apart by key.
TEST(HashMapRules, BucketsOfIntegerKeys) {
  IntMap map;
  EXPECT_FALSE(map.HasTable());  // no table before the first insertion
  map[0x100] = 1;
  map[0x210] = 2;
  std::uint32_t bucket = 0;
  ASSERT_NE(map.GetAssocAt(0x100, &bucket), nullptr);
  EXPECT_EQ(bucket, 16u);
  ASSERT_NE(map.GetAssocAt(0x210, &bucket), nullptr);
  EXPECT_EQ(bucket, 16u);
  EXPECT_EQ(map[0x100], 1);
  EXPECT_EQ(map[0x210], 2);
  EXPECT_EQ(map.GetAssocAt(0x999, &bucket), nullptr);
  // The bucket is reported even when the key is not found.
  EXPECT_EQ(bucket, (0x999u >> 4) % 17);
  EXPECT_EQ(map.GetCount(), 2);
  // Reading through the index operator changes the map if the key is missing; Lookup and
  // GetAssocAt are the ways to ask without inserting.
  EXPECT_EQ(map[77], 0);  // a missing key is inserted with value 0
  EXPECT_EQ(map.GetCount(), 3);
}

TEST(HashMapRules, ChosenBucketCountsAndNegativeKeys) {
  IntMap map;
  // False puts off the allocation: the bucket count is only remembered, and the first insertion
  // makes the table with it.
  map.InitHashTable(601, false);
  EXPECT_FALSE(map.HasTable());
  map[-1] = 5;  // keys hash as unsigned numbers
  std::uint32_t bucket = 0;
  ASSERT_NE(map.GetAssocAt(-1, &bucket), nullptr);
  EXPECT_EQ(bucket, (0xFFFFFFFFu >> 4) % 601);
  EXPECT_EQ(map.GetHashTableSize(), 601u);
}

TEST(HashMapRules, RemovingTheLastKeyEmptiesTheMap) {
  IntMap map;
  // The shift cancels the >> 4 of the hash, so key k << 4 lands in bucket k % 17. Keys 17 to 24
  // join keys 0 to 7, which means removal is also tested in chains of two.
  for (int k = 0; k < 25; ++k) map[k << 4] = k;  // three node blocks
  for (int k = 0; k < 24; ++k) EXPECT_TRUE(map.RemoveKey(k << 4));
  EXPECT_TRUE(map.HasTable());
  // A failed removal changes nothing; only taking out the last key that is left releases the
  // table.
  EXPECT_FALSE(map.RemoveKey(12345));
  EXPECT_TRUE(map.RemoveKey(24 << 4));
  EXPECT_FALSE(map.HasTable());
  EXPECT_EQ(map.GetCount(), 0);
  map[3] = 4;  // a new insertion allocates again
  EXPECT_TRUE(map.HasTable());
  EXPECT_EQ(map[3], 4);
}

TEST(HashMapRules, MapThatKeepsItsTableWhenEmptied) {
  IntMap map;
  map.KeepTableWhenEmpty(true);
  // True allocates the table at once, unlike the deferred form in the earlier test.
  map.InitHashTable(601, true);
  for (int k = 0; k < 25; ++k) map[k << 4] = k;
  for (int k = 0; k < 25; ++k) EXPECT_TRUE(map.RemoveKey(k << 4));
  EXPECT_TRUE(map.HasTable());
  EXPECT_EQ(map.GetHashTableSize(), 601u);
  EXPECT_EQ(map.GetCount(), 0);
  // Iteration depends on the entries, not on the table: an empty map has no start position though
  // its buckets are still there.
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  int value = 0;
  EXPECT_FALSE(map.Lookup(3 << 4, value));
  for (int k = 0; k < 25; ++k) map[k << 4] = k + 100;  // the kept nodes and buckets are used again
  EXPECT_EQ(map.GetCount(), 25);
  EXPECT_EQ(map[7 << 4], 107);
  // RemoveAll frees the table even in a map set to keep it; the setting covers only removal key by
  // key.
  map.RemoveAll();
  EXPECT_FALSE(map.HasTable());
}

TEST(HashMapRules, IterationOrder) {
  IntMap map;
  map[0x100] = 1;  // bucket 16
  map[0x210] = 2;  // bucket 16
  map[0x320] = 3;  // (0x32) mod 17 = 16
  map[0x10] = 4;   // bucket 1
  std::vector<std::int32_t> keys;
  MapPosition position = map.GetStartPosition();
  // The start position is a marker and not an entry. The first GetNextAssoc turns it into the
  // first real entry, and the position becomes null when the last one has been delivered.
  ASSERT_EQ(position, kMapStart);
  while (position != nullptr) {
    std::int32_t key = 0;
    std::int32_t value = 0;
    map.GetNextAssoc(position, key, value);
    keys.push_back(key);
    EXPECT_EQ(value, map[key]);
  }
  // Buckets in index order; in one bucket the latest insertion first.
  EXPECT_EQ(keys, (std::vector<std::int32_t>{0x10, 0x320, 0x210, 0x100}));
}

TEST(HashMapRules, TextKeys) {
  EXPECT_EQ(StringMap::HashKey("DestReached"), 22706236u);
  EXPECT_EQ(StringMap::HashKey("DestReached") % 17, 16u);
  EXPECT_EQ(StringMap::HashKey("MoreLaneBitmap"), 2171134768u);
  EXPECT_EQ(StringMap::HashKey("MoreLaneBitmap") % 17, 15u);
  // Characters enter the hash as signed values: 0xE4 is 228 unsigned but -28 signed, and a
  // one-character text hashes to that number. On a platform where plain char is unsigned the hash
  // must still come out so.
  EXPECT_NE(StringMap::HashKey("\xE4"), 0xE4u);  // bytes above 0x7F count negative
  EXPECT_EQ(StringMap::HashKey("\xE4"), static_cast<std::uint32_t>(-28));

  StringMap map;
  int a = 1;
  int b = 2;
  int c = 3;
  map["DestReached"] = &a;
  // A new key gets its slot first and its value through the reference, which is used here before
  // anything else is inserted.
  void*& slot = map["MoreLaneBitmap"];
  slot = &b;
  const std::string key = "DestReached";  // keys compare by text, not by pointer
  EXPECT_EQ(&map[key.c_str()], &map["DestReached"]);
  EXPECT_EQ(map.GetCount(), 2);
  map["Third"] = &c;

  int entries = 0;
  bool more = map.BeginIteration();
  ASSERT_TRUE(more);
  const char* k = nullptr;
  void* v = nullptr;
  while (more) {
    // False together with the last entry means that no further one follows, so the entry is
    // counted before the loop condition is looked at.
    more = map.GetNext(k, v);
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  EXPECT_FALSE(map.GetNext(k, v));
}

// The keys are addresses, compared as such; removing one leaves the entries of its neighbours
// alone, and a second removal reports that nothing was there.
TEST(HashMapRules, PointerKeys) {
  PtrMap map;
  int objects[3];
  for (int& o : objects) map[&o] = &o;
  EXPECT_EQ(map[&objects[1]], &objects[1]);
  EXPECT_TRUE(map.RemoveKey(&objects[1]));
  EXPECT_FALSE(map.RemoveKey(&objects[1]));
  void* value = nullptr;
  EXPECT_TRUE(map.Lookup(&objects[2], value));
  EXPECT_EQ(value, &objects[2]);
}

TEST(ListRules, OrderFindRemoveAndCursor) {
  PtrList list;
  int v[4];
  list.AddTail(&v[1]);
  list.AddTail(&v[2]);
  list.AddHead(&v[0]);
  PtrList::Node* third = list.AddTail(&v[3]);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Find(&v[3]), third);
  EXPECT_EQ(list.Find(&v[0], list.GetHeadPosition()), nullptr);  // searches after the given node

  std::vector<void*> seen;
  void* value = nullptr;
  bool more = list.BeginIteration();
  while (more) {
    more = list.GetNext(value);
    seen.push_back(value);
    // RemoveCurrent takes out the node delivered last. The cursor has already moved on, so the
    // walk goes on with v[2] and misses nothing.
    if (value == &v[1]) list.RemoveCurrent();
  }
  EXPECT_EQ(seen, (std::vector<void*>{&v[0], &v[1], &v[2], &v[3]}));
  void* untouched = &v[0];
  EXPECT_FALSE(list.GetNext(untouched));  // an exhausted cursor leaves the output alone
  EXPECT_EQ(untouched, &v[0]);

  // After the removal of v[1] the list is v[0], v[2], v[3]; taking both ends leaves v[2] alone.
  EXPECT_EQ(list.RemoveTail(), &v[3]);
  EXPECT_EQ(list.RemoveHead(), &v[0]);
  EXPECT_EQ(list.GetCount(), 1);
  PtrList copy(list);
  // Assigning normally empties the target first, which would lose the elements if a list assigned
  // to itself were not left as it is.
  copy.Assign(copy);
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(copy.GetHead(), &v[2]);

  // Two blocks of ten nodes; removing the last node releases them all.
  PtrList many(0, 10);
  // One more than a block holds, so a second block is needed. The blocks must stay until the
  // eleventh removal, because released memory would still be in use by the other nodes.
  int values[11];
  for (int& x : values) many.AddTail(&x);
  for (int& x : values) {
    EXPECT_TRUE(many.HasNodeBlocks());
    many.RemoveAt(many.Find(&x));
  }
  EXPECT_EQ(many.GetCount(), 0);
  EXPECT_FALSE(many.HasNodeBlocks());
}

TEST(ListRules, PairsAndCopies) {
  IntPairList pairs(7);
  for (int i = 0; i < 12; ++i) pairs.AddTail({i, i * i});
  IntPairList copy;
  // This element must vanish, and the context of the new list must be replaced by 7.
  copy.AddTail({-1, -1});
  copy = pairs;  // empties the target, then appends every pair in order
  EXPECT_EQ(copy.GetCount(), 12);
  EXPECT_EQ(copy.GetContext(), 7u);
  IntPairList::Node* position = copy.GetHeadPosition();
  for (int i = 0; i < 12; ++i) {
    // GetNextAt returns the pair at the position and moves the position on; after the last pair it
    // is null.
    const IntPair pair = copy.GetNextAt(position);
    EXPECT_EQ(pair.first, i);
    EXPECT_EQ(pair.second, i * i);
  }
  EXPECT_EQ(position, nullptr);
  while (!copy.IsEmpty()) copy.RemoveHead();
  EXPECT_EQ(copy.GetHeadPosition(), nullptr);
}

TEST(LockedList, FirstInFirstOutAcrossThreads) {
  LockedPtrList list;
  constexpr int kPerThread = 500;
  std::vector<std::thread> producers;
  // One static array holds the tokens of both threads, row 0 before row 1, so the address of a
  // token tells which thread added it and at which turn. Being static, it needs no capture in the
  // lambda.
  static int tokens[2][kPerThread];
  for (int t = 0; t < 2; ++t) {
    // The thread number is captured by value, since the loop changes it while the threads run.
    producers.emplace_back([&list, t] {
      for (int i = 0; i < kPerThread; ++i) list.AddTail(&tokens[t][i]);
    });
  }
  // Both threads have finished before the list is counted and emptied, so nothing is added in
  // between.
  for (std::thread& thread : producers) thread.join();
  EXPECT_EQ(list.GetCount(), 2 * kPerThread);
  // Each producer's values come out in the order it added them.
  int next[2] = {0, 0};
  // An empty list gives null, which ends the loop; this works because no null was added. How the
  // two threads interleave is left open, so the order is checked for each thread on its own.
  while (void* value = list.RemoveHead()) {
    const int t = value >= &tokens[1][0] ? 1 : 0;
    EXPECT_EQ(value, &tokens[t][next[t]]);
    ++next[t];
  }
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.RemoveHead(), nullptr);
}

TEST(LockedList, CursorRemovalUnderTheLock) {
  LockedPtrList list;
  int v[3];
  for (int& x : v) list.AddTail(&x);
  void* value = nullptr;
  bool more = list.BeginIteration();
  while (more) {
    more = list.GetNext(value);
    // Removing through the cursor works as in the plain list: v[2] is still delivered after v[1]
    // has gone.
    if (value == &v[1]) list.RemoveCurrent();
  }
  EXPECT_EQ(list.GetCount(), 2);
  LockedPtrList::Node* position = list.GetHeadPosition();
  EXPECT_EQ(list.GetNextAt(position), &v[0]);
  EXPECT_EQ(list.GetNextAt(position), &v[2]);
}

TEST(MemoryPoolRules, AllocatesFromBlocksAndGrowsByWholeSteps) {
  // Blocks of 5000 bytes, added ten at a time. A request for 6000 fits in none, but that is found
  // only after the pool has grown from 10 to 20 blocks.
  MemoryPool pool(10, 5000);
  EXPECT_EQ(pool.Alloc(6000), nullptr);  // never fits; the pool has grown by one step all the same
  EXPECT_EQ(pool.GetSteps(), 2);
  EXPECT_EQ(pool.GetBlockCount(), 20);

  // Two blocks of 100 bytes per step. 60 + 40 fill the first exactly and 50 + 50 the second, so
  // the last 10 bytes force a second step.
  MemoryPool small(2, 100);
  auto* a = static_cast<unsigned char*>(small.Alloc(60));
  auto* b = static_cast<unsigned char*>(small.Alloc(40));
  ASSERT_NE(a, nullptr);
  // Pieces follow each other without padding or headers, so sizes add up exactly.
  EXPECT_EQ(b, a + 60);  // the rest of the first block
  EXPECT_EQ(a[0], 0);    // zero-filled
  void* c = small.Alloc(50);  // second block
  void* d = small.Alloc(50);
  void* e = small.Alloc(10);  // both blocks full: a new step
  EXPECT_NE(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_NE(e, nullptr);
  EXPECT_EQ(small.GetSteps(), 2);
  // Drops the blocks of every step at once; the pointers handed out before must not be used after
  // it.
  small.Release();
  EXPECT_EQ(small.GetBlockCount(), 0);
  EXPECT_NE(small.Alloc(1), nullptr);  // usable again after a release
}

}  // namespace

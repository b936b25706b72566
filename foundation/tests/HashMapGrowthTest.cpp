#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HashMap.h"

namespace {

// Text keys hashed as the maps hash them, counting the key comparisons: the work of the look-ups.
struct CountingTextTraits {
  static inline std::int64_t comparisons = 0;
  static std::uint32_t Hash(const char* key) { return TextKeyTraits::Hash(key); }
  static bool Equal(const char* a, const char* b) {
    ++comparisons;
    return TextKeyTraits::Equal(a, b);
  }
};
using CountingMap = HashMap<const char*, void*, CountingTextTraits>;

// The same with the order that lets a map index its keys, whose comparisons count as well.
struct OrderedCountingTextTraits : CountingTextTraits {
  static bool Less(const char* a, const char* b) {
    ++comparisons;
    return TextKeyTraits::Less(a, b);
  }
};
using OrderedCountingMap = HashMap<const char*, void*, OrderedCountingTextTraits>;

struct CountingIntTraits {
  static inline std::int64_t comparisons = 0;
  static std::uint32_t Hash(std::int32_t key) { return IntKeyTraits::Hash(key); }
  static bool Equal(std::int32_t a, std::int32_t b) {
    ++comparisons;
    return a == b;
  }
};
struct OrderedCountingIntTraits : CountingIntTraits {
  static bool Less(std::int32_t a, std::int32_t b) {
    ++comparisons;
    return a < b;
  }
};

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("a" + std::to_string(i));
  return names;
}

// The comparisons that inserting the names (each once, as a reader's table does: look-up, then
// insertion) and looking each up again take.
template <class Map>
std::int64_t InsertionWork(Map& map, const std::vector<std::string>& names) {
  CountingTextTraits::comparisons = 0;
  for (const std::string& name : names) {
    void* value = nullptr;
    if (!map.Lookup(name.c_str(), value)) map[name.c_str()] = const_cast<std::string*>(&name);
  }
  for (const std::string& name : names) {
    void* value = nullptr;
    EXPECT_TRUE(map.Lookup(name.c_str(), value));
    EXPECT_EQ(value, &name);
  }
  return CountingTextTraits::comparisons;
}

template <class Map>
std::vector<std::string> WalkOrder(const Map& map) {
  std::vector<std::string> keys;
  MapPosition at = map.GetStartPosition();
  while (at != nullptr) {
    const char* key = nullptr;
    void* value = nullptr;
    map.GetNextAssoc(at, key, value);
    keys.emplace_back(key);
  }
  return keys;
}

TEST(HashMapGrowth, ManyKeysCostWorkInProportionToTheirNumber) {
  // 40000 distinct names: a table of 17 buckets compares each new name with a chain of up to
  // 2350 names (some 47 million comparisons in all); a growing one stays near a few per name.
  const std::vector<std::string> names = Names(40000);
  CountingMap growing;
  growing.GrowWithContents(true);
  const std::int64_t work = InsertionWork(growing, names);
  EXPECT_LT(work, 8 * static_cast<std::int64_t>(names.size()));
  EXPECT_EQ(growing.GetCount(), 40000);
  EXPECT_GT(growing.GetHashTableSize(), 40000u / CountingMap::kGrowthLoad);

  const std::vector<std::string> few = Names(4000);
  CountingMap fixed;
  EXPECT_GT(InsertionWork(fixed, few), 100 * 4000);
  EXPECT_EQ(fixed.GetHashTableSize(), 17u);
}

TEST(HashMapGrowth, FewKeysKeepTheFixedTablesOrderAndAnEmptiedMapStartsAgain) {
  // Up to twice its buckets a growing map is a fixed one: same buckets, same walk.
  const std::vector<std::string> names = Names(2 * 17);
  CountingMap growing, fixed;
  growing.GrowWithContents(true);
  InsertionWork(growing, names);
  InsertionWork(fixed, names);
  EXPECT_EQ(growing.GetHashTableSize(), 17u);
  EXPECT_EQ(WalkOrder(growing), WalkOrder(fixed));

  // One more grows it; every key stays, each once, and removals still find theirs.
  const std::string extra = "extra";
  growing[extra.c_str()] = nullptr;
  EXPECT_EQ(growing.GetHashTableSize(), 17u * 4 + 1);
  std::vector<std::string> walked = WalkOrder(growing);
  EXPECT_EQ(walked.size(), names.size() + 1);
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(std::adjacent_find(walked.begin(), walked.end()), walked.end());
  for (const std::string& name : names) EXPECT_TRUE(growing.RemoveKey(name.c_str())) << name;
  EXPECT_EQ(growing.GetCount(), 1);
  EXPECT_TRUE(growing.RemoveKey(extra.c_str()));

  // Emptied, it starts again from 17 buckets and the fixed table's walk.
  EXPECT_EQ(growing.GetHashTableSize(), 17u);
  InsertionWork(growing, names);
  EXPECT_EQ(WalkOrder(growing), WalkOrder(fixed));
  growing.RemoveAll();
  EXPECT_EQ(growing.GetHashTableSize(), 17u);
}

// Names made of the blocks "ac" and "bB", which hash alike: every such name of one length has
// the same hash, so growing the table never parts them.
std::vector<std::string> OneHashNames(int blocks) {
  std::vector<std::string> names;
  for (int bits = 0; bits < (1 << blocks); ++bits) {
    std::string name;
    for (int b = 0; b < blocks; ++b) name += (bits >> b & 1) != 0 ? "bB" : "ac";
    names.push_back(name);
  }
  return names;
}

TEST(HashMapGrowth, KeysOfOneHashAreFoundThroughTheIndexAndKeepTheWalk) {
  // 4096 names of one hash: the chain makes insertion and look-up cost some 12 million
  // comparisons; through the index a few dozen per name.
  const std::vector<std::string> names = OneHashNames(12);
  OrderedCountingMap indexed;
  CountingMap chained;
  indexed.GrowWithContents(true);
  chained.GrowWithContents(true);
  EXPECT_LT(InsertionWork(indexed, names), 64 * static_cast<std::int64_t>(names.size()));
  EXPECT_GT(InsertionWork(chained, names), 1000 * static_cast<std::int64_t>(names.size()));
  EXPECT_TRUE(indexed.IsIndexed());
  EXPECT_EQ(indexed.GetLongestChain(), 4096);
  // Buckets and walk are those of the map without index.
  EXPECT_EQ(indexed.GetHashTableSize(), chained.GetHashTableSize());
  EXPECT_EQ(WalkOrder(indexed), WalkOrder(chained));

  // A name stored again (as a second attribute of a name replaces the first) is removed and
  // inserted, in either map at the same place.
  auto restore = [&names](auto& map) {
    for (std::size_t i = 0; i < names.size(); i += 3) {
      EXPECT_TRUE(map.RemoveKey(names[i].c_str()));
      map[names[i].c_str()] = nullptr;
    }
  };
  restore(indexed);
  restore(chained);
  EXPECT_EQ(WalkOrder(indexed), WalkOrder(chained));
  for (const std::string& name : names) EXPECT_TRUE(indexed.RemoveKey(name.c_str())) << name;
  EXPECT_EQ(indexed.GetCount(), 0);
  EXPECT_FALSE(indexed.IsIndexed());

  // A few names of one hash, as real documents have, stay without index.
  OrderedCountingMap few;
  few.GrowWithContents(true);
  InsertionWork(few, OneHashNames(4));
  EXPECT_FALSE(few.IsIndexed());
}

TEST(HashMapGrowth, IntegerKeysOfOneBucketAreFoundThroughTheIndex) {
  // 4000 keys grow the table to 4437 buckets; multiples of 16 x 4437 all land in its bucket 0.
  constexpr int kKeys = 4000;
  HashMap<std::int32_t, std::int32_t, OrderedCountingIntTraits> indexed;
  HashMap<std::int32_t, std::int32_t, CountingIntTraits> chained;
  indexed.GrowWithContents(true);
  chained.GrowWithContents(true);
  auto work = [](auto& map) {
    CountingIntTraits::comparisons = 0;
    for (std::int32_t k = 0; k < kKeys; ++k) map[k * 16 * 4437] = k;
    for (std::int32_t k = 0; k < kKeys; ++k) {
      std::int32_t value = -1;
      EXPECT_TRUE(map.Lookup(k * 16 * 4437, value));
      EXPECT_EQ(value, k);
    }
    return CountingIntTraits::comparisons;
  };
  EXPECT_LT(work(indexed), 64 * kKeys);
  EXPECT_GT(work(chained), 500 * kKeys);
  EXPECT_EQ(indexed.GetHashTableSize(), 4437u);
  EXPECT_TRUE(indexed.IsIndexed());
}

}  // namespace

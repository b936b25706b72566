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

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("a" + std::to_string(i));
  return names;
}

// The comparisons that inserting the names (each once, as a reader's table does: look-up, then
// insertion) and looking each up again take.
std::int64_t InsertionWork(CountingMap& map, const std::vector<std::string>& names) {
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

std::vector<std::string> WalkOrder(const CountingMap& map) {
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

}  // namespace

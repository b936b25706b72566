// Plays the adversary of the maps that take keys from outside: it knows each key's hash and the
// growth rule (17 buckets, then 4b + 1 whenever the keys outnumber 2b) and chooses keys that lie
// spread over the buckets of one size, no chain long enough to be indexed, and meet in one bucket
// when the table grows. Every insert, look-up and removal afterwards is refereed: none may compare
// more than kLongChain keys of a chain, nor more than the depth of the ordered index.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HashMap.h"

namespace {

// The comparisons of the map under attack: in a chain, and in its ordered index.
struct AdversaryComparisons {
  static inline std::int64_t chain = 0;
  static inline std::int64_t index = 0;
};

template <class Traits>
struct RefereedTraits {
  template <class Key>
  static std::uint32_t Hash(Key key) {
    return Traits::Hash(key);
  }
  template <class Key>
  static bool Equal(Key a, Key b) {
    ++AdversaryComparisons::chain;
    return Traits::Equal(a, b);
  }
  template <class Key>
  static bool Less(Key a, Key b) {
    ++AdversaryComparisons::index;
    return Traits::Less(a, b);
  }
};

// The same hash and equality without an order: a map that can never index, whose buckets and
// walk the defended map must keep.
template <class Traits>
struct UnorderedTraits {
  template <class Key>
  static std::uint32_t Hash(Key key) {
    return Traits::Hash(key);
  }
  template <class Key>
  static bool Equal(Key a, Key b) {
    return Traits::Equal(a, b);
  }
};

template <class Key, class Traits>
std::vector<Key> WalkOf(const HashMap<Key, int, Traits>& map) {
  std::vector<Key> keys;
  MapPosition at = map.GetStartPosition();
  while (at != nullptr) {
    Key key{};
    int value = 0;
    map.GetNextAssoc(at, key, value);
    keys.push_back(key);
  }
  return keys;
}

// Runs each operation of the attack on the map and fails the first that compares too much or
// answers wrongly; the attack ends there.
template <class Map>
class Referee {
 public:
  explicit Referee(Map& map) : map_(map) {}

  template <class Op>
  bool operator()(const char* what, std::size_t item, Op op) {
    if (failed_) return false;
    const bool indexed = map_.IsIndexed();
    AdversaryComparisons::chain = 0;
    AdversaryComparisons::index = 0;
    const bool right = op();
    // Looking up, inserting or erasing in a balanced tree of n keys: a few times its height.
    const std::int64_t depth = 8 * std::bit_width(static_cast<unsigned>(map_.GetCount()) + 1u);
    // The operation that starts the index files every key once; it is no walk.
    const bool started = !indexed && map_.IsIndexed();
    if (!right || AdversaryComparisons::chain > Map::kLongChain || (!started && AdversaryComparisons::index > depth)) {
      ADD_FAILURE() << what << " of item " << item << (right ? "" : " answered wrongly") << ": "
                    << AdversaryComparisons::chain << " keys compared in a chain, " << AdversaryComparisons::index
                    << " in the index (" << map_.GetCount() << " keys, " << map_.GetHashTableSize()
                    << " buckets, longest chain " << map_.GetLongestChain() << ")";
      failed_ = true;
    }
    return !failed_;
  }

 private:
  Map& map_;
  bool failed_ = false;
};

// Inserts the keys into a growing map, finds each again (by an insert of the key, Lookup and
// GetAssocAt), looks up and removes keys that are absent, removes every other key and looks them
// all up again; the walk must stay that of a map that cannot index (compared when the twin's
// chains are short enough to build in a test).
template <class Traits, class Key>
void Attack(const std::vector<Key>& keys, const std::vector<Key>& absent, bool compareWalk) {
  HashMap<Key, int, RefereedTraits<Traits>> map;
  map.GrowWithContents(true);
  Referee referee(map);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!referee("insert", i, [&] { return (map[keys[i]] = static_cast<int>(i)) == static_cast<int>(i); })) return;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int want = static_cast<int>(i);
    if (!referee("insert of a key held", i, [&] { return map[keys[i]] == want; })) return;
    if (!referee("Lookup", i, [&] {
          int value = -1;
          return map.Lookup(keys[i], value) && value == want;
        })) {
      return;
    }
    if (!referee("GetAssocAt", i, [&] {
          const auto* node = map.GetAssocAt(keys[i], nullptr);
          return node != nullptr && node->value == want;
        })) {
      return;
    }
  }
  for (std::size_t i = 0; i < absent.size(); ++i) {
    if (!referee("Lookup of an absent key", i, [&] {
          int value = -1;
          return !map.Lookup(absent[i], value) && map.GetAssocAt(absent[i], nullptr) == nullptr;
        })) {
      return;
    }
    if (!referee("removal of an absent key", i, [&] { return !map.RemoveKey(absent[i]); })) return;
  }
  for (std::size_t i = 0; i < keys.size(); i += 2) {
    if (!referee("removal", i, [&] { return map.RemoveKey(keys[i]); })) return;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!referee("Lookup after the removals", i, [&] {
          int value = -1;
          return map.Lookup(keys[i], value) == (i % 2 == 1);
        })) {
      return;
    }
  }
  if (!compareWalk) return;
  HashMap<Key, int, UnorderedTraits<Traits>> twin;
  twin.GrowWithContents(true);
  for (std::size_t i = 0; i < keys.size(); ++i) twin[keys[i]] = static_cast<int>(i);
  for (std::size_t i = 0; i < keys.size(); i += 2) twin.RemoveKey(keys[i]);
  EXPECT_EQ(WalkOf(map), WalkOf(twin));
}

// The bucket counts a growing map passes through, from 17 up to last.
std::vector<std::uint32_t> GrowthSteps(std::uint32_t last) {
  std::vector<std::uint32_t> steps;
  for (std::uint32_t b = IntMap::kDefaultBuckets; b <= last; b = 4 * b + 1) steps.push_back(b);
  return steps;
}

// 2b + 1 keys: the last one grows the table from b to 4b + 1 buckets.
std::size_t KeysToGrow(std::uint32_t b) { return 2u * b + 1; }

// Integer keys (bucket (key >> 4) mod count) whose hashes are multiples of the grown table's
// count, 16 keys to a hash: at b buckets hash m * (4b + 1) falls into bucket m, so the chains hold
// 16 keys, and after the growth all of them share bucket 0. From keys on, the absent keys of that
// bucket. With two hashes to a bucket of b (m and m + b), 31 keys to a chain before the growth.
std::vector<std::int32_t> IntMeeting(std::uint32_t b, std::size_t count, std::size_t from, bool twoHashes) {
  const std::uint32_t grown = 4 * b + 1;
  std::vector<std::int32_t> keys;
  for (std::uint32_t m = 0; keys.size() < from + count; ++m) {
    for (std::uint32_t hash : {m, m + b}) {
      const int share = hash == m ? 16 : (twoHashes ? 15 : 0);
      for (int low = 0; low < share && keys.size() < from + count; ++low) {
        keys.push_back(static_cast<std::int32_t>((hash * grown) << 4 | static_cast<std::uint32_t>(low)));
      }
    }
  }
  return {keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end()};
}

// 64-bit keys (hash: the halves folded) with hashes m * (4b + 1), 31 keys to a hash: chains of 31
// at b buckets, one chain after the growth.
std::vector<std::uint64_t> WideMeeting(std::uint32_t b, std::size_t count, std::size_t from) {
  const std::uint32_t grown = 4 * b + 1;
  std::vector<std::uint64_t> keys;
  for (std::uint64_t m = 0; keys.size() < from + count; ++m) {
    for (std::uint64_t high = 0; high < 31 && keys.size() < from + count; ++high) {
      keys.push_back(high << 32 | (static_cast<std::uint32_t>(m * grown) ^ high));
    }
  }
  return {keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end()};
}

// Distinct texts whose hash (h * 33 + character) is a multiple of 4b + 1: "k", a number, and three
// letters found by trying; spread at b buckets as any texts are, met in one bucket after the growth.
std::vector<std::string> TextMeeting(std::uint32_t b, std::size_t count) {
  const std::uint32_t grown = 4 * b + 1;
  std::vector<std::string> texts;
  for (int n = 0; texts.size() < count; ++n) {
    const std::string stem = "k" + std::to_string(n);
    const std::uint32_t h0 = TextKeyTraits::Hash(stem.c_str());
    bool found = false;
    for (char c1 = 'a'; c1 <= 'z' && !found; ++c1) {
      for (char c2 = 'a'; c2 <= 'z' && !found; ++c2) {
        for (char c3 = 'A'; c3 <= 'z' && !found; ++c3) {
          const std::uint32_t h = ((h0 * 33u + static_cast<std::uint32_t>(c1)) * 33u + static_cast<std::uint32_t>(c2)) * 33u +
                                  static_cast<std::uint32_t>(c3);
          if (h % grown == 0) {
            texts.push_back(stem + c1 + c2 + c3);
            found = true;
          }
        }
      }
    }
  }
  return texts;
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

// Today the grown table's walk can still be rebuilt in a test up to this size.
constexpr std::uint32_t kTwinUpTo = 1109;

TEST(HashMapAdversary, KeysThatMeetWhenTheTableGrowsAreFoundWithinTheLimit) {
  struct Shape {
    const char* name;
    std::uint32_t lastStep;
    void (*attack)(std::uint32_t b);
  };
  const Shape shapes[] = {
      {"integer ids, 16 to a chain, one bucket after the growth", 17749,
       [](std::uint32_t b) {
         Attack<IntKeyTraits>(IntMeeting(b, KeysToGrow(b), 0, false), IntMeeting(b, 64, KeysToGrow(b), false),
                              b <= kTwinUpTo);
       }},
      {"integer ids, two hashes and 31 keys to a chain", 4437,
       [](std::uint32_t b) {
         Attack<IntKeyTraits>(IntMeeting(b, KeysToGrow(b), 0, true), IntMeeting(b, 64, KeysToGrow(b), true),
                              b <= kTwinUpTo);
       }},
      {"code pairs, 31 to a chain", 17749,
       [](std::uint32_t b) {
         Attack<WideKeyTraits>(WideMeeting(b, KeysToGrow(b), 0), WideMeeting(b, 64, KeysToGrow(b)), b <= kTwinUpTo);
       }},
      {"texts of one bucket after the growth", 1109,
       [](std::uint32_t b) {
         const std::vector<std::string> texts = TextMeeting(b, KeysToGrow(b) + 64);
         std::vector<const char*> keys = Pointers(texts);
         const std::vector<const char*> absent(keys.end() - 64, keys.end());
         keys.resize(keys.size() - 64);
         Attack<TextKeyTraits>(keys, absent, true);
       }},
  };
  for (const Shape& shape : shapes) {
    for (const std::uint32_t b : GrowthSteps(shape.lastStep)) {
      SCOPED_TRACE(std::string(shape.name) + ", growing from " + std::to_string(b) + " buckets");
      shape.attack(b);
    }
  }
}

TEST(HashMapAdversary, KeysOfOneBucketFiledBeforeTheMapDefendsItselfAreIndexed) {
  // 200 keys of bucket 0 of a fixed table, then the map is told that its keys come from outside.
  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow ? "GrowWithContents" : "IndexLongChains");
    HashMap<std::int32_t, int, RefereedTraits<IntKeyTraits>> map;
    for (int i = 0; i < 200; ++i) map[(i / 16 * 17) << 4 | (i % 16)] = i;
    if (grow) {
      map.GrowWithContents(true);
    } else {
      map.IndexLongChains(true);
    }
    Referee referee(map);
    for (int i = 0; i < 200; ++i) {
      const std::int32_t key = (i / 16 * 17) << 4 | (i % 16);
      if (!referee("Lookup", static_cast<std::size_t>(i), [&] {
            int value = -1;
            return map.Lookup(key, value) && value == i;
          })) {
        break;
      }
    }
    EXPECT_EQ(map.GetHashTableSize(), 17u);
  }
}

}  // namespace

// The hash maps of the container family: 32-bit keys (IntMap), pointer keys (PtrMap) and narrow
// text keys (StringMap; the key pointer is stored, not copied). Rules that callers rely on:
// - 17 buckets unless InitHashTable sets another count; the bucket table appears on the first
//   insertion. A map that GrowWithContents asked to grow takes four times its buckets plus one
//   whenever its keys outnumber twice its buckets, and returns to its first count when emptied. Integer and pointer keys go to bucket (key >> 4) mod count; text keys hash as
//   h = h * 33 + character (signed 8-bit), bucket h mod count (unsigned).
// - A new key goes to the head of its bucket; nodes come from blocks of blockSize nodes (10 in all
//   code) and return to a free list; when the last key is removed the whole map is emptied
//   (unless KeepTableWhenEmpty asked to keep the bucket table and the nodes for the next keys).
// - Iteration goes through the buckets in index order and each chain from its head, so the most
//   recently inserted key of a bucket comes first.
// - A growing map, or one that IndexLongChains marks, whose keys pile up in one chain (outside
//   data can choose keys of one hash: the text hash is easily solved, integer keys need only be
//   multiples of the bucket count, and keys spread over the buckets of one size can be chosen to
//   meet in one bucket of the next) also files its keys in an ordered index from then on, and
//   looks them up there. The buckets and the walk order stay those above: the index decides no
//   order, and no seed or address takes part.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "foundation/BlockChain.h"
#include "foundation/ContainerBase.h"

// Iteration position of a map: kMapStart before the first entry, null after the last.
using MapPosition = const void*;
inline const MapPosition kMapStart = reinterpret_cast<MapPosition>(~std::uintptr_t{0});

struct IntKeyTraits {
  static std::uint32_t Hash(std::int32_t key) { return static_cast<std::uint32_t>(key) >> 4; }
  static bool Equal(std::int32_t a, std::int32_t b) { return a == b; }
  static bool Less(std::int32_t a, std::int32_t b) { return a < b; }
};

struct PtrKeyTraits {
  static std::uint32_t Hash(const void* key) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key) >> 4);
  }
  static bool Equal(const void* a, const void* b) { return a == b; }
  static bool Less(const void* a, const void* b) { return std::less<const void*>()(a, b); }
};

struct TextKeyTraits {
  static std::uint32_t Hash(const char* key) {
    std::uint32_t h = 0;
    if (key == nullptr) return 0;
    for (const char* p = key; *p != 0; ++p) {
      h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    }
    return h;
  }
  static bool Equal(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
  }
  static bool Less(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
    return std::strcmp(a, b) < 0;
  }
};

// 64-bit keys (pairs of codes), hashed by folding their halves.
struct WideKeyTraits {
  static std::uint32_t Hash(std::uint64_t key) { return static_cast<std::uint32_t>(key ^ (key >> 32)); }
  static bool Equal(std::uint64_t a, std::uint64_t b) { return a == b; }
  static bool Less(std::uint64_t a, std::uint64_t b) { return a < b; }
};

template <typename Key, typename Value, typename Traits>
class HashMap : public ContainerBase {
 public:
  static constexpr std::uint32_t kDefaultBuckets = 17;
  // A growing map grows when its keys outnumber this many times its buckets.
  static constexpr int kGrowthLoad = 2;

  // The most keys a chain of a growing or IndexLongChains map holds without the ordered index,
  // and so the most that one of its look-ups, inserts or removals compares in a chain (keys of one
  // chain that a good spread would give: the 16 integer keys that share a hash, and a few more).
  static constexpr int kLongChain = 32;

  struct Assoc {
    Assoc* next;
    std::uint32_t bucket;
    Key key;
    Value value;
    Assoc* prev;  // the node before in the chain, null at its head
  };

  explicit HashMap(std::uintptr_t context = 0, int blockSize = 10)
      : ContainerBase(context), blockSize_(blockSize > 0 ? blockSize : 10) {}
  HashMap(const HashMap&) = delete;
  HashMap& operator=(const HashMap&) = delete;
  ~HashMap() override { RemoveAll(); }

  static std::uint32_t HashKey(Key key) { return Traits::Hash(key); }

  // The value slot of key; a missing key is inserted with a zero value.
  Value& operator[](Key key) {
    std::uint32_t bucket = 0;
    int walked = 0;
    if (Assoc* found = Find(key, &bucket, &walked)) return found->value;
    if (table_ == nullptr) InitHashTable(bucketCount_, true);
    Assoc* node = NewAssoc();
    node->bucket = bucket;
    node->key = key;
    if constexpr (kIndexed) {
      // Filed before it is linked: without the memory for the index's entry the map stays as it was.
      if (index_ != nullptr) {
        try {
          index_->emplace(key, node);
        } catch (...) {
          FreeAssoc(node);
          throw;
        }
      }
    }
    Link(table_, node);
    // The index and the growth that this key calls for may run out of memory: the key then goes
    // again, and the map is as it was (an index built for it is dropped with it).
    const bool hadIndex = IsIndexed();
    try {
      if constexpr (kIndexed) {
        if (index_ == nullptr && Defended() && walked >= kLongChain) BuildIndex();
      }
      if (grow_ && count_ > kGrowthLoad * static_cast<std::int64_t>(bucketCount_)) Rehash(bucketCount_ * 4 + 1);
    } catch (...) {
      if constexpr (kIndexed) {
        if (!hadIndex) {
          index_.reset();
        } else {
          index_->erase(key);
        }
      }
      Unlink(node);
      FreeAssoc(node);
      throw;
    }
    return node->value;
  }

  // The node of key, or null; bucket (when given) receives the key's bucket index either way.
  Assoc* GetAssocAt(Key key, std::uint32_t* bucket) const { return Find(key, bucket, nullptr); }

  bool Lookup(Key key, Value& value) const {
    const Assoc* node = GetAssocAt(key, nullptr);
    if (node == nullptr) return false;
    value = node->value;
    return true;
  }

  // true when the key was present and is now removed.
  bool RemoveKey(Key key) {
    if (table_ == nullptr) return false;
    Assoc* node = Find(key, nullptr, nullptr);
    if (node == nullptr) return false;
    if constexpr (kIndexed) {
      if (index_ != nullptr) index_->erase(key);
    }
    Unlink(node);
    FreeAssoc(node);
    return true;
  }

  // Takes a node from the free list (a new block of nodes when it is empty, handed out in block
  // order); the key and value are cleared and the count grows.
  Assoc* NewAssoc() {
    if (freeList_ == nullptr) {
      BlockChain* block = BlockChain::Create(blocks_, blockSize_, sizeof(Assoc));
      auto* nodes = static_cast<Assoc*>(block->Data());
      for (int i = blockSize_ - 1; i >= 0; --i) {
        Assoc* node = new (&nodes[i]) Assoc{};
        node->next = freeList_;
        freeList_ = node;
      }
    }
    Assoc* node = freeList_;
    freeList_ = node->next;
    node->next = nullptr;
    node->prev = nullptr;
    node->key = Key{};
    node->value = Value{};
    ++count_;
    return node;
  }

  // Frees the bucket table and every node block; the values are not touched (owners delete what
  // they point to first).
  void RemoveAll() {
    delete[] table_;
    table_ = nullptr;
    count_ = 0;
    freeList_ = nullptr;
    BlockChain::FreeChain(blocks_);
    blocks_ = nullptr;
    iterationNext_ = nullptr;
    bucketCount_ = firstBucketCount_;
    if constexpr (kIndexed) index_.reset();
  }

  // Frees the bucket table, allocates count zeroed buckets when asked and keeps count as the bucket
  // count. Meant for an empty map.
  void InitHashTable(std::uint32_t count, bool allocate = true) {
    delete[] table_;
    table_ = nullptr;
    if (count == 0) count = 1;
    if (allocate) table_ = new Assoc*[count]();
    bucketCount_ = count;
    firstBucketCount_ = count;
  }

  // A map whose keys come from outside (the attribute names of a peer's document, the ids of a
  // file) grows, so that a look-up stays short however many keys arrive: a fixed table makes
  // every new key walk a chain of count/buckets keys, and the whole input costs the square of
  // its size. Until the first growth the buckets and the walk order are those of a fixed table.
  void GrowWithContents(bool grow) {
    grow_ = grow;
    IndexIfLong();
  }

  // A map whose bucket count must stay as it is (its walk order is what its owner hands on) and
  // whose keys still come from outside (ids of a peer's messages) files its keys in the ordered
  // index once a chain grows long, as a growing map does: chosen ids can fill one bucket of a
  // fixed table as easily as one of a growing table.
  void IndexLongChains(bool index) {
    indexLongChains_ = index;
    IndexIfLong();
  }

  // A map emptied and refilled over and over (one per route calculation, sized for thousands of
  // keys) keeps its zeroed bucket table and its nodes when RemoveKey takes its last key, instead
  // of freeing them and allocating them again for the next key. RemoveAll still frees them.
  void KeepTableWhenEmpty(bool keep) { keepTable_ = keep; }

  int GetCount() const { return count_; }
  // Whether the look-ups go through the ordered index (see the top of this file).
  bool IsIndexed() const {
    if constexpr (kIndexed) return index_ != nullptr;
    return false;
  }
  // The most keys one look-up compares at worst: the depth of the index, or the longest chain.
  int GetWorstLookup() const {
    return IsIndexed() ? 2 * static_cast<int>(std::bit_width(static_cast<unsigned>(count_))) : GetLongestChain();
  }
  // The longest chain of the buckets: what a look-up walks at worst without the index.
  int GetLongestChain() const {
    int longest = 0;
    for (std::uint32_t b = 0; table_ != nullptr && b < bucketCount_; ++b) {
      int length = 0;
      for (const Assoc* node = table_[b]; node != nullptr; node = node->next) ++length;
      if (length > longest) longest = length;
    }
    return longest;
  }
  bool IsEmpty() const { return count_ == 0; }
  std::uint32_t GetHashTableSize() const { return bucketCount_; }
  bool HasTable() const { return table_ != nullptr; }

  MapPosition GetStartPosition() const { return count_ == 0 ? nullptr : kMapStart; }

  // Key and value at position (kMapStart: the first entry), then position moves to the next entry
  // or to null after the last.
  void GetNextAssoc(MapPosition& position, Key& key, Value& value) const {
    const Assoc* node = position == kMapStart ? First() : static_cast<const Assoc*>(position);
    if (node == nullptr) {
      position = nullptr;
      return;
    }
    position = After(node);
    key = node->key;
    value = node->value;
  }

  // The built-in iteration: BeginIteration, then GetNext until it answers false; the entry of that
  // last call is used too. GetNext answers false, leaving key and value, when there is no entry left.
  bool BeginIteration() {
    iterationNext_ = First();
    return iterationNext_ != nullptr;
  }
  bool GetNext(Key& key, Value& value) {
    if (iterationNext_ == nullptr) return false;
    const Assoc* node = iterationNext_;
    iterationNext_ = After(node);
    key = node->key;
    value = node->value;
    return iterationNext_ != nullptr;
  }

 private:
  // Traits that order their keys allow the index.
  static constexpr bool kIndexed = requires(Key a, Key b) {
    { Traits::Less(a, b) } -> std::convertible_to<bool>;
  };
  struct IndexLess {
    bool operator()(Key a, Key b) const { return Traits::Less(a, b); }
  };
  using Index = std::map<Key, Assoc*, IndexLess>;

  // The node of key (through the index when there is one); bucket receives the key's bucket and
  // walked the number of nodes compared in the chain.
  Assoc* Find(Key key, std::uint32_t* bucket, int* walked) const {
    const std::uint32_t index = Traits::Hash(key) % bucketCount_;
    if (bucket != nullptr) *bucket = index;
    if (table_ == nullptr) return nullptr;
    if constexpr (kIndexed) {
      if (index_ != nullptr) {
        const auto found = index_->find(key);
        return found != index_->end() ? found->second : nullptr;
      }
    }
    int steps = 0;
    for (Assoc* node = table_[index]; node != nullptr; node = node->next) {
      ++steps;
      if (Traits::Equal(node->key, key)) return node;
    }
    if (walked != nullptr) *walked = steps;
    return nullptr;
  }

  // Puts the node at the head of its bucket in table.
  static void Link(Assoc** table, Assoc* node) {
    node->prev = nullptr;
    node->next = table[node->bucket];
    if (node->next != nullptr) node->next->prev = node;
    table[node->bucket] = node;
  }

  void Unlink(Assoc* node) {
    if (node->prev != nullptr) {
      node->prev->next = node->next;
    } else {
      table_[node->bucket] = node->next;
    }
    if (node->next != nullptr) node->next->prev = node->prev;
  }

  // Whether long chains of this map are indexed: its keys may come from outside.
  bool Defended() const { return grow_ || indexLongChains_; }

  // Starts the index when a chain holds more than kLongChain keys. Every change that can lengthen
  // a chain other than an insert's (a growth, which gathers keys of many buckets into one, or a
  // map asked to defend itself once it holds keys) ends here, and an insert that walked the limit
  // starts it too, so that no look-up, insert or removal of a map without index walks more.
  void IndexIfLong() {
    if constexpr (kIndexed) {
      if (index_ != nullptr || !Defended() || table_ == nullptr) return;
      for (std::uint32_t b = 0; b < bucketCount_; ++b) {
        int length = 0;
        for (const Assoc* node = table_[b]; node != nullptr; node = node->next) {
          if (++length > kLongChain) {
            BuildIndex();
            return;
          }
        }
      }
    }
  }

  // Built whole before it is used, so that running out of memory halfway leaves the map without it.
  void BuildIndex() {
    if constexpr (kIndexed) index_ = BuildIndexOf();
  }
  std::unique_ptr<Index> BuildIndexOf() const {
    auto index = std::make_unique<Index>();
    for (std::uint32_t b = 0; b < bucketCount_; ++b) {
      for (Assoc* node = table_[b]; node != nullptr; node = node->next) index->emplace(node->key, node);
    }
    return index;
  }

  void FreeAssoc(Assoc* node) {
    if (iterationNext_ == node) iterationNext_ = After(node);
    node->next = freeList_;
    freeList_ = node;
    if (--count_ == 0 && !keepTable_) RemoveAll();
  }

  // Moves every node into a new table of count buckets (each chain's order within its new bucket
  // follows the walk of the old table, the later node first). What may run out of memory (the
  // table, and the index when a chain of the new table will be long) comes first: a growth that
  // throws leaves the map as it was.
  void Rehash(std::uint32_t count) {
    std::unique_ptr<Assoc*[]> table(new Assoc*[count]());
    std::unique_ptr<Index> index;
    if constexpr (kIndexed) {
      if (index_ == nullptr && Defended() && LongChainAfterRehash(count)) index = BuildIndexOf();
    }
    for (std::uint32_t b = 0; b < bucketCount_; ++b) {
      for (Assoc* node = table_[b]; node != nullptr;) {
        Assoc* next = node->next;
        node->bucket = Traits::Hash(node->key) % count;
        Link(table.get(), node);
        node = next;
      }
    }
    delete[] table_;
    table_ = table.release();
    bucketCount_ = count;
    if constexpr (kIndexed) {
      if (index != nullptr) index_ = std::move(index);
    }
  }

  // Whether a chain of a table of count buckets would hold more than kLongChain keys.
  bool LongChainAfterRehash(std::uint32_t count) const {
    std::vector<std::uint16_t> lengths(count);
    for (std::uint32_t b = 0; b < bucketCount_; ++b) {
      for (const Assoc* node = table_[b]; node != nullptr; node = node->next) {
        if (++lengths[Traits::Hash(node->key) % count] > kLongChain) return true;
      }
    }
    return false;
  }

  const Assoc* First() const {
    if (table_ == nullptr) return nullptr;
    for (std::uint32_t b = 0; b < bucketCount_; ++b) {
      if (table_[b] != nullptr) return table_[b];
    }
    return nullptr;
  }

  const Assoc* After(const Assoc* node) const {
    if (node->next != nullptr) return node->next;
    for (std::uint32_t b = node->bucket + 1; b < bucketCount_; ++b) {
      if (table_[b] != nullptr) return table_[b];
    }
    return nullptr;
  }

  Assoc** table_ = nullptr;
  std::uint32_t bucketCount_ = kDefaultBuckets;
  std::uint32_t firstBucketCount_ = kDefaultBuckets;
  bool grow_ = false;
  bool indexLongChains_ = false;
  int count_ = 0;
  Assoc* freeList_ = nullptr;
  BlockChain* blocks_ = nullptr;
  int blockSize_;
  bool keepTable_ = false;
  const Assoc* iterationNext_ = nullptr;
  std::unique_ptr<Index> index_;
};

using IntMap = HashMap<std::int32_t, std::int32_t, IntKeyTraits>;
using PtrMap = HashMap<const void*, void*, PtrKeyTraits>;
using StringMap = HashMap<const char*, void*, TextKeyTraits>;
using StringPtrMap = StringMap;

extern template class HashMap<std::int32_t, std::int32_t, IntKeyTraits>;
extern template class HashMap<const void*, void*, PtrKeyTraits>;
extern template class HashMap<const char*, void*, TextKeyTraits>;

// The blocks a route search keeps acquired until it ends. The search front moves back and forth
// over the same blocks (a town's search touches about a hundred blocks some fifty times each);
// given back after every use, a block would go to the block cache and be fetched from it again
// dozens of times per search, and on a country's map (a long route touches thousands of blocks)
// that made block fetching the larger part of the search. The set holds at least kCapacity blocks
// and, on a larger network, as many as the calculation registered (the caller's limit): a search
// can only reach registered blocks, so it never gives back a block it will read again. Beyond the
// limit the link expander's holders acquire and release as before.
//
// An open-addressing set of block pointers with a list of its members for the release. Its
// table starts small (a short search clears little) and doubles when half full.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class RoutingBlock;

class KeptBlockSet {
 public:
  static constexpr std::size_t kCapacity = 16384;
  static constexpr std::size_t kInitialTableSize = 1024;

  KeptBlockSet() : table_(kInitialTableSize, nullptr) { members_.reserve(kInitialTableSize / 2); }

  bool Contains(const RoutingBlock* block) const {
    for (std::size_t i = Slot(block);; i = (i + 1) & mask_) {
      if (table_[i] == block) return true;
      if (table_[i] == nullptr) return false;
    }
  }
  // False when the block is in the set already or the set holds max(kCapacity, limit) blocks.
  bool Insert(RoutingBlock* block, std::size_t limit = 0) {
    if (members_.size() >= std::max(kCapacity, limit)) return false;
    if (Contains(block)) return false;
    if (2 * (members_.size() + 1) > table_.size()) Rehash(2 * table_.size());
    Place(block);
    members_.push_back(block);
    return true;
  }
  std::size_t Count() const { return members_.size(); }
  RoutingBlock* At(std::size_t i) const { return members_[i]; }
  std::size_t GetTableSize() const { return table_.size(); }
  // Empty again, with the table back at its first size.
  void Clear() {
    if (members_.empty()) return;
    members_.clear();
    if (table_.size() != kInitialTableSize) {
      Rehash(kInitialTableSize);
    } else {
      std::fill(table_.begin(), table_.end(), nullptr);
    }
  }

 private:
  // Fibonacci hashing onto the table's bits (the table size is a power of two).
  std::size_t Slot(const RoutingBlock* block) const {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Place(RoutingBlock* block) {
    std::size_t i = Slot(block);
    while (table_[i] != nullptr) i = (i + 1) & mask_;
    table_[i] = block;
  }
  void Rehash(std::size_t size) {
    table_.assign(size, nullptr);
    mask_ = size - 1;
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (RoutingBlock* b : members_) Place(b);
  }

  std::vector<RoutingBlock*> table_;
  std::vector<RoutingBlock*> members_;
  std::size_t mask_ = kInitialTableSize - 1;
  int shift_ = 54;  // 64 - log2(kInitialTableSize)
  static_assert(kInitialTableSize == std::size_t{1} << (64 - 54), "shift_ starts at the first table's bits");
};

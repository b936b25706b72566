// The blocks a route search keeps acquired until it ends. The search front moves back and forth
// over the same blocks (a town's search touches about a hundred blocks some fifty times each);
// given back after every use, a block would go to the block cache and be fetched from it again
// dozens of times per search. The set is bounded so that a search over a very large network pins
// no more than kCapacity blocks; beyond that the link expander's holders acquire and release as
// before.
//
// An open-addressing set of block pointers with a list of its members for the release.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class RoutingBlock;

class KeptBlockSet {
 public:
  static constexpr std::size_t kCapacity = 512;

  bool Contains(const RoutingBlock* block) const {
    for (std::size_t i = Slot(block);; i = (i + 1) & kMask) {
      if (table_[i] == block) return true;
      if (table_[i] == nullptr) return false;
    }
  }
  // False when the block is in the set already or the set is full.
  bool Insert(RoutingBlock* block) {
    if (count_ >= kCapacity) return false;
    std::size_t i = Slot(block);
    for (; table_[i] != nullptr; i = (i + 1) & kMask) {
      if (table_[i] == block) return false;
    }
    table_[i] = block;
    members_[count_++] = block;
    return true;
  }
  std::size_t Count() const { return count_; }
  RoutingBlock* At(std::size_t i) const { return members_[i]; }
  void Clear() {
    if (count_ == 0) return;
    table_.fill(nullptr);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kTableSize = 2 * kCapacity;  // at most half full: short probes
  static constexpr std::size_t kMask = kTableSize - 1;
  static_assert((kTableSize & kMask) == 0, "the table size is a power of two");

  static std::size_t Slot(const RoutingBlock* block) {
    const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> 54) & kMask;
  }

  std::array<RoutingBlock*, kTableSize> table_{};
  std::array<RoutingBlock*, kCapacity> members_{};
  std::size_t count_ = 0;
};

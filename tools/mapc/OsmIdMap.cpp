/*
 * Finds and stores numbers by id with linear probing from a hashed slot. Insert does the work
 * behind TryAdd and Set: it makes room first, then stops at the id or at the first free slot.
 * Nothing is ever removed, so a free slot met while probing proves that the id is absent.
 */
#include "tools/mapc/OsmIdMap.h"

#include <limits>

namespace {

// This id cannot sit in a slot, so Find and Insert keep its number in freeIdValue_ instead.
constexpr std::int64_t kFree = std::numeric_limits<std::int64_t>::min();

}  // namespace

// Takes the top bits_ bits of the product. bits_ must not be 0 here, as a shift by 64 is
// undefined; Find returns early on empty arrays and Insert grows them before probing.
std::size_t OsmIdMap::SlotOf(std::int64_t id) const {
  // Fibonacci hashing: ids of an extract are dense runs, which the multiplication spreads.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
}

const std::uint32_t* OsmIdMap::Find(std::int64_t id) const {
  if (id == kFree) return hasFreeId_ ? &freeIdValue_ : nullptr;
  if (ids_.empty()) return nullptr;
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t slot = SlotOf(id);; slot = (slot + 1) & mask) {
    if (ids_[slot] == id) return &values_[slot];
    if (ids_[slot] == kFree) return nullptr;
  }
}

// The returned pointer holds only until the next growth: with 1024 slots, adding a 769th id (769 *
// 4 > 1024 * 3) doubles the arrays.
std::pair<std::uint32_t*, bool> OsmIdMap::Insert(std::int64_t id, std::uint32_t value) {
  if (id == kFree) {
    const bool added = !hasFreeId_;
    if (added) freeIdValue_ = value;
    hasFreeId_ = true;
    return {&freeIdValue_, added};
  }
  // At most three quarters full, so that probes stay short.
  if ((size_ + 1) * 4 > ids_.size() * 3) Grow();
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t slot = SlotOf(id);; slot = (slot + 1) & mask) {
    if (ids_[slot] == id) return {&values_[slot], false};
    if (ids_[slot] == kFree) {
      ids_[slot] = id;
      values_[slot] = value;
      ++size_;
      return {&values_[slot], true};
    }
  }
}

std::pair<std::uint32_t, bool> OsmIdMap::TryAdd(std::int64_t id, std::uint32_t value) {
  const auto [stored, added] = Insert(id, value);
  return {*stored, added};
}

void OsmIdMap::Set(std::int64_t id, std::uint32_t value) { *Insert(id, value).first = value; }

void OsmIdMap::Grow() {
  std::vector<std::int64_t> ids = std::move(ids_);
  std::vector<std::uint32_t> values = std::move(values_);
  bits_ = ids.empty() ? 10 : bits_ + 1;
  ids_.assign(std::size_t{1} << bits_, kFree);
  values_.assign(ids_.size(), 0);
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == kFree) continue;
    std::size_t slot = SlotOf(ids[i]);
    while (ids_[slot] != kFree) slot = (slot + 1) & mask;
    ids_[slot] = ids[i];
    values_[slot] = values[i];
  }
}

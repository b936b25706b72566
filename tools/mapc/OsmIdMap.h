// A map from OpenStreetMap ids to 32-bit numbers (the network's node indexes, the addresses of
// numbered nodes) that holds millions of entries on a country's extract: open addressing over two
// flat arrays, 12 bytes a slot, instead of a node allocation per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class OsmIdMap {
 public:
  // The number stored for id, or nullptr.
  const std::uint32_t* Find(std::int64_t id) const;
  // Stores value for id unless id is there already; the number id has and whether it was added.
  std::pair<std::uint32_t, bool> TryAdd(std::int64_t id, std::uint32_t value);
  // Stores value for id, replacing what it had.
  void Set(std::int64_t id, std::uint32_t value);
  std::size_t Size() const { return size_ + (hasFreeId_ ? 1 : 0); }

 private:
  std::size_t SlotOf(std::int64_t id) const;
  // The slot of id's number (added with value when new) and whether it was added.
  std::pair<std::uint32_t*, bool> Insert(std::int64_t id, std::uint32_t value);
  void Grow();

  std::vector<std::int64_t> ids_;  // kFree marks a free slot
  std::vector<std::uint32_t> values_;
  std::size_t size_ = 0;
  int bits_ = 0;
  // The one id that cannot be a key of a slot.
  bool hasFreeId_ = false;
  std::uint32_t freeIdValue_ = 0;
};

// The leaves an approximate name search collected: their entry bytes, one leaf after another, as
// they lie in the index. The owner decodes them with the index's kind.
#pragma once

#include <cstdint>
#include <vector>

#include "search/NameIndexRecord.h"

class HitBuffer {
 public:
  // Appends one leaf (its whole chain of entries) of `entries` entries.
  void Append(const std::uint8_t* bytes, std::uint32_t n, std::uint32_t entries);
  void Clear();

  // The number of leaves collected.
  int GetCount() const { return static_cast<int>(starts_.size()); }
  // The number of entries in them (a leaf of a name with several keys has several).
  std::uint32_t GetEntryCount() const { return entries_; }
  std::uint32_t GetByteSize() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const std::vector<std::uint8_t>& GetBytes() const { return bytes_; }
  // The entries of leaf i, decoded for an index of that kind; false when i is out of range or
  // the bytes do not decode.
  bool ReadLeaf(int indexKind, int i, std::vector<LeafEntry>& out) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> starts_;
  std::uint32_t entries_ = 0;
};

// The attribute part of a detailed map block, read by drawing, the map data requests and route
// calculation alike. Layout (offsets from the start of the part):
//   0 u16 offset of the entry table; 2 u8 entry count c; 4 u8 node count h; 5 u8 part byte;
//   6..133 one u16 group offset per four nodes (node n in group n / 4);
//   from 134 a delta byte per node n that is not a multiple of 4, at 133 + n - n / 4; the record
//     of node n lies at its group offset plus its delta byte;
//   at o = 134 + h - h / 4 the neighbour list: u8 count, then 3-byte block ids;
//   the entry table: c entries of 8 bytes (MapAttributeEntry);
//   the word table right behind it: u32 full ids of nodes that lie in other blocks;
//   the node records (MapNodeRecord) wherever the group offsets point.
// Every accessor bounds-checks against the part's size; a violation makes the item absent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/map/MapAttributeEntry.h"
#include "engine/map/MapBytes.h"

// One node record: the links that meet at the node and their turn restriction masks.
//   byte 0: high nibble local links h, low nibble external links o; byte 1 bits 5-6 restriction
//   (weight) mode; h u8 element indexes; o u32 link ids; one mask per link (u8 when h + o < 9,
//   else u16): the transition from the link whose mask it is to the link in slot k is allowed when
//   bit k is set.
class MapNodeRecord {
 public:
  MapNodeRecord() = default;
  MapNodeRecord(const std::uint8_t* p, const std::uint8_t* end) {
    if (p == nullptr || end < p || end - p < 2) return;
    if (static_cast<std::uint64_t>(end - p) < SizeFor(p[0] >> 4, p[0] & 0x0F)) return;
    p_ = p;
  }

  bool IsValid() const { return p_ != nullptr; }
  std::uint8_t LocalCount() const { return p_[0] >> 4; }
  std::uint8_t ExternalCount() const { return p_[0] & 0x0F; }
  std::uint32_t LinkCount() const { return LocalCount() + ExternalCount(); }
  std::uint8_t Mode() const { return (p_[1] >> 5) & 0x03; }
  std::uint8_t LocalLink(std::uint32_t k) const { return p_[2 + k]; }
  // The k-th external link id (ReadRecordWord).
  std::uint32_t ExternalLink(std::uint32_t k) const {
    return k < ExternalCount() ? ReadU32Le(p_ + 2 + LocalCount() + 4 * k) : 0;
  }
  // The mask (weight item) of slot k (ReadRecordItem).
  std::uint16_t Mask(std::uint32_t k) const {
    if (k >= LinkCount()) return 0;
    const std::uint8_t* masks = p_ + 2 + LocalCount() + 4 * ExternalCount();
    return WideMasks() ? ReadU16Le(masks + 2 * k) : masks[k];
  }
  bool WideMasks() const { return LinkCount() >= 9; }
  // Bytes of the whole record.
  std::uint32_t Size() const;
  static std::uint32_t SizeFor(std::uint32_t local, std::uint32_t external) {
    return 2 + local + 4 * external + (local + external) * (local + external >= 9 ? 2 : 1);
  }

 private:
  const std::uint8_t* p_ = nullptr;
};

class MapAttributePart {
 public:
  static constexpr std::uint32_t kEntryTableOffsetAt = 0;
  static constexpr std::uint32_t kEntryCountAt = 2;
  static constexpr std::uint32_t kNodeCountAt = 4;
  static constexpr std::uint32_t kPartByteAt = 5;
  static constexpr std::uint32_t kGroupOffsetsAt = 6;
  static constexpr std::uint32_t kDeltasAt = 134;  // delta of node n at kDeltasAt - 1 + n - n / 4
  static constexpr std::uint32_t kMinSize = 135;   // head, group table and an empty neighbour list

  MapAttributePart() = default;
  MapAttributePart(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}

  bool IsValid() const { return data_ != nullptr && size_ >= kMinSize; }
  std::uint32_t EntryTableOffset() const { return IsValid() ? ReadU16Le(data_ + kEntryTableOffsetAt) : 0; }
  std::uint8_t EntryCount() const { return IsValid() ? data_[kEntryCountAt] : 0; }
  std::uint8_t NodeCount() const { return IsValid() ? data_[kNodeCountAt] : 0; }
  std::uint8_t PartByte() const { return IsValid() ? data_[kPartByteAt] : 0; }

  // Entry i; empty when i is not below the count or the entry lies outside the part.
  std::optional<MapAttributeEntry> GetEntry(std::uint32_t i) const {
    if (i >= EntryCount()) return std::nullopt;
    const std::uint64_t at = EntryTableOffset() + std::uint64_t{MapAttributeEntry::kSize} * i;
    if (at + MapAttributeEntry::kSize > size_) return std::nullopt;
    return MapAttributeEntry::Decode(data_ + at);
  }
  // Word k of the word table (ReadItemWord); empty when it lies outside the part.
  std::optional<std::uint32_t> ReadItemWord(std::uint32_t k) const {
    if (!IsValid()) return std::nullopt;
    const std::uint64_t at = EntryTableOffset() + std::uint64_t{MapAttributeEntry::kSize} * EntryCount() + 4ull * k;
    if (at + 4 > size_) return std::nullopt;
    return ReadU32Le(data_ + at);
  }
  // The record of node n (ShortEntryAt); invalid when n is not below the node count or the record
  // does not lie inside the part.
  MapNodeRecord GetNodeRecord(std::uint32_t n) const {
    if (n >= NodeCount()) return {};
    std::uint32_t offset = ReadU16Le(data_ + kGroupOffsetsAt + 2 * (n / 4));
    if (n % 4 != 0) {
      const std::uint32_t deltaAt = kDeltasAt - 1 + n - n / 4;
      if (deltaAt >= size_) return {};
      offset += data_[deltaAt];
    }
    if (offset >= size_) return {};
    return MapNodeRecord(data_ + offset, data_ + size_);
  }
  // Offset of the neighbour list for h nodes.
  static std::uint32_t NeighbourListOffset(std::uint32_t nodeCount) { return 134 + nodeCount - nodeCount / 4; }
  // The 3-byte block ids of the neighbour list; empty when it does not fit the part.
  std::vector<std::uint32_t> GetNeighbourIds() const;
  // Full node ids of the element's first and last node: the word of an external node, else the
  // node index with the block id.
  std::optional<std::uint32_t> FirstNodeId(const MapAttributeEntry& e, std::uint32_t blockId) const {
    if (e.FirstNodeExternal()) return ReadItemWord(e.firstNode);
    return (blockId << 8) | e.firstNode;
  }
  std::optional<std::uint32_t> LastNodeId(const MapAttributeEntry& e, std::uint32_t blockId) const {
    if (e.LastNodeExternal()) return ReadItemWord(e.lastNode);
    return (blockId << 8) | e.lastNode;
  }

  const std::uint8_t* Data() const { return data_; }
  std::uint32_t Size() const { return size_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

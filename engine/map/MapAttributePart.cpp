#include "engine/map/MapAttributePart.h"

#include "engine/map/MapBytes.h"

MapNodeRecord::MapNodeRecord(const std::uint8_t* p, const std::uint8_t* end) {
  if (p == nullptr || end < p || end - p < 2) return;
  const std::uint32_t local = p[0] >> 4;
  const std::uint32_t external = p[0] & 0x0F;
  if (static_cast<std::uint64_t>(end - p) < SizeFor(local, external)) return;
  p_ = p;
}

std::uint32_t MapNodeRecord::ExternalLink(std::uint32_t k) const {
  return k < ExternalCount() ? ReadU32Le(p_ + 2 + LocalCount() + 4 * k) : 0;
}

std::uint16_t MapNodeRecord::Mask(std::uint32_t k) const {
  if (k >= LinkCount()) return 0;
  const std::uint8_t* masks = p_ + 2 + LocalCount() + 4 * ExternalCount();
  return WideMasks() ? ReadU16Le(masks + 2 * k) : masks[k];
}

std::uint32_t MapNodeRecord::Size() const { return SizeFor(LocalCount(), ExternalCount()); }

std::uint32_t MapAttributePart::EntryTableOffset() const {
  return IsValid() ? ReadU16Le(data_ + kEntryTableOffsetAt) : 0;
}

std::optional<MapAttributeEntry> MapAttributePart::GetEntry(std::uint32_t i) const {
  if (i >= EntryCount()) return std::nullopt;
  const std::uint64_t at = EntryTableOffset() + std::uint64_t{MapAttributeEntry::kSize} * i;
  if (at + MapAttributeEntry::kSize > size_) return std::nullopt;
  return MapAttributeEntry::Decode(data_ + at);
}

std::optional<std::uint32_t> MapAttributePart::ReadItemWord(std::uint32_t k) const {
  if (!IsValid()) return std::nullopt;
  const std::uint64_t at = EntryTableOffset() + std::uint64_t{MapAttributeEntry::kSize} * EntryCount() + 4ull * k;
  if (at + 4 > size_) return std::nullopt;
  return ReadU32Le(data_ + at);
}

MapNodeRecord MapAttributePart::GetNodeRecord(std::uint32_t n) const {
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

std::vector<std::uint32_t> MapAttributePart::GetNeighbourIds() const {
  std::vector<std::uint32_t> ids;
  if (!IsValid()) return ids;
  const std::uint32_t at = NeighbourListOffset(NodeCount());
  if (at >= size_) return ids;
  const std::uint32_t count = data_[at];
  if (at + 1 + 3ull * count > size_) return ids;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data_ + at + 1 + 3 * i;
    ids.push_back(p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16));
  }
  return ids;
}

std::optional<std::uint32_t> MapAttributePart::FirstNodeId(const MapAttributeEntry& e, std::uint32_t blockId) const {
  if (e.FirstNodeExternal()) return ReadItemWord(e.firstNode);
  return (blockId << 8) | e.firstNode;
}

std::optional<std::uint32_t> MapAttributePart::LastNodeId(const MapAttributeEntry& e, std::uint32_t blockId) const {
  if (e.LastNodeExternal()) return ReadItemWord(e.lastNode);
  return (blockId << 8) | e.lastNode;
}

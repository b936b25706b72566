/*
 * Measures node records and collects the neighbour block ids of an attribute part.
 */
#include "engine/map/MapAttributePart.h"

#include "engine/map/MapBytes.h"

std::uint32_t MapNodeRecord::Size() const { return SizeFor(LocalCount(), ExternalCount()); }

std::vector<std::uint32_t> MapAttributePart::GetNeighbourIds() const {
  std::vector<std::uint32_t> ids;
  if (!IsValid()) return ids;
  const std::uint32_t at = NeighbourListOffset(NodeCount());
  if (at >= size_) return ids;
  const std::uint32_t count = data_[at];
  // A list that overruns the part gives no ids: 4 nodes and 2 ids need 137 + 1 + 6 = 144 bytes.
  if (at + 1 + 3ull * count > size_) return ids;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data_ + at + 1 + 3 * i;
    ids.push_back(p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16));
  }
  return ids;
}


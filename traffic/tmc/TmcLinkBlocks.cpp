#include "traffic/tmc/TmcLinkBlocks.h"

#include <cstring>
#include <vector>

#include "engine/NameCodec.h"
#include "engine/map/MapAttributeEntry.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapNameRecord.h"
#include "foundation/ByteReaders.h"

bool TmcLinkBlocks::LinkPoints(std::uint32_t element, bool atStart, MapPoint& point, MapPoint& neighbour) const {
  // The attribute record: the entries start at the part's u16 at byte 0, their count at byte 2.
  if (attributes_ == nullptr || attributesSize_ < 3 || geometry_ == nullptr) return false;
  const std::uint32_t entriesAt = ReadU16At(attributes_, 0);
  if (element >= attributes_[2] ||
      std::uint64_t{entriesAt} + MapAttributeEntry::kSize * (std::uint64_t{element} + 1) > attributesSize_) {
    return false;
  }
  const MapAttributeEntry record = MapAttributeEntry::Decode(attributes_ + entriesAt + MapAttributeEntry::kSize * element);
  const MapBlock block(geometry_, geometrySize_);
  if (!block.IsValid()) return false;
  const MapElement view = block.GetElementView(element);
  if (!view.IsValid()) return false;
  const MapPolyline polyline = view.GetPayload(nullptr);
  if (!polyline.IsValid()) return false;
  // An end at a node of another block carries its point in the polyline itself; its node byte
  // indexes the word table, so a polyline that claims that end is a node of this block is damaged.
  const bool drawnFirstExternal = polyline.SwapsNodes() ? record.LastNodeExternal() : record.FirstNodeExternal();
  const bool drawnLastExternal = polyline.SwapsNodes() ? record.FirstNodeExternal() : record.LastNodeExternal();
  if ((drawnFirstExternal && polyline.FirstIsNode()) || (drawnLastExternal && polyline.LastIsNode())) return false;
  std::vector<MapPoint> points;
  if (!block.GetPolylinePoints(polyline, record.firstNode, record.lastNode, points) ||
      points.size() < 2) {
    return false;
  }
  point = atStart ? points.front() : points.back();
  neighbour = atStart ? points[1] : points[points.size() - 2];
  return true;
}

bool TmcLinkBlocks::ReadElementNames(std::uint32_t element, const char*& preferred, char (&primary)[kNameSize]) const {
  preferred = nullptr;
  primary[0] = 0;
  if (names_ == nullptr) return false;
  MapNameRecord record;
  if (record.InitFromElement(names_, namesSize_, element) != 1) return false;
  std::uint8_t kind = 0;
  std::uint8_t subKind = 0;
  preferred = record.GetPreferredName(&kind, &subKind);
  std::uint8_t code = 0;
  if (const char* name = record.GetPrimaryName(&code)) {
    const std::size_t n = strnlen(name, kNameSize - 1);
    std::memcpy(primary, name, n);
    primary[n] = 0;
    TitleCaseName(primary);
  }
  return true;
}

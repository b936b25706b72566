// The readers of one block's parts, each over bytes as the map file would hand them: the geometry
// part with its attribute part (every element's polylines as points), the name part (every
// element's record and display name), a POI block (every record decoded and placed), an overview
// block (its lines, areas and symbols, as a query delivers them) and an LZMA stream (decoded into
// its declared size).
#include <algorithm>
#include <vector>

#include "engine/IntRect.h"
#include "engine/LayerQueryOutput.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/OverviewBlock.h"
#include "engine/map/LabelPool.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "engine/map/LzmaBlock.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapNameRecord.h"
#include "engine/map/PoiRecordReader.h"
#include "fuzz/FuzzTargets.h"

namespace {

void ReadGeometry(const std::uint8_t* geometry, std::uint32_t geometrySize, const std::uint8_t* attributes,
                  std::uint32_t attributesSize) {
  const MapBlock block(geometry, geometrySize);
  if (!block.IsValid()) return;
  const MapAttributePart attrs(attributes, attributesSize);
  std::vector<MapPoint> points;
  for (std::uint32_t e = 0; e < block.Head().elementCount; ++e) {
    const MapElement element = block.GetElementView(e);
    if (!element.IsValid()) continue;
    const auto entry = attrs.GetEntry(e);
    const std::uint8_t first = entry ? entry->firstNode : 0, last = entry ? entry->lastNode : 0;
    for (std::uint32_t p = 0; p < element.PolylineCount(); ++p) {
      const MapPolyline polyline = element.GetPolyline(p);
      if (!polyline.IsValid()) break;
      block.GetPolylinePoints(polyline, first, last, points);
    }
  }
}

void ReadNames(const std::uint8_t* part, std::uint32_t size) {
  char text[256];
  for (std::uint32_t e = 0; e < 64; ++e) {
    MapNameRecord record;
    if (record.InitFromElement(part, size, e) == 0) continue;
    std::uint8_t kind = 0, subKind = 0, code = 0;
    record.GetPreferredName(&kind, &subKind);
    record.BuildDisplayName(text, sizeof text, &kind, &code);
    for (std::uint32_t i = 0; i < record.GetTypedNameCount(); ++i) record.GetTypedName(i, &kind);
  }
  RunTable runs;
  BuildRunTable(part, size, runs);
}

// Every part of a POI block the map view and the searches read, each on its own: the position,
// flags, city index, link and object id of a record are read whether or not its texts decode, as
// the area search places a POI before it asks for its name.
void ReadPois(const std::uint8_t* data, std::uint32_t size) {
  const PoiBlock block(data, size);
  volatile std::uint32_t touched = static_cast<std::uint32_t>(block.OriginX()) + static_cast<std::uint32_t>(block.OriginY()) +
                                   block.Step() + block.CountryCode();
  for (std::uint32_t i = 0; i < block.CategoryCount(); ++i) {
    touched = touched + block.CategoryCode(i) + block.CategoryRecordCount(i) + block.CategoryFirstRecord(i);
  }
  std::uint32_t link = 0;
  for (std::uint32_t i = 0; i <= block.LinkCount(); ++i) touched = touched + (block.GetLink(i, link) ? link : 0);
  std::uint16_t cityRecord = 0, partNumber = 0;
  // One beyond each table's end, which must answer "none"; the city table has no count of its own.
  const std::uint32_t cities = std::min<std::uint32_t>(block.CityCount(), 256);
  for (std::uint32_t i = 0; i <= cities; ++i) {
    if (block.GetCity(i, cityRecord, partNumber)) touched = touched + cityRecord + partNumber;
  }
  for (std::uint32_t i = 0; i <= block.RecordCount(); ++i) {
    PoiRecordReader reader;
    reader.SetRecord(block.GetRecord(i), block);
    touched = touched + static_cast<std::uint32_t>(reader.GetX()) + static_cast<std::uint32_t>(reader.GetY()) + reader.GetFlags() +
              reader.GetCityIndex() + reader.GetObjectId() + (reader.GetLinkId(link) ? link : 0);
    if (!reader.Decode()) continue;
    for (const char* text : {reader.name, reader.houseNumber, reader.phone, reader.street, reader.city, reader.extraText}) {
      for (; text != nullptr && *text != 0; ++text) touched = touched + static_cast<unsigned char>(*text);
    }
  }
}

// Decoded twice: for a view of the whole map, and for one around the block's corner, where its
// lines are cut into runs.
void ReadOverview(const std::uint8_t* data, std::uint32_t size) {
  const OverviewBlock block(data, size);
  if (!block.IsValid()) return;
  constexpr std::int32_t kEdge = static_cast<std::int32_t>(OverviewBlock::kCoordinateLimit);
  const std::int32_t x = block.X(0), y = block.Y(0);
  const std::int32_t step = block.Step();
  const IntRect views[] = {IntRect(-kEdge, kEdge - 1, kEdge - 1, -kEdge),
                           IntRect(x, std::min(y + 64 * step, kEdge - 1), std::min(x + 64 * step, kEdge - 1), y)};
  for (const IntRect& view : views) {
    memorymap::HeapPool heap;
    LabelPool labels(64, &heap);
    LayerQueryOutput output(4096, 512, 256);
    output.labels = &labels;
    MapQueryProvider2::DecodeBlock(block, view, output);
  }
}

void ReadLzma(const std::uint8_t* data, std::uint32_t size) {
  std::uint32_t outSize = 0;
  if (!LzmaUncompressedSize(data, size, outSize) || outSize == 0) return;
  std::vector<std::uint8_t> out(outSize);
  DecodeLzmaBlock(data, size, out.data(), outSize);
}

}  // namespace

int FuzzMapBlocks(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 24)) return 0;
  // The first two bytes split the rest into a geometry part and an attribute part.
  const std::uint32_t rest = static_cast<std::uint32_t>(size - 2);
  const std::uint32_t split = (data[0] | (data[1] << 8)) % (rest + 1);
  ReadGeometry(data + 2, split, data + 2 + split, rest - split);
  ReadNames(data + 2, rest);
  ReadPois(data + 2, rest);
  ReadOverview(data + 2, rest);
  ReadLzma(data + 2, rest);
  return 0;
}

/*
 * Reads a compiled map file back into plain lists of roads, nodes, POIs, overview areas and lines,
 * so that tests can compare them with what went in. Parse keeps the file's bytes, decodes the
 * header and then runs three readers in turn. Each reader starts from words of the index
 * directory, walks index pages down to block entries and fetches the blocks through Decode. Damage
 * below the header and directory does not stop the reading: it is noted as text in problems, and
 * the piece concerned is left out or kept incomplete. The lists are appended to and not cleared,
 * so one object serves one file.
 */
#include "support/CompiledMap.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/map/BlockRef.h"
#include "engine/map/LzmaBlock.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapIndexPage.h"
#include "engine/map/MapNameRecord.h"
#include "engine/map/PoiRecordReader.h"

namespace {
// The size of object index pages, block index leaves and rect tree pages below the root; a rect
// tree's root has a size of its own in the directory.
constexpr std::uint32_t kPageSize = 8192;
}

bool CompiledMap::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  return Parse(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// Puts one stored part into out, either copied or expanded from LZMA. A failure is noted under the
// name in what, and out must then not be used. decodedBlocks goes up per part and only on success,
// so a sound road block counts three times: geometry, attributes and names.
bool CompiledMap::Decode(std::uint32_t offset, std::uint32_t size, bool compressed, std::vector<std::uint8_t>& out,
                         const std::string& what) {
  out.clear();
  // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
  // and pass. An empty part is refused as well.
  if (std::uint64_t{offset} + size > bytes_.size() || size == 0) {
    problems.push_back(what + ": outside the file");
    return false;
  }
  const std::uint8_t* stored = bytes_.data() + offset;
  if (!compressed) {
    out.assign(stored, stored + size);
    ++decodedBlocks;
    return true;
  }
  std::uint32_t plain = 0;
  // The plain size comes from the stored bytes themselves and is needed first, because out must
  // have its full length before the decoder writes into it.
  if (!LzmaUncompressedSize(stored, size, plain)) {
    problems.push_back(what + ": bad LZMA size");
    return false;
  }
  out.resize(plain);
  if (!DecodeLzmaBlock(stored, size, out.data(), plain)) {
    problems.push_back(what + ": LZMA data does not decode");
    return false;
  }
  ++decodedBlocks;
  return true;
}

// Returns false only when the header or the index directory does not fit into the bytes. Damage
// found later still gives true, so a caller has to look at problems too.
bool CompiledMap::Parse(std::vector<std::uint8_t> bytes) {
  bytes_ = std::move(bytes);
  if (bytes_.size() < kMapFileHeaderSize) return false;
  header = MapFileHeader::Decode(bytes_.data());
  if (header.directoryOffset == 0 || header.directoryOffset + kMapIndexDirectorySize > bytes_.size()) return false;
  const std::uint8_t* table = bytes_.data() + header.countryTableOffset;
  if (header.countryTableOffset != 0 && header.countryTableOffset + header.countryTableSize <= bytes_.size()) {
    // The country count is the 16-bit word at byte 1; from byte 3 follow 16-bit offsets, counted
    // from the start of the table, one per country. Byte 20 of the record found there is the
    // country's number. For i = 2 the offset is read at byte 7.
    const std::uint16_t n = ReadU16Le(table + 1);
    for (std::uint16_t i = 0; i < n; ++i) countries.push_back(table[ReadU16Le(table + 3 + 2 * i) + 20]);
  }
  for (std::uint32_t i = 0; i < header.levelTableSize / 4; ++i) {
    levelTable.push_back(ReadU32Le(bytes_.data() + header.levelTableOffset + 4 * i));
  }
  // The directory is an array of 32-bit words, and the IndexDirectoryWord values are word numbers,
  // hence the factor 4.
  const std::uint8_t* dir = bytes_.data() + header.directoryOffset;
  lowestId = ReadU32Le(dir + 4 * IndexDirectoryWord::kLowestId);
  highestId = ReadU32Le(dir + 4 * IndexDirectoryWord::kHighestId);
  ReadRoadBlocks();
  ReadPois();
  ReadOverview();
  return true;
}

// A road block's parts are found through two indexes: geometry and attributes through the block
// index, names through the object index. The object index is therefore read whole first. A part
// that fails gives up the block, a bad element only that element.
void CompiledMap::ReadRoadBlocks() {
  const std::uint8_t* dir = bytes_.data() + header.directoryOffset;
  // Object index: block id -> parts.
  std::map<std::uint32_t, ObjectIndexEntry> objects;
  // A struct rather than a lambda, because Page calls itself. The level count from the directory
  // ends the descent: level 1 is a leaf.
  struct Walk {
    CompiledMap& map;
    std::map<std::uint32_t, ObjectIndexEntry>& objects;
    void Page(std::uint32_t offset, std::uint32_t level) {
      if (offset + 8 > map.bytes_.size()) {
        map.problems.push_back("object index page outside the file");
        return;
      }
      const std::uint8_t* page = map.bytes_.data() + offset;
      // The last page may be cut short by the end of the file.
      const std::uint32_t size = std::min<std::uint64_t>(kPageSize, map.bytes_.size() - offset);
      if (level <= 1) {
        const std::uint32_t n = ObjectLeafCount(page, size);
        for (std::uint32_t i = 0; i < n; ++i) {
          const ObjectIndexEntry e = ObjectIndexEntry::Decode(page + 4 + 20 * i);
          // The low 24 bits are the block id, the bits above are flags. Should an id occur twice,
          // the later entry replaces the earlier.
          objects[e.idWord & 0xFFFFFF] = e;
        }
        return;
      }
      const std::uint32_t n = ObjectInnerCount(page, size);
      // A count of n goes with n + 1 children, hence the <=. With n = 2 the child offsets stand at
      // bytes 4, 12 and 20.
      for (std::uint32_t i = 0; i <= n; ++i) Page(ReadU32Le(page + 4 + 8 * i), level - 1);
    }
  };
  // Word 0 holds the number of levels, word 1 the root's offset. Without a root the map stays
  // empty, and blocks are then reported as not in the object index.
  if (ReadU32Le(dir + 4) != 0) Walk{*this, objects}.Page(ReadU32Le(dir + 4), ReadU32Le(dir));

  for (std::uint32_t level = 0; level < IndexDirectoryWord::kDetailLevels; ++level) {
    // The tree above the leaves is not needed: the leaves of a level are chained by the offset at
    // byte 4, and 0 ends the chain.
    std::uint32_t leaf = ReadU32Le(dir + 4 * IndexDirectoryWord::BlockFirstLeaf(level));
    while (leaf != 0) {
      if (leaf + 12 > bytes_.size()) {
        problems.push_back("block index leaf outside the file");
        break;
      }
      const std::uint8_t* page = bytes_.data() + leaf;
      const std::uint32_t n = RectLeafCount(page, kPageSize, RectTreeKind::kBlock);
      for (std::uint32_t i = 0; i < n; ++i) {
        const BlockIndexEntry e = BlockIndexEntry::Decode(page + 12 + 32 * i);
        const std::uint32_t id = e.idWord & 0xFFFFFF;
        // Noted before anything is decoded, so blockIds counts the index entries, those of broken
        // blocks included.
        blockIds.push_back(id);
        const std::string what = "block " + std::to_string(id);
        std::vector<std::uint8_t> geometry, attributes, names;
        // The attribute part is read with the header's largest block size as its length, so that
        // whole span must lie inside the file.
        if (!Decode(e.geometryOffset, e.geometrySize, e.idWord & BlockIndexEntry::kGeometryCompressed, geometry,
                    what + " geometry") ||
            !Decode(e.attributeOffset, header.largestBlockSize, e.idWord & BlockIndexEntry::kAttributeCompressed,
                    attributes, what + " attributes")) {
          continue;
        }
        const auto object = objects.find(id);
        if (object == objects.end()) {
          problems.push_back(what + ": not in the object index");
          continue;
        }
        if (!Decode(object->second.offsetC, object->second.sizeC, object->second.idWord & (1u << 26), names,
                    what + " names")) {
          continue;
        }
        const MapBlock block(geometry.data(), static_cast<std::uint32_t>(geometry.size()));
        if (!block.IsValid() || attributes.size() < 4) {
          problems.push_back(what + ": invalid geometry or attribute part");
          continue;
        }
        // The attribute part opens with the 16-bit offset of its 8-byte element entries and their
        // count in byte 2.
        const std::uint16_t entriesAt = ReadU16Le(attributes.data());
        const std::uint8_t entryCount = attributes[2];
        const MapAttributePart part(attributes.data(), static_cast<std::uint32_t>(attributes.size()));
        // This n is a node number and hides the leaf's entry count of the same name. Node 3 of
        // block 5 gets the key 0x503; nodes without links are left out.
        for (std::uint32_t n = 0; n < part.NodeCount(); ++n) {
          const MapNodeRecord record = part.GetNodeRecord(n);
          if (!record.IsValid() || record.LinkCount() == 0) continue;
          CompiledNode& node = nodes[(id << 8) | n];
          for (std::uint32_t k = 0; k < record.LinkCount(); ++k) {
            // The first LocalCount links lie in this block and get its id put in front; the others
            // are taken as stored, with bit 27 cleared. masks runs parallel to links.
            node.links.push_back(k < record.LocalCount() ? (id << 8) | record.LocalLink(k)
                                                         : record.ExternalLink(k - record.LocalCount()) & ~(1u << 27));
            node.masks.push_back(record.Mask(k));
          }
        }
        for (std::uint32_t el = 0; el < block.Head().elementCount; ++el) {
          CompiledRoad road;
          road.blockId = id;
          road.element = el;
          road.level = static_cast<std::uint8_t>(level);
          const MapElement element = block.GetElementView(el);
          // The entry has to fit up to its end: with entries at 100, element 2 needs 124 bytes.
          if (!element.IsValid() || el >= entryCount || entriesAt + 8u * (el + 1) > attributes.size()) {
            problems.push_back(what + ": element " + std::to_string(el) + " invalid");
            continue;
          }
          road.kind = element.Kind();
          // Must be decoded before the points and node ids below, which are read with it.
          road.entry = MapAttributeEntry::Decode(attributes.data() + entriesAt + 8 * el);
          road.blockCountry = part.PartByte();
          road.firstNodeId = part.FirstNodeId(road.entry, id).value_or(0);
          road.lastNodeId = part.LastNodeId(road.entry, id).value_or(0);
          const MapPolyline polyline = element.GetPayload(nullptr);
          if (!polyline.IsValid() ||
              !block.GetPolylinePoints(polyline, road.entry.firstNode, road.entry.lastNode, road.points)) {
            problems.push_back(what + ": element " + std::to_string(el) + " has no points");
            continue;
          }
          // An element without a name record is dropped although its points are good, so roads
          // holds only elements with both.
          MapNameRecord record;
          if (record.InitFromElement(names.data(), static_cast<std::uint32_t>(names.size()), el) != 1) {
            problems.push_back(what + ": element " + std::to_string(el) + " has no name record");
            continue;
          }
          road.category = record.GetCategory();
          std::uint8_t code = 0;
          if (const char* name = record.GetPrimaryName(&code)) road.name = name;
          for (std::uint32_t t = 0; t < record.GetTypedNameCount(); ++t) {
            std::uint8_t kind = 0;
            const char* text = record.GetTypedName(t, &kind);
            // A missing text is kept as an empty one, so that numbers and numberKinds stay in
            // step.
            road.numbers.emplace_back(text != nullptr ? text : "");
            road.numberKinds.push_back(record.GetNameKind(t));
          }
          std::uint8_t preferredKind = 0;
          std::uint8_t preferredSubKind = 0;
          if (const char* preferred = record.GetPreferredName(&preferredKind, &preferredSubKind)) road.preferred = preferred;
          roads.push_back(std::move(road));
        }
      }
      leaf = ReadU32Le(page + 4);
    }
  }
}

// Collects the leaf entries of a tree as raw bytes, because their layout and size differ: 28 bytes
// for POIs, 24 for the overview. The caller picks them apart. A root or level count of 0 means an
// empty tree.
void CompiledMap::ReadRectTree(std::uint32_t root, std::uint32_t rootSize, std::uint32_t levels,
                               std::uint32_t entrySize, std::vector<std::vector<std::uint8_t>>& entries) {
  struct Walk {
    CompiledMap& map;
    std::uint32_t entrySize;
    std::vector<std::vector<std::uint8_t>>& entries;
    void Page(std::uint32_t offset, std::uint32_t size, std::uint32_t level) {
      if (offset + 12 > map.bytes_.size()) {
        map.problems.push_back("index page outside the file");
        return;
      }
      size = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(map.bytes_.size() - offset));
      const std::uint8_t* page = map.bytes_.data() + offset;
      if (level <= 1) {
        const std::uint32_t n = ReadU32Le(page + 8);
        // The count is read straight from the page, so it is checked here: a full page of 8192
        // bytes holds at most 292 entries of 28 bytes.
        if (12 + n * entrySize > size) {
          map.problems.push_back("index leaf count beyond its page");
          return;
        }
        for (std::uint32_t i = 0; i < n; ++i) entries.emplace_back(page + 12 + i * entrySize, page + 12 + (i + 1) * entrySize);
        return;
      }
      const std::uint32_t n = RectInnerCount(page, size);
      // Inner entries take 20 bytes each from byte 4 on, with the child's offset in the last four.
      for (std::uint32_t i = 0; i < n; ++i) Page(ReadU32Le(page + 4 + 20 * i + 16), kPageSize, level - 1);
    }
  };
  if (root != 0 && levels != 0) Walk{*this, entrySize, entries}.Page(root, rootSize, levels);
}

// Goes through the POI tree's blocks category by category. One header flag says for all POI blocks
// whether they are compressed; the category comes from the block, not from the record.
void CompiledMap::ReadPois() {
  const std::uint8_t* dir = bytes_.data() + header.directoryOffset;
  std::vector<std::vector<std::uint8_t>> entries;
  ReadRectTree(ReadU32Le(dir + 4 * IndexDirectoryWord::kPoiRoot), ReadU32Le(dir + 4 * IndexDirectoryWord::kPoiRootSize),
               ReadU32Le(dir + 4 * IndexDirectoryWord::kPoiLevels), 28, entries);
  for (const auto& e : entries) {
    std::vector<std::uint8_t> data;
    if (!Decode(ReadU32Le(&e[16]), ReadU32Le(&e[20]), (header.flags & kMapFlagPoiCompressed) != 0, data, "POI block")) {
      continue;
    }
    const PoiBlock block(data.data(), static_cast<std::uint32_t>(data.size()));
    if (!block.IsValid()) {
      problems.push_back("invalid POI block");
      continue;
    }
    for (std::uint32_t c = 0; c < block.CategoryCount(); ++c) {
      for (std::uint32_t k = 0; k < block.CategoryRecordCount(c); ++k) {
        PoiRecordReader reader;
        const std::uint8_t* record = block.GetRecord(block.CategoryFirstRecord(c) + k);
        reader.SetRecord(record, block);
        if (record == nullptr || !reader.Decode()) {
          problems.push_back("POI record does not decode");
          continue;
        }
        CompiledPoi poi{block.CategoryCode(c), reader.GetX(), reader.GetY(), reader.name,
                        reader.houseNumber, reader.phone, reader.street, reader.city, reader.extraText};
        poi.texts = (record[0] & PoiRecordReader::kFlagStreetCity) != 0;
        // Only a POI without street and city texts needs a link. A link or city that cannot be
        // looked up is noted, but the POI is still kept.
        if (!poi.texts && !reader.GetLinkId(poi.link)) problems.push_back("POI link outside the link table");
        // The marker value is no index into the city table and must not be looked up.
        if (reader.GetCityIndex() != PoiRecordReader::kExtraTextMarker &&
            !block.GetCity(reader.GetCityIndex(), poi.cityRecord, poi.cityPart)) {
          problems.push_back("POI city outside the city table");
        }
        poi.country = block.CountryCode();
        pois.push_back(std::move(poi));
      }
    }
  }
}

// Each detail level has a tree of its own. A block holds a 29-byte head, a table of category
// bytes, the area groups' table and the line groups' table, with 16-bit offsets to the shapes.
// Coordinates are counted in steps from the block's minimum corner.
void CompiledMap::ReadOverview() {
  const std::uint8_t* dir = bytes_.data() + header.directoryOffset;
  for (std::uint32_t level = 0; level < IndexDirectoryWord::kDetailLevels; ++level) {
    std::vector<std::vector<std::uint8_t>> entries;
    ReadRectTree(ReadU32Le(dir + 4 * IndexDirectoryWord::OverviewRoot(level)),
                 ReadU32Le(dir + 4 * IndexDirectoryWord::OverviewRootSize(level)),
                 ReadU32Le(dir + 4 * IndexDirectoryWord::OverviewLevels(level)), 24, entries);
    for (const auto& e : entries) {
      std::vector<std::uint8_t> d;
      if (!Decode(ReadU32Le(&e[16]), ReadU16Le(&e[20]), (header.flags & kMapFlagOverviewCompressed) != 0, d,
                  "overview block")) {
        continue;
      }
      if (d.size() < 29) {
        problems.push_back("overview block shorter than its head");
        continue;
      }
      const std::int32_t minX = ReadI32Le(d.data()), minY = ReadI32Le(d.data() + 4);
      const std::uint16_t step = ReadU16Le(d.data() + 16);
      const std::uint8_t groups = d[18];
      const std::uint16_t areaEnd = ReadU16Le(d.data() + 22);
      // Byte 28 is the length of the category table. With 3 categories and 2 area groups, the area
      // groups' table starts at 32 and the line groups' at 38.
      const std::size_t groupsAt = 29 + d[28];
      if (areaEnd > d.size() || groupsAt + 3u * groups > d.size()) {
        problems.push_back("overview block offsets beyond the block");
        continue;
      }
      for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint8_t style = d[groupsAt + 3 * g];
        std::size_t at = ReadU16Le(&d[groupsAt + 3 * g + 1]);
        // A group has no length of its own: it ends where the next one starts, the last at
        // areaEnd.
        const std::size_t end = g + 1 < groups ? ReadU16Le(&d[groupsAt + 3 * (g + 1) + 1]) : areaEnd;
        while (at < end) {
          // The number of moves after the first point, so an area has n + 1 points and takes 6 + 2
          // * n bytes.
          const std::uint32_t n = ReadU16Le(&d[at]) >> 1;
          if (at + 6 + 2 * n > end) {
            problems.push_back("overview area beyond its group");
            // Without a valid length the next area's start is unknown, so the rest of this group
            // is given up; the next group has its own offset.
            break;
          }
          CompiledArea area{level, style, {}};
          std::int32_t x = ReadU16Le(&d[at + 2]), y = ReadU16Le(&d[at + 4]);
          area.points.emplace_back(minX + step * x, minY + step * y);
          for (std::uint32_t i = 0; i < n; ++i) {
            // An area's moves are the upper seven bits of each signed byte: 0x0A moves by 5, 0xFB
            // by -3. Sums are kept in steps and scaled only when a point is stored.
            x += static_cast<std::int8_t>(d[at + 6 + 2 * i]) >> 1;
            y += static_cast<std::int8_t>(d[at + 7 + 2 * i]) >> 1;
            area.points.emplace_back(minX + step * x, minY + step * y);
          }
          areas.push_back(std::move(area));
          at += 6 + 2 * n;
        }
      }
      const std::uint8_t lineGroups = d[19];
      const std::size_t lineGroupsAt = groupsAt + 3u * groups;
      const std::uint16_t lineEnd = ReadU16Le(d.data() + 24);
      if (lineEnd > d.size() || lineGroupsAt + 3u * lineGroups > d.size()) {
        problems.push_back("overview line offsets beyond the block");
        // The areas read above stay in the list; only the block's lines are skipped.
        continue;
      }
      for (std::uint32_t g = 0; g < lineGroups; ++g) {
        const std::uint8_t code = d[lineGroupsAt + 3 * g];
        std::size_t at = ReadU16Le(&d[lineGroupsAt + 3 * g + 1]);
        const std::size_t end = g + 1 < lineGroups ? ReadU16Le(&d[lineGroupsAt + 3 * (g + 1) + 1]) : lineEnd;
        while (at < end) {
          // The low bit says that a name follows the points, the rest is the number of moves: 7
          // means 3 moves and a name after 12 bytes.
          const std::uint16_t w = ReadU16Le(&d[at]);
          const std::uint32_t n = w >> 1;
          if (at + 6 + 2 * n > end) {
            problems.push_back("overview line beyond its group");
            break;
          }
          CompiledLine line{level, code, {}, {}, 0, 0};
          std::int32_t x = ReadU16Le(&d[at + 2]), y = ReadU16Le(&d[at + 4]);
          line.points.emplace_back(minX + step * x, minY + step * y);
          for (std::uint32_t i = 0; i < n; ++i) {
            // Unlike an area's, a line's move uses the whole signed byte, -128 to 127.
            x += static_cast<std::int8_t>(d[at + 6 + 2 * i]);
            y += static_cast<std::int8_t>(d[at + 7 + 2 * i]);
            line.points.emplace_back(minX + step * x, minY + step * y);
          }
          at += 6 + 2 * n;
          if (w & 1) {
            if (at >= end) {
              problems.push_back("overview line name beyond its group");
              break;
            }
            // One byte holds the name's kind in its low 3 bits and a category index above: 0x13 is
            // kind 3 and index 2, so the category is byte 31 of the block. An index beyond the
            // table gives 0.
            line.nameKind = d[at] & 7;
            const std::uint8_t index = d[at] >> 3;
            line.category = index < d[28] ? d[29 + index] : 0;
            const auto* text = reinterpret_cast<const char*>(&d[at + 1]);
            // The text ends at a zero byte, or at the group's end if there is none, so reading
            // cannot run on into other data.
            line.name.assign(text, strnlen(text, end - at - 1));
            // Steps over the kind byte, the text and its closing zero: 5 bytes for a name of 3
            // characters.
            at += 2 + line.name.size();
          }
          lines.push_back(std::move(line));
        }
      }
    }
  }
}

/*
 * Assembles a map file from a fixed-size header, a run of data blocks and a tail of index trees
 * and tables. The Add methods append block bytes at once, to memory or to a spool file, and
 * remember offset, size and bounds; the setters only record header and table values. LayOutTail
 * later turns those notes into index pages, directory, country table, level table and search
 * indexes, filling in a header copy on the way. Build joins the pieces in memory and WriteFile
 * saves them, while FinishSpool completes the spool file in place. Spooling has to be chosen
 * before the first block is added.
 */
#include "tools/mapwriter/MapFileWriter.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include "engine/map/BlockRef.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapIndexPage.h"
#include "tools/mapwriter/KeyedTreeWriter.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"

namespace {

// Country table: byte 0 not read, u16 entry count at 1, u16 entry offsets from 3 (see
// engine/map/MapCountryTable.h for the entry's fields).
constexpr std::uint32_t kCountryEntrySize = MapCountryTable::kSubEntriesAt;  // without sub-entries

}  // namespace

// Prints offset, stored size and storage form, for instance "StoredBlock{@4096, 120 lzma}" for a
// compressed block of 120 bytes at 4096.
std::ostream& operator<<(std::ostream& os, const StoredBlock& b) {
  return os << "StoredBlock{@" << b.offset << ", " << b.storedSize << (b.compressed ? " lzma}" : " raw}");
}

MapFileWriter::MapFileWriter() = default;

// Non-empty bounds set here are kept as they are. If they stay empty, LayOutTail uses the union of
// the indexed map blocks' bounds instead.
void MapFileWriter::SetBounds(const IntRect& bounds) { header_.bounds = bounds; }

void MapFileWriter::SetRegion(std::uint8_t worldRegion, std::uint8_t vehicleType) {
  header_.worldRegion = worldRegion;
  header_.vehicleType = vehicleType;
}

// POI and overview index entries have no compression bit of their own, so these two header bits
// speak for all blocks of their kind. Choose them before adding the first such block; changing
// them later would misdescribe the bytes already stored.
void MapFileWriter::SetCompressedKinds(bool overviewBlocks, bool poiBlocks) {
  header_.flags = (overviewBlocks ? kMapFlagOverviewCompressed : 0) | (poiBlocks ? kMapFlagPoiCompressed : 0);
}

// Zero means "derive it": LayOutTail then takes the highest level among the indexed map blocks
// plus one.
void MapFileWriter::SetLevelCount(std::uint32_t levels) { header_.levelCount = levels; }

void MapFileWriter::SetCounts(std::int32_t first, std::int32_t second) {
  header_.firstCount = first;
  header_.secondCount = second;
}

// Acts as a lower limit, since LayOutTail raises the value to the largest stored attribute part
// but does not reduce it.
void MapFileWriter::SetLargestBlockSize(std::uint32_t bytes) { header_.largestBlockSize = bytes; }

// The table in the file has a fixed size with four bytes per threshold. A longer list is refused
// and leaves an earlier table untouched.
bool MapFileWriter::SetLevelThresholds(const std::vector<std::uint32_t>& thresholds) {
  if (thresholds.size() > kMapLevelTableSize / 4) return false;
  levelThresholds_ = thresholds;
  // Fills only the slots behind the given thresholds with the unused mark, so the table can be
  // written out at its full size.
  levelThresholds_.resize(kMapLevelTableSize / 4, kMapLevelUnused);
  hasLevelTable_ = true;
  return true;
}

void MapFileWriter::AddCountry(std::uint8_t countryCode) {
  MapCountrySpec spec;
  spec.code = countryCode;
  AddCountry(spec);
}

// Checks the limits before storing anything: the country table keeps the two index sizes in 16
// bits and the number of traffic entries in one byte. The pages behind an index do not count
// towards its 65535 bytes.
bool MapFileWriter::AddCountry(const MapCountrySpec& spec) {
  if (spec.placeNameIndex.size() > 0xFFFF || spec.postcodeIndex.size() > 0xFFFF || spec.trafficEntries.size() > 255) {
    error_ = "a name index beyond 65535 bytes or more than 255 traffic entries";
    return false;
  }
  Country c{spec, {}, {}};
  c.placeNames = StoreIndex(spec.placeNameIndex, spec.placeNamePages);
  c.postcodes = StoreIndex(spec.postcodeIndex, spec.postcodePages);
  countries_.push_back(std::move(c));
  return true;
}

// Stores an index block with its pages directly behind it, but reports only the index block's
// size. With a block of 400 bytes and 5000 bytes of pages, 5400 bytes are appended and storedSize
// is 400. An empty block stores nothing, and its pages are dropped too.
StoredBlock MapFileWriter::StoreIndex(const std::vector<std::uint8_t>& block, const std::vector<std::uint8_t>& pages) {
  if (block.empty()) return {};
  std::vector<std::uint8_t> bytes = block;
  bytes.insert(bytes.end(), pages.begin(), pages.end());
  StoredBlock stored = AddRawBlock(bytes);
  stored.storedSize = static_cast<std::uint32_t>(block.size());
  return stored;
}

// Gives a country added earlier its name indexes. New blocks are appended and the country's
// references replaced; bytes stored for it before stay where they are, because the block area only
// grows.
bool MapFileWriter::SetCountryIndexes(std::uint8_t countryCode, const std::vector<std::uint8_t>& placeNameIndex,
                                      const std::vector<std::uint8_t>& placeNamePages,
                                      const std::vector<std::uint8_t>& postcodeIndex,
                                      const std::vector<std::uint8_t>& postcodePages) {
  const auto it = std::find_if(countries_.begin(), countries_.end(), [&](const Country& c) { return c.spec.code == countryCode; });
  if (it == countries_.end() || placeNameIndex.size() > 0xFFFF || postcodeIndex.size() > 0xFFFF) {
    error_ = "name indexes of an unknown country or beyond 65535 bytes";
    return false;
  }
  it->placeNames = StoreIndex(placeNameIndex, placeNamePages);
  it->postcodes = StoreIndex(postcodeIndex, postcodePages);
  return true;
}

// Stores one TMC table as a raw block and adds a descriptor for it to the country, which must have
// been added first. All checks and the layout come before the append, so a refused table leaves
// both the blocks and the country unchanged. The laid-out parts are handed back if the caller
// passes a place for them.
bool MapFileWriter::AddTmcTable(std::uint8_t countryCode, std::uint8_t tmcCountryCode, const TmcTableSpec& table,
                                TmcTableParts* parts) {
  const auto country =
      std::find_if(countries_.begin(), countries_.end(), [&](const Country& c) { return c.spec.code == countryCode; });
  if (country == countries_.end()) {
    error_ = "a TMC table of a country the file does not have";
    return false;
  }
  MapCountrySpec& spec = country->spec;
  // A country entry has room for one traffic key, so the first table settles it and later ones
  // must bring the same code.
  if (!spec.trafficEntries.empty() && spec.trafficKey != tmcCountryCode) {
    error_ = "a second TMC country code for one country";
    return false;
  }
  if (spec.trafficEntries.size() >= 255) {
    error_ = "more than 255 TMC tables in one country";
    return false;
  }
  TmcTableWriter writer;
  TmcTableParts laidOut;
  // The table is laid out for the position it will occupy, so no other block may be appended
  // between this line and AppendBlock.
  const auto base = BlocksEnd();
  if (!writer.Write(table, base, laidOut)) {
    error_ = "TMC table " + std::to_string(table.tableNumber) + ": " + writer.Error();
    return false;
  }
  AppendBlock(laidOut.bytes, false);
  // Descriptor layout: table number at 0, depth at 1, root offset as u32 at 2, directory offset as
  // u32 at 6 and directory size as u16 at 10. BuildCountryTable copies it unchanged behind the
  // country's entry.
  std::array<std::uint8_t, MapCountryTable::kSubEntrySize> descriptor{};
  descriptor[0] = table.tableNumber;
  descriptor[1] = static_cast<std::uint8_t>(laidOut.depth);
  WriteU32Le(descriptor.data() + 2, laidOut.rootOffset);
  WriteU32Le(descriptor.data() + 6, laidOut.directoryOffset);
  WriteU16Le(descriptor.data() + 10, static_cast<std::uint16_t>(laidOut.directorySize));
  spec.trafficKey = tmcCountryCode;
  spec.trafficEntries.push_back(descriptor);
  // Comes last because the move empties laidOut, whose fields the descriptor still needed above.
  if (parts != nullptr) *parts = std::move(laidOut);
  return true;
}

// Encodes a city record and stores its main, middle and trailing parts as one raw block. The
// record reaches its country's search index only when the tail is laid out, so here just its
// location is kept.
bool MapFileWriter::AddCityRecord(std::uint8_t countryCode, const CityRecordSpec& record) {
  error_.clear();
  if (std::none_of(countries_.begin(), countries_.end(), [&](const Country& c) { return c.spec.code == countryCode; })) {
    error_ = "record " + std::to_string(record.number) + " of a country the file does not have";
    return false;
  }
  // Numbers must be unique across the whole file, not just within one country, as the comparison
  // ignores the country code.
  if (std::any_of(records_.begin(), records_.end(), [&](const StoredRecord& r) { return r.number == record.number; })) {
    error_ = "record number " + std::to_string(record.number) + " used twice";
    return false;
  }
  CityRecordWriter writer;
  EncodedCityRecord encoded;
  if (!writer.Encode(record, encoded)) {
    error_ = "record " + std::to_string(record.number) + ": " + writer.Error();
    return false;
  }
  std::vector<std::uint8_t> bytes = encoded.main;
  bytes.insert(bytes.end(), encoded.middle.begin(), encoded.middle.end());
  bytes.insert(bytes.end(), encoded.trailing.begin(), encoded.trailing.end());
  const StoredBlock stored = AddRawBlock(bytes);
  // Total, middle and trailing sizes are enough to find each part: with 100, 30 and 20 the main
  // part fills the first 50 bytes, the middle starts at 50 and the trailing part at 80.
  records_.push_back({countryCode, record.number, stored.offset, stored.storedSize,
                      static_cast<std::uint32_t>(encoded.middle.size()),
                      static_cast<std::uint32_t>(encoded.trailing.size())});
  return true;
}

// Requests a directory even if no blocks are indexed. When there are indexed map blocks,
// LayOutTail stores the level count and root of the object tree it builds itself.
void MapFileWriter::SetObjectIndex(std::uint32_t levels, std::uint32_t rootOffset) {
  hasDirectory_ = true;
  directory_.SetWord(0, levels);
  directory_.SetWord(1, rootOffset);
}

StoredBlock MapFileWriter::AddRawBlock(std::span<const std::uint8_t> content) {
  return AppendBlock(content, false);
}

// An empty result from the encoder counts as failure: nothing is appended and a default
// StoredBlock is returned.
StoredBlock MapFileWriter::AddCompressedBlock(std::span<const std::uint8_t> content) {
  const std::vector<std::uint8_t> stored = EncodeLzmaBlock(content);
  if (stored.empty()) return {};
  return AppendBlock(stored, true);
}

// The one place where block bytes enter the file. They go either to the open spool or to the
// memory buffer, and the matching byte count grows with them, which keeps BlocksEnd correct for
// the next block.
StoredBlock MapFileWriter::AppendBlock(std::span<const std::uint8_t> stored, bool compressed) {
  StoredBlock block;
  // Has to be read before the bytes are added, otherwise it would give the end of this block
  // instead of its start.
  block.offset = BlocksEnd();
  block.storedSize = static_cast<std::uint32_t>(stored.size());
  block.compressed = compressed;
  if (spool_.is_open()) {
    spool_.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
    spooledBytes_ += stored.size();
  } else {
    blocks_.insert(blocks_.end(), stored.begin(), stored.end());
  }
  return block;
}

// File offset at which the next block will start, with the header's space counted in. Block
// offsets are therefore absolute from the beginning, though the header is filled in last. Offsets
// have 32 bits, which limits the block area to 4 GiB.
std::uint32_t MapFileWriter::BlocksEnd() const {
  return static_cast<std::uint32_t>(kMapFileHeaderSize + blocks_.size() + spooledBytes_);
}

// Switches block storage from memory to a file, truncating whatever the path held. It is refused
// once a block has been added, because that block would sit in memory while its successors went to
// the spool.
bool MapFileWriter::SpoolBlocksTo(const std::string& path) {
  if (BlocksEnd() != kMapFileHeaderSize) return false;
  spool_.open(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!spool_.is_open()) return false;
  // Room for the header, which is written last.
  const std::vector<char> header(kMapFileHeaderSize, 0);
  return static_cast<bool>(spool_.write(header.data(), static_cast<std::streamsize>(header.size())));
}

// Completes the spool file in place: the tail goes behind the blocks, then the real header
// replaces the zeros at the start. The callback may alter the encoded header bytes before they are
// written. Returns false if no spool is open or a write failed.
bool MapFileWriter::FinishSpool(const std::function<void(std::uint8_t* header)>& patchHeader,
                                std::uint64_t& fileSize) {
  if (!spool_.is_open()) return false;
  // Works on a copy, so that values LayOutTail derives do not end up in header_ as if the caller
  // had set them.
  MapFileHeader header = header_;
  const std::vector<std::uint8_t> tail = LayOutTail(BlocksEnd(), header);
  std::vector<std::uint8_t> headerBytes(kMapFileHeaderSize, 0);
  header.Encode(headerBytes.data());
  if (patchHeader) patchHeader(headerBytes.data());
  spool_.seekp(0, std::ios::end);
  spool_.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  spool_.seekp(0);
  spool_.write(reinterpret_cast<const char*>(headerBytes.data()), static_cast<std::streamsize>(headerBytes.size()));
  fileSize = std::uint64_t{BlocksEnd()} + tail.size();
  // A stream stays in its failed state, so this one test after the flush also covers the earlier
  // seeks and writes.
  const bool written = static_cast<bool>(spool_.flush());
  spool_.close();
  return written;
}

// Lays out the country table from countries_ and one CountryIndex per country in the same order.
// The table's size does not depend on the index values, which lets LayOutTail reserve it with
// zeros and overwrite it later.
std::vector<std::uint8_t> MapFileWriter::BuildCountryTable(const std::vector<CountryIndex>& indexes) const {
  const std::size_t count = countries_.size();
  // Entries start behind the count and the offset list: with two countries the first entry is at 3
  // + 2 * 2 = 7.
  std::vector<std::uint8_t> table(3 + 2 * count, 0);
  WriteU16Le(table.data() + 1, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const Country& c = countries_[i];
    const std::size_t entry = table.size();
    table.resize(entry + kCountryEntrySize + MapCountryTable::kSubEntrySize * c.spec.trafficEntries.size(), 0);
    WriteU16Le(table.data() + 3 + 2 * i, static_cast<std::uint16_t>(entry));
    // Pointers into the table are taken only after the resize, which may move its storage.
    std::uint8_t* record = table.data() + entry + MapCountryTable::kRecordAt;
    record[MapCountryTable::kRecordCodeAt] = c.spec.code;
    record[MapCountryTable::kRecordFlagsAt] = c.spec.flags;
    WriteU32Le(record + MapCountryTable::kRecordIndexDepthAt, indexes[i].levels);
    WriteU32Le(record + MapCountryTable::kRecordIndexRootAt, indexes[i].root);
    WriteU32Le(record + MapCountryTable::kPlaceNameIndexAt, c.placeNames.offset);
    WriteU16Le(record + MapCountryTable::kPlaceNameIndexAt + 4, static_cast<std::uint16_t>(c.placeNames.storedSize));
    WriteU32Le(record + MapCountryTable::kPostcodeIndexAt, c.postcodes.offset);
    WriteU16Le(record + MapCountryTable::kPostcodeIndexAt + 4, static_cast<std::uint16_t>(c.postcodes.storedSize));
    table[entry + MapCountryTable::kKeyAt] = c.spec.trafficKey;
    table[entry + MapCountryTable::kSubCountAt] = static_cast<std::uint8_t>(c.spec.trafficEntries.size());
    for (std::size_t s = 0; s < c.spec.trafficEntries.size(); ++s) {
      std::copy(c.spec.trafficEntries[s].begin(), c.spec.trafficEntries[s].end(),
                table.begin() + static_cast<std::ptrdiff_t>(entry + kCountryEntrySize + MapCountryTable::kSubEntrySize * s));
    }
  }
  return table;
}

// Appends one record tree per country and then the tree over the POI blocks to the tail. The POI
// tree's position goes into the header; the record trees' levels and roots are returned in country
// order for the country table.
std::vector<MapFileWriter::CountryIndex> MapFileWriter::AppendSearchIndexes(std::uint32_t base,
                                                                            std::vector<std::uint8_t>& file,
                                                                            MapFileHeader& header) const {
  std::vector<CountryIndex> indexes(countries_.size());
  for (std::size_t i = 0; i < countries_.size(); ++i) {
    std::vector<KeyedTreeEntry> entries;
    for (const StoredRecord& r : records_) {
      if (r.country != countries_[i].spec.code) continue;
      // The entry repeats the key and adds the location, five u32 values in all: number, offset,
      // total size, middle size and trailing size.
      KeyedTreeEntry e{r.number, std::vector<std::uint8_t>(kRecordLocationSize)};
      WriteU32Le(e.bytes.data(), r.number);
      WriteU32Le(e.bytes.data() + 4, r.offset);
      WriteU32Le(e.bytes.data() + 8, r.total);
      WriteU32Le(e.bytes.data() + 12, r.middle);
      WriteU32Le(e.bytes.data() + 16, r.trailing);
      entries.push_back(std::move(e));
    }
    // Two countries with one code share one index (the table is searched from its last entry).
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // Each tree is built in its own buffer and told its place in the file, base plus the tail
    // written so far. It must be appended before the next one is started, or both would claim the
    // same offsets.
    std::vector<std::uint8_t> nodes;
    const KeyedTreeLayout t = WriteKeyedTree(entries, kRecordIndexNodeSize, searchCapacity_,
                                             static_cast<std::uint32_t>(base + file.size()), nodes);
    file.insert(file.end(), nodes.begin(), nodes.end());
    indexes[i] = {t.levels, t.root};
  }
  std::vector<KeyedTreeEntry> blocks;
  for (std::size_t i = 0; i < poiBlocks_.size(); ++i) {
    // Keys count from 1 and match the ids AddEncodedPoiBlock returned. They are ascending already,
    // so no sort is needed.
    KeyedTreeEntry e{static_cast<std::uint32_t>(i + 1), std::vector<std::uint8_t>(kObjectBlockEntrySize)};
    WriteU32Le(e.bytes.data(), e.key);
    WriteU32Le(e.bytes.data() + 4, poiBlocks_[i].stored.offset);
    WriteU32Le(e.bytes.data() + 8, poiBlocks_[i].stored.storedSize);
    blocks.push_back(std::move(e));
  }
  std::vector<std::uint8_t> pages;
  const KeyedTreeLayout t =
      WriteKeyedTree(blocks, kObjectBlockPageSize, searchCapacity_, static_cast<std::uint32_t>(base + file.size()), pages);
  file.insert(file.end(), pages.begin(), pages.end());
  // Without tree levels the header says there is no index and gives a root size of 0.
  header.objectBlockIndex = t.levels != 0 ? 1 : 0;
  header.objectBlockLevels = t.levels;
  header.objectBlockRoot = t.root;
  header.objectBlockRootSize = t.levels != 0 ? kObjectBlockPageSize : 0;
  return indexes;
}

// Assigns the next file id. A level above 7 or an exhausted id range is refused without using up
// an id; a failure later, while encoding or storing, leaves a gap in the numbering.
std::uint32_t MapFileWriter::AddMapBlock(std::uint32_t level, const MapBlockParts& parts, const MapBlockOptions& options) {
  if (level > 7 || nextFileId_ > MapBlockId::kFileIdMask) return kNoBlockId;
  return AddMapBlockWithId(MapBlockId::Make(level, nextFileId_++), parts, options);
}

// Does the encoding without touching a writer, so it can run ahead of AddEncodedMapBlock, which
// alone decides a block's position in the file. Geometry and attributes are both required: if
// either is empty, the flag stays false and no part is encoded. Names may be empty.
EncodedMapBlock EncodeMapBlock(const MapBlockParts& parts, const MapBlockOptions& options) {
  EncodedMapBlock out;
  out.bounds = parts.bounds;
  out.options = options;
  out.hasGeometryAndAttributes = !parts.geometry.empty() && !parts.attributes.empty();
  if (!out.hasGeometryAndAttributes) return out;
  auto encode = [](const std::vector<std::uint8_t>& part, bool compressed) {
    return compressed ? EncodeLzmaBlock(part) : part;
  };
  out.attributes = encode(parts.attributes, options.compressAttributes);
  out.geometry = encode(parts.geometry, options.compressGeometry);
  out.names = encode(parts.names, options.compressNames);
  return out;
}

// For a compressed part, empty means that there is nothing to store, so no block is made. An empty
// raw part still gets the current end as its offset, with size 0.
StoredBlock MapFileWriter::StoreEncoded(std::span<const std::uint8_t> encoded, bool compressed) {
  if (compressed && encoded.empty()) return {};
  return AppendBlock(encoded, compressed);
}

std::uint32_t MapFileWriter::AddMapBlockWithId(std::uint32_t id, const MapBlockParts& parts,
                                               const MapBlockOptions& options) {
  if (id > MapBlockId::kMask) return kNoBlockId;
  return AddEncodedMapBlock(id, EncodeMapBlock(parts, options));
}

// Stores the three parts one after another and registers the block for LayOutTail. Attributes and
// geometry must not be empty. The attribute size has no 16-bit limit because no index entry
// carries it; it feeds the header's largest block size instead.
std::uint32_t MapFileWriter::AddEncodedMapBlock(std::uint32_t id, const EncodedMapBlock& encoded) {
  // Parts B and C of the object index carry 16-bit sizes.
  if (id > MapBlockId::kMask || !encoded.hasGeometryAndAttributes) return kNoBlockId;
  const MapBlockOptions& options = encoded.options;
  IndexedBlock block;
  block.id = id;
  block.bounds = encoded.bounds;
  block.attributes = StoreEncoded(encoded.attributes, options.compressAttributes);
  block.geometry = StoreEncoded(encoded.geometry, options.compressGeometry);
  block.names = StoreEncoded(encoded.names, options.compressNames);
  if (block.attributes.storedSize == 0 || block.geometry.storedSize == 0 || block.geometry.storedSize > 0xFFFF ||
      block.names.storedSize > 0xFFFF) {
    return kNoBlockId;
  }
  indexedBlocks_.push_back(block);
  // Grows in step with indexedBlocks_, so the same position in both vectors means the same block.
  // Bits 24 to 27 stand for compressed attributes, geometry and names and for the neighbour flag;
  // compressed attributes and names alone give 0x05000000. They sit above the id bits, so both fit
  // in one word.
  indexedFlags_.push_back((options.compressAttributes ? 1u << 24 : 0) | (options.compressGeometry ? 1u << 25 : 0) |
                          (options.compressNames ? 1u << 26 : 0) | (options.neighbourFlag ? 1u << 27 : 0));
  return id;
}

std::vector<std::uint8_t> MapFileWriter::EncodeBlock(std::span<const std::uint8_t> content, bool compressed) {
  return compressed ? EncodeLzmaBlock(content) : std::vector<std::uint8_t>(content.begin(), content.end());
}

std::uint32_t MapFileWriter::AddPoiBlock(std::span<const std::uint8_t> content, const IntRect& bounds) {
  // Repeats the check of AddEncodedPoiBlock to avoid encoding a block that would be refused
  // anyway.
  if (poiBlocks_.size() >= 0xFFFFFF) return 0;
  return AddEncodedPoiBlock(EncodeBlock(content, PoiBlocksCompressed()), bounds);
}

// Expects bytes already encoded in the form set for POI blocks. The id returned is the block's
// position counted from 1, which leaves 0 free to mean failure.
std::uint32_t MapFileWriter::AddEncodedPoiBlock(std::span<const std::uint8_t> encoded, const IntRect& bounds) {
  if (poiBlocks_.size() >= 0xFFFFFF) return 0;  // ids are the upper 24 bits of object ids
  const StoredBlock stored = StoreEncoded(encoded, PoiBlocksCompressed());
  if (stored.storedSize == 0) return 0;
  // POI blocks have no levels; all of them get 0, and LayOutTail selects by that value.
  poiBlocks_.push_back({0, stored, bounds});
  return static_cast<std::uint32_t>(poiBlocks_.size());
}

bool MapFileWriter::AddOverviewBlock(std::uint32_t level, std::span<const std::uint8_t> content, const IntRect& bounds) {
  return AddEncodedOverviewBlock(level, EncodeBlock(content, OverviewBlocksCompressed()), bounds);
}

// Expects bytes already encoded in the form set for overview blocks. Levels run from 0 to 7, and
// an empty block is refused.
bool MapFileWriter::AddEncodedOverviewBlock(std::uint32_t level, std::span<const std::uint8_t> encoded,
                                            const IntRect& bounds) {
  const StoredBlock stored = StoreEncoded(encoded, OverviewBlocksCompressed());
  if (level > 7 || stored.storedSize == 0 || stored.storedSize > 0xFFFF) return false;  // u16 size in the index
  overviewBlocks_.push_back({level, stored, bounds});
  return true;
}

// Replaces the file id range LayOutTail finds by itself. It is written only if there are indexed
// map blocks.
void MapFileWriter::SetIdRange(std::uint32_t lowest, std::uint32_t highest) {
  hasIdRange_ = true;
  lowestId_ = lowest;
  highestId_ = highest;
}

// Collects the rectangle tree's leaf entries for the map blocks of one level, in the order they
// were added. A level without blocks gives an empty list.
std::vector<RectTreeEntry> MapFileWriter::LevelEntries(std::uint32_t level) const {
  std::vector<RectTreeEntry> entries;
  for (std::size_t i = 0; i < indexedBlocks_.size(); ++i) {
    const IndexedBlock& b = indexedBlocks_[i];
    if (MapBlockId::Level(b.id) != level) continue;
    BlockIndexEntry e;
    e.bounds = b.bounds;
    // Leaves out bit 26, the one for names, since this entry has no names offset. With all four
    // flags set, 0x0F000000 becomes 0x0B000000.
    e.idWord = b.id | (indexedFlags_[i] & ((1u << 24) | (1u << 25) | (1u << 27)));
    e.attributeOffset = b.attributes.offset;
    e.geometryOffset = b.geometry.offset;
    e.geometrySize = b.geometry.storedSize;
    RectTreeEntry entry{b.bounds, std::vector<std::uint8_t>(BlockIndexEntry::kSize)};
    e.Encode(entry.bytes.data());
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Puts the whole file together in memory without changing the recorded state, so more blocks can
// be added and Build called again.
std::vector<std::uint8_t> MapFileWriter::Build() const {
  std::vector<std::uint8_t> file(BlocksEnd(), 0);
  if (spool_.is_open()) {
    // The spooled blocks are read back.
    spool_.flush();
    spool_.seekg(kMapFileHeaderSize);
    spool_.read(reinterpret_cast<char*>(file.data() + kMapFileHeaderSize), static_cast<std::streamsize>(spooledBytes_));
    // A file stream has one position for reading and writing, so it must return to the end;
    // otherwise the next AppendBlock would not reliably continue behind the last block.
    spool_.seekp(0, std::ios::end);
  } else {
    std::copy(blocks_.begin(), blocks_.end(), file.begin() + kMapFileHeaderSize);
  }
  MapFileHeader header = header_;
  const std::vector<std::uint8_t> tail = LayOutTail(static_cast<std::uint32_t>(file.size()), header);
  file.insert(file.end(), tail.begin(), tail.end());
  // The header is encoded last because LayOutTail has only now filled in the offsets and sizes of
  // the tables.
  header.Encode(file.data());
  return file;
}

// Produces all that follows the blocks and completes the given header copy. The order is index
// pages, directory, country table, level table, search indexes and, if needed, zero padding.
// Positions stored in the file are absolute, base plus the position in the tail, while the vector
// itself starts at 0.
std::vector<std::uint8_t> MapFileWriter::LayOutTail(std::uint32_t base, MapFileHeader& header) const {
  // Offsets in the file of the tail's bytes: they start where the blocks end.
  std::vector<std::uint8_t> file;
  const auto end = [&] { return static_cast<std::uint32_t>(base + file.size()); };
  // A copy again, so that tree roots found here do not stay in directory_ for a later call.
  MapIndexDirectory directory = directory_;
  bool hasDirectory = hasDirectory_;

  // Index trees, right behind the blocks.
  const IndexTreeWriter trees(pageCapacity_);
  std::vector<std::uint8_t> pages;
  // The trees share one page buffer that will start here, so nothing may be added to the tail
  // before the pages are.
  const std::uint32_t pagesAt = end();
  std::uint32_t attributeEnd = 0;
  if (!indexedBlocks_.empty()) {
    hasDirectory = true;
    // Starts at the highest possible file id so that the first block lowers it. Only the file id
    // part is compared, without the level.
    std::uint32_t lowest = MapBlockId::kFileIdMask, highest = 0, topLevel = 0;
    std::vector<ObjectTreeEntry> objects;
    for (std::size_t i = 0; i < indexedBlocks_.size(); ++i) {
      const IndexedBlock& b = indexedBlocks_[i];
      lowest = std::min(lowest, b.id & MapBlockId::kFileIdMask);
      highest = std::max(highest, b.id & MapBlockId::kFileIdMask);
      topLevel = std::max(topLevel, MapBlockId::Level(b.id));
      header.largestBlockSize = std::max(header.largestBlockSize, b.attributes.storedSize);
      // The first block replaces empty bounds, and later blocks widen them only if header_ was
      // empty too. Asking header_ is what tells derived bounds from those the caller set, since
      // the copy is no longer empty after the first block.
      if (header.bounds.IsEmpty()) {
        header.bounds = b.bounds;
      } else if (header_.bounds.IsEmpty()) {
        header.bounds.Union(b.bounds);
      }
      ObjectIndexEntry e;
      // Keeps bits 24 to 26, one for each of the three parts named here, and drops the neighbour
      // flag, which only the rectangle tree entries carry.
      e.idWord = b.id | (indexedFlags_[i] & (7u << 24));
      e.offsetA = b.attributes.offset;
      e.offsetB = b.geometry.offset;
      e.sizeB = static_cast<std::uint16_t>(b.geometry.storedSize);
      e.offsetC = b.names.offset;
      e.sizeC = static_cast<std::uint16_t>(b.names.storedSize);
      ObjectTreeEntry entry{b.id, std::vector<std::uint8_t>(ObjectIndexEntry::kSize)};
      e.Encode(entry.bytes.data());
      objects.push_back(std::move(entry));
    }
    // If the highest level in use is 3, the count becomes 4.
    if (header.levelCount == 0) header.levelCount = topLevel + 1;
    const IndexTreeLayout objectTree = trees.WriteObjectTree(objects, pagesAt, pages);
    directory.SetWord(IndexDirectoryWord::kObjectLevels, objectTree.levels);
    directory.SetWord(IndexDirectoryWord::kObjectRoot, objectTree.root);
    // Runs over all levels, including those without blocks, so that each gets its directory words.
    for (std::uint32_t level = 0; level < IndexDirectoryWord::kDetailLevels; ++level) {
      const IndexTreeLayout t = trees.WriteRectTree(RectTreeKind::kBlock, LevelEntries(level),
                                                    pagesAt, pages);
      directory.SetWord(IndexDirectoryWord::BlockLevels(level), t.levels);
      directory.SetWord(IndexDirectoryWord::BlockRoot(level), t.root);
      directory.SetWord(IndexDirectoryWord::BlockFirstLeaf(level), t.firstLeaf);
    }
    directory.SetWord(IndexDirectoryWord::kLowestId, hasIdRange_ ? lowestId_ : lowest);
    directory.SetWord(IndexDirectoryWord::kHighestId, hasIdRange_ ? highestId_ : highest);
  }
  // Builds leaf entries for POI or overview blocks of one level: the rectangle in bytes 0 to 15,
  // the offset at 16 and the size at 20. The size takes two bytes for overview blocks and four for
  // POI blocks.
  auto otherEntries = [](const std::vector<OtherBlock>& blocks, std::uint32_t level, RectTreeKind kind) {
    std::vector<RectTreeEntry> entries;
    for (const OtherBlock& b : blocks) {
      if (b.level != level) continue;
      RectTreeEntry entry{b.bounds, std::vector<std::uint8_t>(RectLeafEntrySize(kind))};
      WriteRect(entry.bytes.data(), b.bounds);
      WriteU32Le(entry.bytes.data() + 16, b.stored.offset);
      if (kind == RectTreeKind::kOverview) {
        WriteU16Le(entry.bytes.data() + 20, static_cast<std::uint16_t>(b.stored.storedSize));
      } else {
        WriteU32Le(entry.bytes.data() + 20, b.stored.storedSize);
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  };
  if (!poiBlocks_.empty()) {
    hasDirectory = true;
    const IndexTreeLayout t = trees.WriteRectTree(RectTreeKind::kPoi, otherEntries(poiBlocks_, 0, RectTreeKind::kPoi),
                                                  pagesAt, pages);
    directory.SetWord(IndexDirectoryWord::kPoiLevels, t.levels);
    directory.SetWord(IndexDirectoryWord::kPoiRoot, t.root);
    directory.SetWord(IndexDirectoryWord::kPoiRootSize, t.rootSize);
  }
  // One overview block at any level is enough to have all levels written; with none, the loop does
  // not start.
  for (std::uint32_t level = 0; level < IndexDirectoryWord::kDetailLevels && !overviewBlocks_.empty(); ++level) {
    hasDirectory = true;
    const IndexTreeLayout t =
        trees.WriteRectTree(RectTreeKind::kOverview, otherEntries(overviewBlocks_, level, RectTreeKind::kOverview),
                            pagesAt, pages);
    directory.SetWord(IndexDirectoryWord::OverviewLevels(level), t.levels);
    directory.SetWord(IndexDirectoryWord::OverviewRoot(level), t.root);
    directory.SetWord(IndexDirectoryWord::OverviewRootSize(level), t.rootSize);
  }
  file.insert(file.end(), pages.begin(), pages.end());
  // Despite the name this is the highest start offset of an attribute part, not an end; the
  // padding at the bottom adds the size.
  for (const IndexedBlock& b : indexedBlocks_) attributeEnd = std::max(attributeEnd, b.attributes.offset);

  auto append = [&](std::span<const std::uint8_t> bytes) {
    const std::uint32_t at = end();
    file.insert(file.end(), bytes.begin(), bytes.end());
    return at;
  };
  if (hasDirectory) header.directoryOffset = append(directory.bytes);
  if (!countries_.empty()) {
    // The record trees lie behind the country table, so their roots are not known yet. This first
    // version, with zeros for them, fixes the table's place and size.
    const std::vector<std::uint8_t> table = BuildCountryTable(std::vector<CountryIndex>(countries_.size()));
    header.countryTableOffset = append(table);
    header.countryTableSize = static_cast<std::uint32_t>(table.size());
  }
  if (hasLevelTable_) {
    std::vector<std::uint8_t> table(kMapLevelTableSize);
    for (std::size_t i = 0; i < levelThresholds_.size(); ++i) WriteU32Le(table.data() + 4 * i, levelThresholds_[i]);
    header.levelTableOffset = append(table);
    header.levelTableSize = kMapLevelTableSize;
  }
  // The search indexes come last (their nodes are padded, so the last node may end the file); the
  // country table learns the record indexes' roots.
  const std::vector<CountryIndex> countryIndexes = AppendSearchIndexes(base, file, header);
  if (!countries_.empty()) {
    const std::vector<std::uint8_t> table = BuildCountryTable(countryIndexes);
    // The second version has the same size and overwrites the first in place. Subtracting base
    // turns the file offset into a position in the tail.
    std::copy(table.begin(), table.end(), file.begin() + (header.countryTableOffset - base));
  }
  // Every attribute part is read with the largest size: the file must reach that far.
  if (!indexedBlocks_.empty() && end() < std::uint64_t{attributeEnd} + header.largestBlockSize) {
    file.resize(std::uint64_t{attributeEnd} + header.largestBlockSize - base, 0);
  }
  return file;
}

// Builds the complete file in memory first, reading spooled blocks back if there are any, and only
// then truncates the target. The flush pushes buffered bytes out, so that a failure there still
// shows in the result.
bool MapFileWriter::WriteFile(const std::string& path) const {
  const std::vector<std::uint8_t> bytes = Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

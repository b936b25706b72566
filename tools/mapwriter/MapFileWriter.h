// Writes map region files (*.psf) in exactly the layout the engine reads: the 476-byte header,
// stored blocks (raw or LZMA-alone), the index directory, the country table and the level table.
// Tests draw small maps in code with it; the map compiler builds on it. It writes only what a
// reader of the engine reads: every byte of no field stays 0.
//
//   MapFileWriter w;
//   w.SetRegion(3, 0);
//   w.AddCountry(49);
//   StoredBlock b = w.AddCompressedBlock(bytes);   // b.Key(fileIndex) names it for the block cache
//   w.SetObjectIndex(1, b.offset);
//   w.WriteFile("/tmp/x/Region.psf");
//
// Detailed map blocks (their three parts from MapBlockWriter), POI blocks and overview blocks are
// added with the level they belong to; Build lays out the index trees over them (block index per
// level, overview index per level, POI index, object index) and fills the index directory.
//
//   MapFileWriter w;
//   w.SetRegion(3, 0);
//   w.AddCountry(49);
//   w.SetBlockIdBase(100);                           // low 19 bits of the ids this file gives out
//   const std::uint32_t id = w.AddMapBlock(2, parts); // the id carries the level in bits 21-23
//   w.WriteFile(path);
//
// Block ids: the level in bits 21-23, bits 19-20 clear, and low 19 bits that are unique across all
// files of a device (give each file its own id base): area searches drop a block whose id equals
// one already found in another file. The directory's id range covers the ids the file holds.
// Attribute parts are read with the largest attribute part size of all used files; the writer
// pads the file so that such a read never runs past its end (give the files of one device the
// same SetLargestBlockSize when their parts differ in size).
//
// Search data: countries with their flags, traffic sub-entries and name indexes (AddCountry with a
// MapCountrySpec), the area records of each country (AddCityRecord; see CityRecordWriter.h) with
// the country's record index of 4000-byte nodes, and the object block index (8192-byte pages)
// from POI block ids to POI blocks. Records and name indexes are stored raw, POI blocks as the
// header's POI flag says.
//
//   w.AddCountry({.code = 49});
//   w.AddCityRecord(49, record);                    // record.number unique in the file, from 1
//   const std::uint32_t poiBlock = w.AddPoiBlock(bytes, bounds);  // its id, 0 when not stored
//
// Blocks lie right behind the header in the order they are added, so their offsets are known when
// they are added; the index pages, the directory and the tables follow them.
#pragma once

#include <cstdint>
#include <array>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "engine/map/BlockKey.h"
#include "engine/map/MapFileHeader.h"
#include "tools/mapwriter/CityRecordWriter.h"
#include "tools/mapwriter/IndexTreeWriter.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/TmcTableWriter.h"

// Where a block lies in the written file.
struct StoredBlock {
  std::uint32_t offset = 0;      // file offset of the stored bytes
  std::uint32_t storedSize = 0;  // stored bytes (compressed size for an LZMA block)
  bool compressed = false;       // stored as an LZMA-alone stream

  BlockKey Key(std::uint32_t fileIndex) const { return BlockKey(fileIndex, offset, storedSize, compressed); }
  friend bool operator==(const StoredBlock&, const StoredBlock&) = default;
};

std::ostream& operator<<(std::ostream& os, const StoredBlock& block);

// How the parts of a detailed block are stored.
struct MapBlockOptions {
  bool compressAttributes = false;
  bool compressGeometry = false;
  bool compressNames = false;
  bool neighbourFlag = false;  // the attribute part lists the block's neighbours
};

// A detailed block's parts as the file stores them: the parts to compress already encoded.
// Encoding is the slow part of adding a block and needs no writer, so compilers encode many blocks
// at once (EncodeMapBlock) and add them in their order.
struct EncodedMapBlock {
  IntRect bounds;
  std::vector<std::uint8_t> attributes;
  std::vector<std::uint8_t> geometry;
  std::vector<std::uint8_t> names;
  MapBlockOptions options;
  bool hasGeometryAndAttributes = false;
};
EncodedMapBlock EncodeMapBlock(const MapBlockParts& parts, const MapBlockOptions& options);

// One entry of the country table.
struct MapCountrySpec {
  std::uint8_t code = 0;   // map country code
  std::uint8_t flags = 0;  // MapCountryTable::kFlag... bits
  std::uint8_t trafficKey = 0;  // country key of the traffic sub-entries
  std::vector<std::array<std::uint8_t, 12>> trafficEntries{};  // byte 0: the table number
  std::vector<std::uint8_t> placeNameIndex{};  // name index bytes (root block); empty = none
  std::vector<std::uint8_t> postcodeIndex{};
  // The sub-blocks of each index, stored right behind its block (NameIndexWriter::Build).
  std::vector<std::uint8_t> placeNamePages{};
  std::vector<std::uint8_t> postcodePages{};
};

// Where a record went.
struct StoredRecord {
  std::uint8_t country = 0;
  std::uint16_t number = 0;
  std::uint32_t offset = 0;  // of its first byte in the file
  std::uint32_t total = 0;
  std::uint32_t middle = 0;
  std::uint32_t trailing = 0;
};

class MapFileWriter {
 public:
  // Node sizes of the search trees.
  static constexpr std::uint32_t kRecordIndexNodeSize = 4000;
  static constexpr std::uint32_t kRecordLocationSize = 20;  // key and location in a leaf
  static constexpr std::uint32_t kObjectBlockEntrySize = 12;

  MapFileWriter();

  // Header fields.
  void SetBounds(const IntRect& bounds);  // the file's data, in map units
  void SetRegion(std::uint8_t worldRegion, std::uint8_t vehicleType);  // vehicle type 0 serves all
  void SetCompressedKinds(bool overviewBlocks, bool poiBlocks);
  void SetLevelCount(std::uint32_t levels);
  void SetCounts(std::int32_t first, std::int32_t second);
  void SetLargestBlockSize(std::uint32_t bytes);

  // Scale thresholds of the level table, at most eight; unused slots read as kMapLevelUnused.
  // Without a call the file has no level table.
  bool SetLevelThresholds(const std::vector<std::uint32_t>& thresholds);

  // Adds a country (by its one-byte map country code) to the country table. A file without
  // countries has no country table, and the engine does not use it.
  void AddCountry(std::uint8_t countryCode);
  // False when a name index exceeds 65535 bytes.
  bool AddCountry(const MapCountrySpec& country);

  // Gives a country already added its city-name and postcode indexes (each a block and the
  // sub-blocks behind it; an empty block = none). False for an unknown country or a block beyond
  // 65535 bytes.
  bool SetCountryIndexes(std::uint8_t countryCode, const std::vector<std::uint8_t>& placeNameIndex,
                         const std::vector<std::uint8_t>& placeNamePages, const std::vector<std::uint8_t>& postcodeIndex,
                         const std::vector<std::uint8_t>& postcodePages);
  // An area record of a country already added. False (Error() says why) for number 0, a number
  // used before in the file, an unknown country, or a record that cannot be encoded.
  bool AddCityRecord(std::uint8_t countryCode, const CityRecordSpec& record);
  const std::vector<StoredRecord>& Records() const { return records_; }
  // A TMC location table of a country already added: its blocks are stored raw here and its
  // descriptor joins the country's sub-entries under the TMC country code (every table of a
  // country has the same one). False (Error() says why) for an unknown country, another TMC
  // country code, or a table the location table rules refuse (TmcTableWriter.h). parts, when
  // given, receives where everything went.
  bool AddTmcTable(std::uint8_t countryCode, std::uint8_t tmcCountryCode, const TmcTableSpec& table,
                   TmcTableParts* parts = nullptr);
  // At most n entries or children per node of the record and object block indexes (0 = as many
  // as fit).
  void SetSearchIndexCapacity(std::uint32_t n) { searchCapacity_ = n; }
  const std::string& Error() const { return error_; }

  // Writes the index directory with the object index's level count and root page offset. A
  // directory whose two values are 0 counts as empty. Without a call the file has no directory.
  void SetObjectIndex(std::uint32_t levels, std::uint32_t rootOffset);

  StoredBlock AddRawBlock(std::span<const std::uint8_t> content);
  // An empty result (storedSize 0) means the encoder failed.
  StoredBlock AddCompressedBlock(std::span<const std::uint8_t> content);

  // The whole file.
  std::vector<std::uint8_t> Build() const;
  bool WriteFile(const std::string& path) const;

  // Stores the blocks added from now on in the file at path as they come instead of in memory, so
  // that a country's hundreds of megabytes of blocks are never held; false when blocks were added
  // already or the file cannot be made. FinishSpool then completes that file: the index trees,
  // tables and search indexes behind the blocks and the header in front, which patchHeader may
  // change before it is written; fileSize receives the file's size. False when nothing is spooled
  // or the file cannot be written.
  bool SpoolBlocksTo(const std::string& path);
  bool FinishSpool(const std::function<void(std::uint8_t* header)>& patchHeader, std::uint64_t& fileSize);

  const MapFileHeader& Header() const { return header_; }

  // ---- Indexed blocks
  static constexpr std::uint32_t kNoBlockId = 0xFFFFFFFFu;

  // The low 19 bits of the next block id (then counting up).
  void SetBlockIdBase(std::uint32_t fileId) { nextFileId_ = fileId; }
  // Adds the three parts of a detailed block of the level (0-7); answers its id, or kNoBlockId
  // when the id space is used up or a part cannot be stored.
  std::uint32_t AddMapBlock(std::uint32_t level, const MapBlockParts& parts, const MapBlockOptions& options = {});
  // The same with a given id (a block that two files share at their border).
  std::uint32_t AddMapBlockWithId(std::uint32_t id, const MapBlockParts& parts, const MapBlockOptions& options = {});
  // The same with the parts encoded ahead.
  std::uint32_t AddEncodedMapBlock(std::uint32_t id, const EncodedMapBlock& block);
  // A POI block (compressed when the header's POI flag is set); answers the block's id in the
  // object block index (from 1, unique in the file; map objects in the block are (id << 8) |
  // record index), 0 when it cannot be stored.
  std::uint32_t AddPoiBlock(std::span<const std::uint8_t> block, const IntRect& bounds);
  // POI and overview blocks with their content encoded ahead (EncodeBlock with the header's flag
  // for the kind), so that compilers compress many blocks at once and add them in their order.
  static std::vector<std::uint8_t> EncodeBlock(std::span<const std::uint8_t> content, bool compressed);
  bool PoiBlocksCompressed() const { return (header_.flags & kMapFlagPoiCompressed) != 0; }
  bool OverviewBlocksCompressed() const { return (header_.flags & kMapFlagOverviewCompressed) != 0; }
  std::uint32_t AddEncodedPoiBlock(std::span<const std::uint8_t> encoded, const IntRect& bounds);
  bool AddEncodedOverviewBlock(std::uint32_t level, std::span<const std::uint8_t> encoded, const IntRect& bounds);
  // The id the next POI block gets.
  std::uint32_t NextPoiBlockId() const { return static_cast<std::uint32_t>(poiBlocks_.size()) + 1; }
  // An overview block of the overview level (compressed when the header's overview flag is set).
  bool AddOverviewBlock(std::uint32_t level, std::span<const std::uint8_t> block, const IntRect& bounds);
  // At most n entries or children per index page (0 = as many as fit).
  void SetIndexPageCapacity(std::uint32_t n) { pageCapacity_ = n; }
  // The index directory's id range; without a call it covers the ids of the added blocks.
  void SetIdRange(std::uint32_t lowest, std::uint32_t highest);
  // Where the blocks went (for tests that corrupt or inspect them).
  struct IndexedBlock {
    std::uint32_t id = 0;
    StoredBlock attributes;
    StoredBlock geometry;
    StoredBlock names;
    IntRect bounds;
  };
  const std::vector<IndexedBlock>& Blocks() const { return indexedBlocks_; }

 private:
  // A part or block as it was encoded ahead (empty when compressing failed).
  StoredBlock StoreEncoded(std::span<const std::uint8_t> encoded, bool compressed);
  std::vector<RectTreeEntry> LevelEntries(std::uint32_t level) const;
  StoredBlock AppendBlock(std::span<const std::uint8_t> stored, bool compressed);
  // A raw index block followed by its sub-blocks; the stored size counts the block only.
  StoredBlock StoreIndex(const std::vector<std::uint8_t>& block, const std::vector<std::uint8_t>& pages);
  struct CountryIndex {
    std::uint32_t levels = 0;
    std::uint32_t root = 0;
  };
  std::vector<std::uint8_t> BuildCountryTable(const std::vector<CountryIndex>& indexes) const;
  // Appends the record indexes and the object block index at the end of tail, which starts at file
  // offset base.
  std::vector<CountryIndex> AppendSearchIndexes(std::uint32_t base, std::vector<std::uint8_t>& tail,
                                                MapFileHeader& header) const;
  // The file offset right behind the blocks added so far.
  std::uint32_t BlocksEnd() const;
  // What follows the blocks (index trees, directory, tables, search indexes), laid out from file
  // offset base; header receives the fields that point into it.
  std::vector<std::uint8_t> LayOutTail(std::uint32_t base, MapFileHeader& header) const;

  MapFileHeader header_;
  std::vector<std::uint8_t> blocks_;  // stored blocks, in file order, starting at the header's end
  // Spooling: the file the blocks go to instead of blocks_ (mutable: Build reads them back) and
  // how many bytes of blocks it holds.
  mutable std::fstream spool_;
  std::uint64_t spooledBytes_ = 0;
  bool hasDirectory_ = false;
  MapIndexDirectory directory_;
  struct Country {
    MapCountrySpec spec;
    StoredBlock placeNames;
    StoredBlock postcodes;
  };
  std::vector<Country> countries_;
  std::vector<StoredRecord> records_;
  std::uint32_t searchCapacity_ = 0;
  std::string error_;
  std::vector<std::uint32_t> levelThresholds_;
  bool hasLevelTable_ = false;

  struct OtherBlock {
    std::uint32_t level;
    StoredBlock stored;
    IntRect bounds;
  };
  std::uint32_t nextFileId_ = 1;
  std::vector<IndexedBlock> indexedBlocks_;
  std::vector<std::uint32_t> indexedFlags_;  // id word bits 24-27 of each indexed block
  std::vector<OtherBlock> poiBlocks_;
  std::vector<OtherBlock> overviewBlocks_;
  std::uint32_t pageCapacity_ = 0;
  bool hasIdRange_ = false;
  std::uint32_t lowestId_ = 0;
  std::uint32_t highestId_ = 0;
};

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
// Blocks lie right behind the header in the order they are added, so their offsets are known when
// they are added; the directory and the tables follow them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "engine/map/BlockKey.h"
#include "engine/map/MapFileHeader.h"

// Where a block lies in the written file.
struct StoredBlock {
  std::uint32_t offset = 0;      // file offset of the stored bytes
  std::uint32_t storedSize = 0;  // stored bytes (compressed size for an LZMA block)
  bool compressed = false;       // stored as an LZMA-alone stream

  BlockKey Key(std::uint32_t fileIndex) const { return BlockKey(fileIndex, offset, storedSize, compressed); }
  friend bool operator==(const StoredBlock&, const StoredBlock&) = default;
};

std::ostream& operator<<(std::ostream& os, const StoredBlock& block);

class MapFileWriter {
 public:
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
  bool SetLevelThresholds(std::initializer_list<std::uint32_t> thresholds);

  // Adds a country (by its one-byte map country code) to the country table. A file without
  // countries has no country table, and the engine does not use it.
  void AddCountry(std::uint8_t countryCode);

  // Writes the index directory with the object index's level count and root page offset. A
  // directory whose two values are 0 counts as empty. Without a call the file has no directory.
  void SetObjectIndex(std::uint32_t levels, std::uint32_t rootOffset);

  StoredBlock AddRawBlock(std::span<const std::uint8_t> content);
  // An empty result (storedSize 0) means the encoder failed.
  StoredBlock AddCompressedBlock(std::span<const std::uint8_t> content);

  // The whole file.
  std::vector<std::uint8_t> Build() const;
  bool WriteFile(const std::string& path) const;

  const MapFileHeader& Header() const { return header_; }

 private:
  StoredBlock AppendBlock(std::span<const std::uint8_t> stored, bool compressed);
  std::vector<std::uint8_t> BuildCountryTable() const;

  MapFileHeader header_;
  std::vector<std::uint8_t> blocks_;  // stored blocks, in file order, starting at the header's end
  bool hasDirectory_ = false;
  MapIndexDirectory directory_;
  std::vector<std::uint8_t> countryCodes_;
  std::vector<std::uint32_t> levelThresholds_;
  bool hasLevelTable_ = false;
};

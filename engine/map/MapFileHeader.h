// The 476-byte header at the start of every map region file, and the fixed-size index structures
// it points to. MapFileHeader is the single place that knows the header's byte offsets: the engine
// decodes with it and the map file writer encodes with it.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "engine/IntRect.h"

constexpr std::uint32_t kMapFileHeaderSize = 476;
constexpr std::uint32_t kMapFileVersion = 32;
constexpr std::uint32_t kMapIndexDirectorySize = 236;  // 59 words
constexpr std::uint32_t kMapLevelTableSize = 32;       // eight scale thresholds
constexpr std::uint32_t kMapLevelUnused = 0xFFFFFFFFu;  // threshold of a level table slot without a level
// The country table's own offsets are 16-bit; anything much larger than 64 KiB is not a country table.
constexpr std::uint32_t kMaxCountryTableSize = 128 * 1024;

// Pages of the object block index after the root.
constexpr std::uint32_t kObjectBlockPageSize = 8192;

// Header flag bits (word at 316).
constexpr std::uint32_t kMapFlagOverviewCompressed = 1u << 0;  // overview blocks are LZMA-alone streams
constexpr std::uint32_t kMapFlagPoiCompressed = 1u << 1;       // POI blocks are LZMA-alone streams

struct MapFileHeader {
  // Byte offsets of the fields inside the header.
  static constexpr std::uint32_t kVersionAt = 4;
  static constexpr std::uint32_t kDirectoryOffsetAt = 12;
  static constexpr std::uint32_t kCountryTableOffsetAt = 16;
  static constexpr std::uint32_t kCountryTableSizeAt = 20;
  static constexpr std::uint32_t kLevelTableOffsetAt = 24;
  static constexpr std::uint32_t kLevelTableSizeAt = 28;
  static constexpr std::uint32_t kLargestBlockSizeAt = 32;
  static constexpr std::uint32_t kLevelCountAt = 36;
  static constexpr std::uint32_t kFirstCountAt = 40;
  static constexpr std::uint32_t kObjectBlockIndexAt = 208;
  static constexpr std::uint32_t kObjectBlockLevelsAt = 224;
  static constexpr std::uint32_t kObjectBlockRootAt = 228;
  static constexpr std::uint32_t kObjectBlockRootSizeAt = 232;
  static constexpr std::uint32_t kBoundsAt = 300;
  static constexpr std::uint32_t kFlagsAt = 316;
  static constexpr std::uint32_t kWorldRegionAt = 320;
  static constexpr std::uint32_t kVehicleTypeAt = 322;
  static constexpr std::uint32_t kSecondCountAt = 336;

  std::uint32_t version = kMapFileVersion;  // format version; only 32 is read
  std::uint32_t directoryOffset = 0;        // file offset of the 236-byte index directory; 0 = none
  std::uint32_t countryTableOffset = 0;     // file offset of the country table
  std::uint32_t countryTableSize = 0;       // bytes; the table exists when offset and size are non-zero
  std::uint32_t levelTableOffset = 0;       // file offset of the level table
  std::uint32_t levelTableSize = 0;         // bytes; 0 = none; at most 32
  std::uint32_t largestBlockSize = 0;       // largest stored size of a block's attribute part
  std::uint32_t levelCount = 0;             // number of levels of the file's block index
  std::int32_t firstCount = 0;              // summed over the used files
  std::uint32_t objectBlockIndex = 0;       // non-zero: the file has an object block index (POI block id -> block)
  std::uint32_t objectBlockLevels = 0;      // levels of that index; 1 = the root page is a leaf
  std::uint32_t objectBlockRoot = 0;        // file offset of its root page
  std::uint32_t objectBlockRootSize = 0;    // bytes read for the root page (every other page: kObjectBlockPageSize)
  IntRect bounds;                           // the file's data: left, top, right, bottom in map units
  std::uint32_t flags = 0;                  // kMapFlag... bits
  std::uint8_t worldRegion = 0;             // world region the file serves
  std::uint8_t vehicleType = 0;             // vehicle type the file serves; 0 = every vehicle type
  std::int32_t secondCount = 0;             // summed over the used files

  // Decodes the fields from the first kMapFileHeaderSize bytes.
  static MapFileHeader Decode(const std::uint8_t* bytes);
  // Writes the fields into a kMapFileHeaderSize buffer; bytes of no field are left as they are.
  void Encode(std::uint8_t* bytes) const;

  bool HasCountryTable() const { return countryTableOffset != 0 && countryTableSize != 0; }
  friend bool operator==(const MapFileHeader&, const MapFileHeader&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapFileHeader& header);

// The index directory, kept as read. The map file set only asks whether it is empty (first two
// words 0); the index readers take their words by number.
struct MapIndexDirectory {
  std::array<std::uint8_t, kMapIndexDirectorySize> bytes{};

  std::uint32_t Word(std::uint32_t index) const;  // 0 for an index beyond the directory
  void SetWord(std::uint32_t index, std::uint32_t value);
  bool IsEmpty() const { return Word(0) == 0 && Word(1) == 0; }
};

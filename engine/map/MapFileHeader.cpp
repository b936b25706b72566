/*
 * Converts the map file header between its stored bytes and MapFileHeader, and gives numbered
 * access to the words of the index directory. Decode and Encode use the same offset constants and
 * mirror each other field by field, so a new field has to be added to both to survive a round
 * trip. Neither judges the values; offsets and sizes come out exactly as stored.
 */
#include "engine/map/MapFileHeader.h"

#include <ostream>

#include "engine/map/MapBytes.h"

// The buffer must hold all kMapFileHeaderSize bytes, because fields are read at fixed offsets with
// no length check.
MapFileHeader MapFileHeader::Decode(const std::uint8_t* b) {
  MapFileHeader h;
  h.version = ReadU32Le(b + kVersionAt);
  h.directoryOffset = ReadU32Le(b + kDirectoryOffsetAt);
  h.countryTableOffset = ReadU32Le(b + kCountryTableOffsetAt);
  h.countryTableSize = ReadU32Le(b + kCountryTableSizeAt);
  h.levelTableOffset = ReadU32Le(b + kLevelTableOffsetAt);
  h.levelTableSize = ReadU32Le(b + kLevelTableSizeAt);
  h.largestBlockSize = ReadU32Le(b + kLargestBlockSizeAt);
  h.levelCount = ReadU32Le(b + kLevelCountAt);
  h.firstCount = ReadI32Le(b + kFirstCountAt);
  h.objectBlockIndex = ReadU32Le(b + kObjectBlockIndexAt);
  h.objectBlockLevels = ReadU32Le(b + kObjectBlockLevelsAt);
  h.objectBlockRoot = ReadU32Le(b + kObjectBlockRootAt);
  h.objectBlockRootSize = ReadU32Le(b + kObjectBlockRootSizeAt);
  // Four signed words at 300, 304, 308 and 312, in the order Encode writes them: left, top, right,
  // bottom. The flags follow directly at 316.
  h.bounds = IntRect(ReadI32Le(b + kBoundsAt), ReadI32Le(b + kBoundsAt + 4), ReadI32Le(b + kBoundsAt + 8),
                     ReadI32Le(b + kBoundsAt + 12));
  h.flags = ReadU32Le(b + kFlagsAt);
  h.worldRegion = b[kWorldRegionAt];
  h.vehicleType = b[kVehicleTypeAt];
  h.secondCount = ReadI32Le(b + kSecondCountAt);
  return h;
}

// Only the bytes of known fields are written, so a caller building a new header should zero the
// buffer first, while one editing a header that was read keeps its other bytes.
void MapFileHeader::Encode(std::uint8_t* b) const {
  WriteU32Le(b + kVersionAt, version);
  WriteU32Le(b + kDirectoryOffsetAt, directoryOffset);
  WriteU32Le(b + kCountryTableOffsetAt, countryTableOffset);
  WriteU32Le(b + kCountryTableSizeAt, countryTableSize);
  WriteU32Le(b + kLevelTableOffsetAt, levelTableOffset);
  WriteU32Le(b + kLevelTableSizeAt, levelTableSize);
  WriteU32Le(b + kLargestBlockSizeAt, largestBlockSize);
  WriteU32Le(b + kLevelCountAt, levelCount);
  WriteI32Le(b + kFirstCountAt, firstCount);
  WriteU32Le(b + kObjectBlockIndexAt, objectBlockIndex);
  WriteU32Le(b + kObjectBlockLevelsAt, objectBlockLevels);
  WriteU32Le(b + kObjectBlockRootAt, objectBlockRoot);
  WriteU32Le(b + kObjectBlockRootSizeAt, objectBlockRootSize);
  WriteI32Le(b + kBoundsAt, bounds.left);
  WriteI32Le(b + kBoundsAt + 4, bounds.top);
  WriteI32Le(b + kBoundsAt + 8, bounds.right);
  WriteI32Le(b + kBoundsAt + 12, bounds.bottom);
  WriteU32Le(b + kFlagsAt, flags);
  b[kWorldRegionAt] = worldRegion;
  b[kVehicleTypeAt] = vehicleType;
  WriteI32Le(b + kSecondCountAt, secondCount);
}

std::ostream& operator<<(std::ostream& os, const MapFileHeader& h) {
  return os << "MapFileHeader{version " << h.version << ", directory @" << h.directoryOffset << ", countries @"
            << h.countryTableOffset << "+" << h.countryTableSize << ", levels @" << h.levelTableOffset << "+"
            << h.levelTableSize << ", largest block " << h.largestBlockSize << ", level count " << h.levelCount
            << ", object blocks " << h.objectBlockIndex << "/" << h.objectBlockLevels << " @" << h.objectBlockRoot << "+"
            << h.objectBlockRootSize << ", counts " << h.firstCount << "/" << h.secondCount << ", bounds " << h.bounds << ", flags 0x" << std::hex << h.flags
            << std::dec << ", region " << int{h.worldRegion} << ", vehicle type " << int{h.vehicleType} << "}";
}

std::uint32_t MapIndexDirectory::Word(std::uint32_t index) const {
  // The directory has 236 / 4 = 59 words, so index 58, at byte 232, is the last one read. A 0
  // answer can therefore mean a stored zero or an index out of range.
  if (index >= kMapIndexDirectorySize / 4) return 0;
  return ReadU32Le(bytes.data() + 4 * index);
}

void MapIndexDirectory::SetWord(std::uint32_t index, std::uint32_t value) {
  // An index beyond the directory is ignored without any sign to the caller.
  if (index < kMapIndexDirectorySize / 4) WriteU32Le(bytes.data() + 4 * index, value);
}

#include "tools/mapwriter/MapFileWriter.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include "engine/map/MapBytes.h"
#include "tools/mapwriter/LzmaBlockEncoder.h"

namespace {

// Country table: byte 0 not read, u16 entry count at 1, u16 entry offsets from 3. An entry keeps
// its map country code at +20 and its sub-entry list (key at +69, count at +70) from +69.
constexpr std::uint32_t kCountryEntryCodeAt = 20;
constexpr std::uint32_t kCountryEntrySubCountAt = 70;
constexpr std::uint32_t kCountryEntrySize = 71;  // without sub-entries

}  // namespace

std::ostream& operator<<(std::ostream& os, const StoredBlock& b) {
  return os << "StoredBlock{@" << b.offset << ", " << b.storedSize << (b.compressed ? " lzma}" : " raw}");
}

MapFileWriter::MapFileWriter() = default;

void MapFileWriter::SetBounds(const IntRect& bounds) { header_.bounds = bounds; }

void MapFileWriter::SetRegion(std::uint8_t worldRegion, std::uint8_t vehicleType) {
  header_.worldRegion = worldRegion;
  header_.vehicleType = vehicleType;
}

void MapFileWriter::SetCompressedKinds(bool overviewBlocks, bool poiBlocks) {
  header_.flags = (overviewBlocks ? kMapFlagOverviewCompressed : 0) | (poiBlocks ? kMapFlagPoiCompressed : 0);
}

void MapFileWriter::SetLevelCount(std::uint32_t levels) { header_.levelCount = levels; }

void MapFileWriter::SetCounts(std::int32_t first, std::int32_t second) {
  header_.firstCount = first;
  header_.secondCount = second;
}

void MapFileWriter::SetLargestBlockSize(std::uint32_t bytes) { header_.largestBlockSize = bytes; }

bool MapFileWriter::SetLevelThresholds(std::initializer_list<std::uint32_t> thresholds) {
  if (thresholds.size() > kMapLevelTableSize / 4) return false;
  levelThresholds_.assign(thresholds);
  levelThresholds_.resize(kMapLevelTableSize / 4, kMapLevelUnused);
  hasLevelTable_ = true;
  return true;
}

void MapFileWriter::AddCountry(std::uint8_t countryCode) { countryCodes_.push_back(countryCode); }

void MapFileWriter::SetObjectIndex(std::uint32_t levels, std::uint32_t rootOffset) {
  hasDirectory_ = true;
  directory_.SetWord(0, levels);
  directory_.SetWord(1, rootOffset);
}

StoredBlock MapFileWriter::AddRawBlock(std::span<const std::uint8_t> content) {
  return AppendBlock(content, false);
}

StoredBlock MapFileWriter::AddCompressedBlock(std::span<const std::uint8_t> content) {
  const std::vector<std::uint8_t> stored = EncodeLzmaBlock(content);
  if (stored.empty()) return {};
  return AppendBlock(stored, true);
}

StoredBlock MapFileWriter::AppendBlock(std::span<const std::uint8_t> stored, bool compressed) {
  StoredBlock block;
  block.offset = static_cast<std::uint32_t>(kMapFileHeaderSize + blocks_.size());
  block.storedSize = static_cast<std::uint32_t>(stored.size());
  block.compressed = compressed;
  blocks_.insert(blocks_.end(), stored.begin(), stored.end());
  return block;
}

std::vector<std::uint8_t> MapFileWriter::BuildCountryTable() const {
  const std::size_t count = countryCodes_.size();
  const std::size_t entriesAt = 3 + 2 * count;
  std::vector<std::uint8_t> table(entriesAt + count * kCountryEntrySize, 0);
  WriteU16Le(table.data() + 1, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = entriesAt + i * kCountryEntrySize;
    WriteU16Le(table.data() + 3 + 2 * i, static_cast<std::uint16_t>(entry));
    table[entry + kCountryEntryCodeAt] = countryCodes_[i];
    table[entry + kCountryEntrySubCountAt] = 0;
  }
  return table;
}

std::vector<std::uint8_t> MapFileWriter::Build() const {
  std::vector<std::uint8_t> file(kMapFileHeaderSize + blocks_.size(), 0);
  std::copy(blocks_.begin(), blocks_.end(), file.begin() + kMapFileHeaderSize);
  MapFileHeader header = header_;

  auto append = [&file](std::span<const std::uint8_t> bytes) {
    const std::size_t at = file.size();
    file.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return static_cast<std::uint32_t>(at);
  };
  if (hasDirectory_) header.directoryOffset = append(directory_.bytes);
  if (!countryCodes_.empty()) {
    const std::vector<std::uint8_t> table = BuildCountryTable();
    header.countryTableOffset = append(table);
    header.countryTableSize = static_cast<std::uint32_t>(table.size());
  }
  if (hasLevelTable_) {
    std::vector<std::uint8_t> table(kMapLevelTableSize);
    for (std::size_t i = 0; i < levelThresholds_.size(); ++i) WriteU32Le(table.data() + 4 * i, levelThresholds_[i]);
    header.levelTableOffset = append(table);
    header.levelTableSize = kMapLevelTableSize;
  }
  header.Encode(file.data());
  return file;
}

bool MapFileWriter::WriteFile(const std::string& path) const {
  const std::vector<std::uint8_t> bytes = Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

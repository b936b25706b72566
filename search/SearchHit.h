// One city candidate of an address search: a place (or a part of one) of one map country of one
// map file. Record numbers count within one map country of one file, so two hits are the same
// place only when file, country and key all agree; the order groups equal keys, record number
// first.
#pragma once

#include <cstdint>
#include <ostream>

struct SearchHit {
  SearchHit() = default;
  SearchHit(std::uint32_t k, int file, const std::uint8_t* entry, std::uint8_t code)
      : key(k), mapFile(file), countryEntry(entry), countryCode(code) {}
  virtual ~SearchHit() = default;
  SearchHit(const SearchHit&) = default;
  SearchHit& operator=(const SearchHit&) = default;

  std::uint32_t key = 0;  // low half the city record number, high half the part number (0: the city)
  int mapFile = -1;       // index in the map file table
  const std::uint8_t* countryEntry = nullptr;  // as MapCountryTable::FindByCode answers it
  std::uint8_t countryCode = 0;                // map country code of that entry

  std::uint16_t RecordNumber() const { return static_cast<std::uint16_t>(key & 0xFFFF); }
  std::uint16_t PartNumber() const { return static_cast<std::uint16_t>(key >> 16); }

  bool operator==(const SearchHit& other) const {
    return key == other.key && mapFile == other.mapFile && countryCode == other.countryCode;
  }
  bool operator<(const SearchHit& other) const {
    if (RecordNumber() != other.RecordNumber()) return RecordNumber() < other.RecordNumber();
    if (PartNumber() != other.PartNumber()) return PartNumber() < other.PartNumber();
    if (mapFile != other.mapFile) return mapFile < other.mapFile;
    return countryCode < other.countryCode;
  }
};

inline std::ostream& operator<<(std::ostream& out, const SearchHit& hit) {
  return out << "{record " << hit.RecordNumber() << " part " << hit.PartNumber() << " file " << hit.mapFile
             << " country " << int{hit.countryCode} << "}";
}

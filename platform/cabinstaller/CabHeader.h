// The fixed head of a cabinet file. The installer reads it itself before the cabinet library
// sees the file: a truncated file, a foreign format or a set of several cabinets is refused with
// a clear message, and the counts are checked before anything is allocated for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ce {

// In file order, little-endian.
struct CabHeader {
  std::uint8_t signature[4] = {};   // "MSCF"
  std::uint32_t reserved1 = 0;
  std::uint32_t cabinetBytes = 0;     // size of the whole cabinet file
  std::uint32_t reserved2 = 0;
  std::uint32_t firstFileOffset = 0;  // offset of the first file entry
  std::uint32_t reserved3 = 0;
  std::uint8_t versionMinor = 0;      // 3
  std::uint8_t versionMajor = 0;      // 1
  std::uint16_t folderCount = 0;      // compressed data streams
  std::uint16_t fileCount = 0;        // file entries
  std::uint16_t flags = 0;            // kCabPreviousCabinet | kCabNextCabinet | kCabReservePresent
  std::uint16_t setId = 0;            // shared by the cabinets of one set
  std::uint16_t cabinetIndex = 0;     // place in the set
};

constexpr std::size_t kCabHeaderBytes = 36;
constexpr std::uint16_t kCabPreviousCabinet = 0x1;
constexpr std::uint16_t kCabNextCabinet = 0x2;
constexpr std::uint16_t kCabReservePresent = 0x4;

// False when fewer than kCabHeaderBytes are given.
bool ReadCabHeader(const std::uint8_t* data, std::size_t size, CabHeader& header);
// Whether the signature is "MSCF" and the format version is 1.
bool IsCabinet(const CabHeader& header);

}  // namespace ce

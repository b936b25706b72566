/*
 * Packs an entry's values into its bit fields; the length and speed setters share w1 and each
 * keeps the other's bits, so their order does not matter.
 */
#include "engine/map/MapAttributeEntry.h"

#include <algorithm>
#include <ostream>

#include "engine/map/MapBytes.h"

void MapAttributeEntry::Encode(std::uint8_t* b) const {
  WriteU16Le(b, w0);
  WriteU16Le(b + 2, w1);
  b[4] = byte4;
  b[5] = flags;
  b[6] = firstNode;
  b[7] = lastNode;
}

void MapAttributeEntry::SetLength(std::uint32_t metres) {
  std::uint32_t value = metres;
  bool scaled = false;
  if (value > kMaxLengthValue) {
    // Rounding up turns 131073 metres into the value 8193, which Length returns as 131088; bit 14
    // of w1 marks the scaling.
    value = std::min<std::uint32_t>((metres + 15) >> 4, kMaxLengthValue);
    scaled = true;
  }
  w0 = static_cast<std::uint16_t>(value >> 1);
  w1 = static_cast<std::uint16_t>((w1 & 0x3FFF) | ((value & 1) << 15) | (scaled ? 0x4000 : 0));
}

void MapAttributeEntry::SetSpeeds(std::uint8_t own, std::uint8_t against) {
  w1 = static_cast<std::uint16_t>((w1 & 0xC000) | ((own & 0x7F) << 7) | (against & 0x7F));
}

void MapAttributeEntry::SetByte4(bool ferry, std::uint8_t startSector, std::uint8_t endSector) {
  // The whole byte is rebuilt, so bit 1 ends up 0; sectors are cut to 0 to 7.
  byte4 = static_cast<std::uint8_t>((ferry ? 1 : 0) | ((endSector & 7) << 2) | ((startSector & 7) << 5));
}

std::ostream& operator<<(std::ostream& os, const MapAttributeEntry& e) {
  return os << "MapAttributeEntry{length=" << e.Length() << " speeds=" << int(e.SpeedOwn()) << "/"
            << int(e.SpeedAgainst()) << " byte4=" << int(e.byte4) << " flags=" << int(e.flags)
            << " nodes=" << int(e.firstNode) << "->" << int(e.lastNode) << "}";
}

// The 8-byte attribute entry of one element of a detailed map block (one per element, in the
// attribute part's entry table). The same record is the routing link record of route calculation:
//   +0 u16 w0, +2 u16 w1: extent/length value ((w0 << 1) | (w1 >> 15)), times 16 when w1 bit 14
//      is set; w1 bits 7-13 the speed in the element's own direction, bits 0-6 against it;
//   +4 u8: bit 0 ferry, bits 2-4 heading sector at the end node, bits 5-7 at the start node;
//   +5 u8 flags (kFlag... below);
//   +6 u8 first (start) node, +7 u8 last (end) node: a node index of the block, or, with the
//      external flag, an index into the word table that holds the node's full id.
// Byte 5 bit 6 is both the drawn element flag and "tunnel"; bit 7 is both "kind 12 when the
// element's own kind is 0" and "toll road".
#pragma once

#include <cstdint>
#include <iosfwd>

#include "engine/map/MapBytes.h"

struct MapAttributeEntry {
  static constexpr std::uint32_t kSize = 8;
  static constexpr std::uint8_t kFlagLastNodeExternal = 0x01;
  static constexpr std::uint8_t kFlagFirstNodeExternal = 0x02;
  // The link lies inside a complex junction (the inner links of a junction area). Bit 6 cannot
  // carry this: it is the tunnel bit, and every tunnel would be announced as a junction.
  static constexpr std::uint8_t kFlagJunctionSection = 0x04;
  static constexpr std::uint8_t kFlagNonMotor = 0x08;      // read by the non-motor rules
  static constexpr std::uint8_t kFlagTagAttribute = 0x10;  // read by the tag rules
  static constexpr std::uint8_t kFlagRoadClass0 = 0x20;
  static constexpr std::uint8_t kFlagTunnel = 0x40;        // also the element flag of drawn features
  static constexpr std::uint8_t kFlagToll = 0x80;          // also: kind 12 for an element of kind 0
  static constexpr std::uint32_t kMaxLengthValue = 0x1FFFF;  // 17 bits

  std::uint16_t w0 = 0;
  std::uint16_t w1 = 0;
  std::uint8_t byte4 = 0;
  std::uint8_t flags = 0;
  std::uint8_t firstNode = 0;
  std::uint8_t lastNode = 0;

  static MapAttributeEntry Decode(const std::uint8_t* bytes) {
    MapAttributeEntry e;
    e.w0 = ReadU16Le(bytes);
    e.w1 = ReadU16Le(bytes + 2);
    e.byte4 = bytes[4];
    e.flags = bytes[5];
    e.firstNode = bytes[6];
    e.lastNode = bytes[7];
    return e;
  }
  void Encode(std::uint8_t* bytes) const;

  // Length in metres (the element's extent).
  std::uint32_t Length() const {
    const std::uint32_t value = (static_cast<std::uint32_t>(w0) << 1) | (w1 >> 15);
    return (w1 & 0x4000) ? value << 4 : value;
  }
  // Stores a length: exact up to 0x1FFFF, above that in steps of 16 (rounded up, capped).
  void SetLength(std::uint32_t metres);
  std::uint8_t SpeedOwn() const { return (w1 >> 7) & 0x7F; }
  std::uint8_t SpeedAgainst() const { return w1 & 0x7F; }
  void SetSpeeds(std::uint8_t own, std::uint8_t against);
  bool IsFerry() const { return (byte4 & 0x01) != 0; }
  std::uint8_t EndSector() const { return (byte4 >> 2) & 0x07; }
  std::uint8_t StartSector() const { return (byte4 >> 5) & 0x07; }
  void SetByte4(bool ferry, std::uint8_t startSector, std::uint8_t endSector);
  bool FirstNodeExternal() const { return (flags & kFlagFirstNodeExternal) != 0; }
  bool LastNodeExternal() const { return (flags & kFlagLastNodeExternal) != 0; }
  bool ElementFlag() const { return (flags & kFlagTunnel) != 0; }
  bool IsJunctionSection() const { return (flags & kFlagJunctionSection) != 0; }
  // The drawn kind of an element whose own kind bits are 0.
  std::uint8_t KindForKindZero() const { return (flags & kFlagToll) ? 12 : 0; }

  friend bool operator==(const MapAttributeEntry&, const MapAttributeEntry&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapAttributeEntry& e);

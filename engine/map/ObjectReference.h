// Packed references from map objects (POI records among them) to the road elements they belong to.
//
// Reference table: byte 0 number a of short references, byte 1 number b of long references,
// byte 2 number t of 24-bit block values; t values of 3 bytes from byte 3; a short references of
// 2 bytes; b long references of 5 bytes; then the continuation area.
//   short: byte 0 element index; byte 1 bits 0-3 value index, bit 4 reference flag.
//   long: byte 0 bits 0-1 attribute A, bits 2-5 attribute B, bit 6 reference flag, bit 7 the
//         second element is replaced by a chain (or absent); byte 1 element and byte 2 value
//         index of the first element; bytes 3-4 the second element, or, with bit 7, a chain at
//         offset byte 3 >> 1 of the continuation area when byte 3 bit 0 is set.
//   chain entry: byte 0 element index, byte 1 bits 0-6 value index, bit 7 another entry follows.
// An element reference is the selected 24-bit value shifted left by 8 plus the element index.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

struct ObjectReference {
  std::vector<std::uint32_t> elements;  // element references
  std::uint8_t flag = 0;                // the reference flag
  std::uint8_t attributeA = 0;          // 0-3
  std::uint8_t attributeB = 0;          // 0-15

  void Assign(const ObjectReference& other) { *this = other; }
  friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

std::ostream& operator<<(std::ostream& os, const ObjectReference& r);

// Decodes reference i of the table of tableSize bytes (short when i < a, else long i - a). False
// (out cleared) when i is out of range or any byte it needs (value, chain entry) lies outside the
// table.
bool DecodeObjectReference(const std::uint8_t* table, std::uint32_t tableSize, std::uint32_t i, ObjectReference& out);
// Number of references (a + b); 0 when the table head does not fit.
std::uint32_t ObjectReferenceCount(const std::uint8_t* table, std::uint32_t tableSize);

// Encodes the area records the destination search reads (places, their parts and the areas above
// them) into their three parts: the main part (flags, part entries or part keys, names), the
// middle part (the street-name indexes, whose offsets count from the record's first byte) and the
// trailing part (the part table with postcodes and street references).
//
// Main part, flag bit 2 clear (a record of parts): u8 flags, u16 part count, u16 offsets (entry i
// at 1 + offset i), then the part entries:
//   +0 u16 kind (bits 0-1) and parent part number (bits 2-15); +2 u16 parent record number;
//   +4 u32 x, +8 u32 y (never both 0); +12 u32 street index offset, +16 u16 its size;
//   kind 2: +18 rectangle (left, bottom, right, top), +34 sized table (u16 n; with n > 0 a u32
//   base and n 3-byte ends of the part table entries), then the names; other kinds: names at +18.
// Part entry 0 is of kind 2; its sized table locates the part table in the trailing part.
// Main part, flag bit 2 set (a record of part keys): u8 flags, +1 u16 parent part number, +3 u16
// parent record number, +5 u32 x, +9 u32 y, +13 u32 street index offset and u16 size, +19
// rectangle, +35 u16 key count, +37 keys (low half a city record number, high half its part
// table index), then the names.
// Names: NUL-terminated texts closed by an empty one; with flag bit 0 each name's NUL is followed
// by a number in 7-bit groups (low group first, bit 7 set on all but the last).
// Part table entry: +0 u16 city record number, +2 u16 part number, +4 u32 street index offset and
// u16 size, +10 postcode form (low nibble: 0 u16, 1 u24, 2 u32, 3 text) and byte length (high
// nibble), +11 the postcode, then the reference table of the entry's streets (one reference per
// street, its central link first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/map/ObjectReference.h"

struct CityName {
  std::string text;
  std::uint32_t number = 0;  // written only in records with trailing numbers
};

struct CityPartSpec {
  std::uint8_t kind = 2;           // 0-3
  std::uint16_t parentPart = 0;    // 0-16383: the part of the parent record above this one
  std::uint16_t parentRecord = 0;  // the record of the area above; 0 none
  std::int32_t x = 0;              // the part's position (map units); not both 0
  std::int32_t y = 0;
  IntRect rect;                    // kind 2 only
  std::vector<CityName> names;
  std::vector<std::uint8_t> streetIndex;  // the part's street-name index (middle part); empty = none
  std::vector<std::uint8_t> streetIndexPages;  // its sub-blocks, right behind it
};

struct PartTableEntrySpec {
  std::uint16_t cityRecord = 0;
  std::uint16_t partNumber = 0;
  std::string postcode;  // digits without a leading zero are stored as a number, others as text
  std::vector<std::uint8_t> streetIndex;
  std::vector<std::uint8_t> streetIndexPages;
  // At most kMaxStreets; links the reference table cannot hold are dropped (first links stay).
  std::vector<ObjectReference> streets;
};

struct CityRecordSpec {
  std::uint16_t number = 0;      // 1-65535, unique in the file
  bool trailingNumbers = false;  // flag bit 0
  bool flagBit1 = false;
  // A record of parts.
  std::vector<CityPartSpec> parts;
  std::vector<PartTableEntrySpec> partTable;
  std::uint32_t partTableBase = 0;  // where part table entry 0 starts in the trailing part
  // A record of part keys (flag bit 2).
  bool partKeys = false;
  std::uint16_t parentPart = 0;
  std::uint16_t parentRecord = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  IntRect rect;
  std::vector<std::uint32_t> keys;
  std::vector<CityName> names;
  std::vector<std::uint8_t> streetIndex;
};

struct EncodedCityRecord {
  std::vector<std::uint8_t> main;
  std::vector<std::uint8_t> middle;
  std::vector<std::uint8_t> trailing;
  // Per part table entry: the table index of each street (short references come first).
  std::vector<std::vector<std::uint32_t>> streetIndexes;
};

class CityRecordWriter {
 public:
  static constexpr std::size_t kMaxStreets = 255;

  bool Encode(const CityRecordSpec& spec, EncodedCityRecord& out);
  const std::string& Error() const { return error_; }

  // The postcode field (form and length byte, then the value); false for a text beyond 15 bytes.
  static bool EncodePostcode(const std::string& postcode, std::vector<std::uint8_t>& out);

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  bool PutNames(const std::vector<CityName>& names, bool numbers, std::vector<std::uint8_t>& out);
  // Appends the index and its sub-blocks to the middle part; the (offset, size) pair of the index
  // block is patched at slot of the part.
  bool PlaceIndex(const std::vector<std::uint8_t>& index, const std::vector<std::uint8_t>& pages,
                  std::vector<std::uint8_t>& part, std::size_t slot, EncodedCityRecord& out);

  struct IndexSlot {
    std::vector<std::uint8_t>* part;
    std::size_t slot;
    std::uint32_t middleOffset;
  };
  std::string error_;
  std::vector<IndexSlot> slots_;
};

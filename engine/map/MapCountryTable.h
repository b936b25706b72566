// The country table of a map region file: the countries the file covers by their one-byte map
// country code, and per country a list of 12-byte sub-entries keyed by a country key and a table
// number, which the traffic location matcher looks up. Layout (little-endian, offsets from the
// table's start):
//   +0  not used
//   +1  u16 entry count n
//   +3  n u16 entry offsets
// Country entry at offset e:
//   e+1   start of the country record that FindByCode answers
//   e+20  u8 map country code
//   e+69  u8 country key of the sub-entry list
//   e+70  u8 sub-entry count m
//   e+71  m sub-entries of 12 bytes; byte 0 is the table number
//
// Country record fields, counted from the pointer FindByCode answers (entry + 1):
//   +19  u8 map country code
//   +24  u8 flags (bit 1: the name search skips its name check; bit 4: places have no main name)
//   +42  u32 depth of the country's record index (1: the root is a leaf; 0: no index)
//   +46  u32 file offset of the record index's root node
//   +50  name index of the places: u32 file offset, u16 size of its root block (both 0: none)
//   +56  name index of the postcodes, the same way
//
// The table comes from the file, so it is checked whole before any use: a count or an entry
// that does not fit in the table's bytes makes the table invalid, and every function then treats
// it as empty (null answers, nothing collected).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class MapCountryTable {
 public:
  static constexpr std::uint32_t kCountAt = 1;
  static constexpr std::uint32_t kOffsetsAt = 3;
  static constexpr std::uint32_t kRecordAt = 1;
  static constexpr std::uint32_t kCodeAt = 20;
  static constexpr std::uint32_t kKeyAt = 69;
  static constexpr std::uint32_t kSubCountAt = 70;
  static constexpr std::uint32_t kSubEntriesAt = 71;
  static constexpr std::uint32_t kSubEntrySize = 12;
  // Country record fields (from the FindByCode pointer).
  static constexpr std::uint32_t kRecordCodeAt = kCodeAt - kRecordAt;
  static constexpr std::uint32_t kRecordFlagsAt = 24;
  static constexpr std::uint32_t kRecordIndexDepthAt = 42;
  static constexpr std::uint32_t kRecordIndexRootAt = 46;
  static constexpr std::uint32_t kPlaceNameIndexAt = 50;
  static constexpr std::uint32_t kPostcodeIndexAt = 56;
  static constexpr std::uint8_t kFlagNoNameCheck = 0x02;
  static constexpr std::uint8_t kFlagNoMainName = 0x10;

  // True when the count, every entry offset and every entry with its sub-entries lie within size
  // bytes. A null table is not valid.
  static bool IsValid(const std::uint8_t* table, std::uint32_t size);

  // Searching from the last entry to the first: the country record (entry + 1) of the first entry
  // with that map country code; null when none.
  static const std::uint8_t* FindByCode(const std::uint8_t* table, std::uint32_t size, std::uint8_t code);

  // Searching from the last entry to the first: the first sub-entry with the table number in an
  // entry with the country key; sets countryCode to that entry's map country code. Null and 0
  // when none.
  static const std::uint8_t* FindEntryByCodes(const std::uint8_t* table, std::uint32_t size, std::uint8_t countryKey,
                                              std::uint8_t tableNumber, std::uint8_t& countryCode);

  // Appends the map country code of every entry, from the last entry to the first.
  static void CollectCodes(const std::uint8_t* table, std::uint32_t size, std::vector<std::int32_t>& codes);

  // Appends {country key, table number} for every sub-entry, entries from the first to the last.
  static void CollectSubEntries(const std::uint8_t* table, std::uint32_t size,
                                std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs);
};

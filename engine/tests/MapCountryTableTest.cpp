/*
 * Checks lookups and collection in the binary country table of a map file, reading by raw pointer
 * and size. BuildTable turns a short list of countries into table bytes and plants marker bytes,
 * so a test can tell which of several similar entries a lookup returned. The fixture holds one
 * intact table with a repeated country for the ordering tests. The bounds tests break small tables
 * one field at a time, and the last test reads a table produced by MapFileWriter instead of
 * BuildTable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Pairs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

struct CountrySpec {
  std::uint8_t code;
  std::uint8_t key;
  std::vector<std::uint8_t> tableNumbers;  // one 12-byte sub-entry each
};

// A country table laid out as the map files hold it: count, offsets, entries one after another.
Bytes BuildTable(const std::vector<CountrySpec>& countries) {
  // With no countries this is only the bytes before the offsets, with a count of zero, which still
  // has to pass as a valid table.
  Bytes table(MapCountryTable::kOffsetsAt + 2 * countries.size(), 0);
  WriteU16Le(table.data() + MapCountryTable::kCountAt, static_cast<std::uint16_t>(countries.size()));
  for (std::size_t i = 0; i < countries.size(); ++i) {
    // The entry starts at the current end of the table, so its offset has to be taken before the
    // resize below makes room for it.
    const std::size_t entry = table.size();
    WriteU16Le(table.data() + MapCountryTable::kOffsetsAt + 2 * i, static_cast<std::uint16_t>(entry));
    // Growing the vector may move its bytes, so pointers into it are taken again from data() after
    // this step and not kept across countries.
    table.resize(entry + MapCountryTable::kSubEntriesAt + MapCountryTable::kSubEntrySize * countries[i].tableNumbers.size(), 0);
    table[entry + 1] = static_cast<std::uint8_t>(0xA0 + i);  // marks the country record
    table[entry + MapCountryTable::kCodeAt] = countries[i].code;
    table[entry + MapCountryTable::kKeyAt] = countries[i].key;
    table[entry + MapCountryTable::kSubCountAt] = static_cast<std::uint8_t>(countries[i].tableNumbers.size());
    for (std::size_t s = 0; s < countries[i].tableNumbers.size(); ++s) {
      std::uint8_t* sub = table.data() + entry + MapCountryTable::kSubEntriesAt + s * MapCountryTable::kSubEntrySize;
      // The first byte of a sub-entry is its table number, which is what FindEntryByCodes matches
      // together with the country's key.
      sub[0] = countries[i].tableNumbers[s];
      // Country 3, sub-entry 0 gives 0x30, and country 0, sub-entry 1 gives 0x01.
      sub[1] = static_cast<std::uint8_t>(0x10 * i + s);  // marks the sub-entry
    }
  }
  return table;
}

class MapCountryTableTest : public ::testing::Test {
 protected:
  // Germany (key 0xD, tables 1 and 58), Austria (key 0xA, table 1), a second Germany entry with
  // no sub-entries, France (key 0xF, table 17).
  Bytes table = BuildTable({{49, 0xD, {1, 58}}, {43, 0xA, {1}}, {49, 0xD, {}}, {33, 0xF, {17}}});
  std::uint32_t size() const { return static_cast<std::uint32_t>(table.size()); }
};

TEST_F(MapCountryTableTest, FindsCountriesByCodeFromTheLastEntry) {
  ASSERT_TRUE(MapCountryTable::IsValid(table.data(), size()));
  struct Case {
    std::uint8_t code;
    int entry;  // -1 none
  } cases[] = {{49, 2}, {43, 1}, {33, 3}, {44, -1}};
  // Code 49 is in entries 0 and 2; expecting 2 pins the search to run from the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const std::uint8_t* record = MapCountryTable::FindByCode(table.data(), size(), c.code);
    if (c.entry < 0) {
      EXPECT_EQ(record, nullptr);
    } else {
      // Stops the test here on null, because the checks below read through the pointer.
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record[0], 0xA0 + c.entry);
      // The record begins one byte after the entry's offset. For entry 2 that offset is the 16-bit
      // value at 3 + 2 * 2 = 7.
      EXPECT_EQ(record - table.data(), ReadU16Le(table.data() + 3 + 2 * c.entry) + 1);
    }
  }
}

TEST_F(MapCountryTableTest, FindsSubEntriesByKeyAndTableNumber) {
  struct Case {
    std::uint8_t key;
    std::uint8_t tableNumber;
    std::uint8_t code;    // 0 none
    std::uint8_t marker;  // byte 1 of the sub-entry found
  } cases[] = {
      {0xD, 58, 49, 0x01},  // the later Germany entry has no sub-entries: the first one answers
      {0xD, 1, 49, 0x00},
      {0xA, 1, 43, 0x10},
      {0xF, 17, 33, 0x30},
      {0xF, 1, 0, 0},       // key without that table
      {0xE, 1, 0, 0},       // unknown key
  };
  for (const Case& c : cases) {
    // Key and table number share one readable trace value: key 0xD with table 58 shows as 13058.
    SCOPED_TRACE(static_cast<int>(c.key) * 1000 + c.tableNumber);
    // Starts at a value no case expects, so a lookup that finds nothing must itself set the code
    // to 0.
    std::uint8_t code = 99;
    const std::uint8_t* sub = MapCountryTable::FindEntryByCodes(table.data(), size(), c.key, c.tableNumber, code);
    EXPECT_EQ(code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(sub, nullptr);
    } else {
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub[0], c.tableNumber);
      EXPECT_EQ(sub[1], c.marker);
    }
  }
}

TEST_F(MapCountryTableTest, CollectsCodesBackwardsAndSubEntriesForwards) {
  // The 7 already in the list must survive: codes are appended, not assigned.
  std::vector<std::int32_t> codes = {7};
  MapCountryTable::CollectCodes(table.data(), size(), codes);
  // Entries 3, 2, 1, 0 in turn; the repeated 49 is kept, as is the one whose entry has no
  // sub-entries.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{7, 33, 49, 43, 49}));
  Pairs pairs;
  MapCountryTable::CollectSubEntries(table.data(), size(), pairs);
  EXPECT_EQ(pairs, (Pairs{{0xD, 1}, {0xD, 58}, {0xA, 1}, {0xF, 17}}));
}

TEST(MapCountryTableBoundsTest, EmptyAndDamagedTablesYieldNothing) {
  const Bytes empty = BuildTable({});
  Bytes countTooLarge = BuildTable({{49, 0xD, {1}}});
  WriteU16Le(countTooLarge.data() + 1, 40);  // 40 offsets do not fit in the table
  Bytes offsetOutside = BuildTable({{49, 0xD, {1}}});
  // The entry now starts 10 bytes before the end, still inside the table, so it is rejected
  // because it does not fit and not because of where it starts.
  WriteU16Le(offsetOutside.data() + 3, static_cast<std::uint16_t>(offsetOutside.size() - 10));
  Bytes subEntriesOutside = BuildTable({{49, 0xD, {1}}});
  // The only entry starts at byte 5, after the 3 leading bytes and one 2-byte offset.
  subEntriesOutside[5 + MapCountryTable::kSubCountAt] = 3;  // only one sub-entry is there
  // The 16-bit count begins at byte 1, so reading it takes at least 3 bytes.
  const Bytes tooShort = {0, 1};
  struct Case {
    const char* name;
    const Bytes* table;
    bool valid;
  } cases[] = {
      {"empty", &empty, true},
      {"count larger than the table", &countTooLarge, false},
      {"entry offset beyond the table", &offsetOutside, false},
      {"sub-entries beyond the table", &subEntriesOutside, false},
      {"shorter than the count", &tooShort, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint8_t* bytes = c.table->data();
    const auto size = static_cast<std::uint32_t>(c.table->size());
    EXPECT_EQ(MapCountryTable::IsValid(bytes, size), c.valid);
    // The damaged tables were built with country 49, so these calls must refuse the table
    // themselves even when the caller skips IsValid.
    EXPECT_EQ(MapCountryTable::FindByCode(bytes, size, 49), nullptr);
    std::uint8_t code = 99;
    EXPECT_EQ(MapCountryTable::FindEntryByCodes(bytes, size, 0xD, 1, code), nullptr);
    EXPECT_EQ(code, 0);
    std::vector<std::int32_t> codes;
    MapCountryTable::CollectCodes(bytes, size, codes);
    EXPECT_TRUE(codes.empty());
    Pairs pairs;
    MapCountryTable::CollectSubEntries(bytes, size, pairs);
    EXPECT_TRUE(pairs.empty());
  }
  EXPECT_FALSE(MapCountryTable::IsValid(nullptr, 0));
}

// The map file writer's country tables (codes only, no sub-entries) read back through the same
// functions as the tables of real map files.
TEST(MapCountryTableBoundsTest, ReadsTheWritersTable) {
  MapFileWriter writer;
  writer.AddCountry(49);
  writer.AddCountry(43);
  const Bytes file = writer.Build();
  const MapFileHeader header = MapFileHeader::Decode(file.data());
  ASSERT_TRUE(header.HasCountryTable());
  // The table is read in place inside the file's bytes, so its range has to lie within them before
  // the pointer is formed.
  ASSERT_LE(header.countryTableOffset + header.countryTableSize, file.size());
  const std::uint8_t* table = file.data() + header.countryTableOffset;
  std::vector<std::int32_t> codes;
  MapCountryTable::CollectCodes(table, header.countryTableSize, codes);
  // The reverse of the order in which the countries were added, since codes are collected from the
  // last entry.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{43, 49}));
  EXPECT_NE(MapCountryTable::FindByCode(table, header.countryTableSize, 49), nullptr);
  std::uint8_t code = 0;
  // Key 0 and table 0 must not match by accident in entries that have no sub-entries.
  EXPECT_EQ(MapCountryTable::FindEntryByCodes(table, header.countryTableSize, 0, 0, code), nullptr);
}

}  // namespace

// What the map file writer adds for the destination search, read back by the engine's readers:
// country entry fields, road code pairs, POI block link and city tables, and the checks on
// records.
#include <gtest/gtest.h>

#include "engine/map/MapBytes.h"
#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileHeader.h"
#include "engine/map/MapNameRecord.h"
#include "engine/map/PoiRecordReader.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

// A record with one part and one name. Only the number varies, so when AddCityRecord refuses one,
// the cause is its number or its country.
CityRecordSpec Place(std::uint16_t number) {
  CityRecordSpec r;
  r.number = number;
  CityPartSpec p;
  p.x = 10;
  p.y = 20;
  p.names = {{"ORT"}};
  r.parts.push_back(p);
  return r;
}

TEST(MapSearchDataWriterTest, CountryEntriesCarryFlagsIndexesAndTrafficEntries) {
  MapFileWriter w;
  MapCountrySpec de;
  de.code = 49;
  de.flags = MapCountryTable::kFlagNoNameCheck;
  de.trafficKey = 0xD;
  // Two traffic entries under one key; the lookup by 7 below has to get past the first to reach
  // the second.
  de.trafficEntries = {{1, 2, 3}, {7}};
  de.placeNameIndex = {1, 2, 3, 4};
  MapCountrySpec li;
  li.code = 75;
  li.postcodeIndex = {9, 9};
  ASSERT_TRUE(w.AddCountry(de));
  ASSERT_TRUE(w.AddCountry(li));
  // Only country 75 gets a record, so its record index has depth 1 while that of country 49 stays
  // at 0.
  ASSERT_TRUE(w.AddCityRecord(75, Place(1)));
  const std::vector<std::uint8_t> file = w.Build();
  const MapFileHeader header = MapFileHeader::Decode(file.data());
  const std::uint8_t* table = file.data() + header.countryTableOffset;
  ASSERT_TRUE(MapCountryTable::IsValid(table, header.countryTableSize));
  const std::uint8_t* d = MapCountryTable::FindByCode(table, header.countryTableSize, 49);
  const std::uint8_t* l = MapCountryTable::FindByCode(table, header.countryTableSize, 75);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(d[MapCountryTable::kRecordFlagsAt], MapCountryTable::kFlagNoNameCheck);
  EXPECT_EQ(ReadU32Le(d + MapCountryTable::kRecordIndexDepthAt), 0u);  // no records
  EXPECT_EQ(ReadU32Le(l + MapCountryTable::kRecordIndexDepthAt), 1u);
  // An index field is a 4-byte offset from the start of the file, then a 2-byte length. An index
  // that was not given has offset 0, as the postcode index of country 49 shows.
  const std::uint32_t at = ReadU32Le(d + MapCountryTable::kPlaceNameIndexAt);
  ASSERT_EQ(ReadU16Le(d + MapCountryTable::kPlaceNameIndexAt + 4), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at, file.begin() + at + 4), de.placeNameIndex);
  EXPECT_EQ(ReadU32Le(d + MapCountryTable::kPostcodeIndexAt), 0u);
  EXPECT_EQ(ReadU16Le(l + MapCountryTable::kPostcodeIndexAt + 4), 2);
  // Starts at 0, which is no country here, so the 49 below can only come from the lookup.
  std::uint8_t code = 0;
  const std::uint8_t* sub = MapCountryTable::FindEntryByCodes(table, header.countryTableSize, 0xD, 7, code);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(code, 49);
  // The leaf of the single-level index holds record 1 with its location.
  const std::uint8_t* root = file.data() + ReadU32Le(l + MapCountryTable::kRecordIndexRootAt);
  // The leaf starts with its 4-byte entry count; each entry is the record's number, then its file
  // offset.
  EXPECT_EQ(ReadU32Le(root), 1u);
  EXPECT_EQ(ReadU32Le(root + 4), 1u);
  EXPECT_EQ(ReadU32Le(root + 8), w.Records()[0].offset);
}

TEST(MapSearchDataWriterTest, RecordsNeedACountryAndAFreshNumber) {
  MapFileWriter w;
  w.AddCountry(49);
  EXPECT_TRUE(w.AddCityRecord(49, Place(1)));
  // Each refused call breaks one rule: a number already used, a country never added, and the
  // number 0. None of them leaves a record behind, so the count stays at 1.
  EXPECT_FALSE(w.AddCityRecord(49, Place(1)));
  EXPECT_FALSE(w.AddCityRecord(43, Place(2)));
  EXPECT_FALSE(w.AddCityRecord(49, Place(0)));
  EXPECT_FALSE(w.Error().empty());
  EXPECT_EQ(w.Records().size(), 1u);
}

// A road's code pair names its place's record and part table entry; a block holds 254 pairs.
TEST(MapSearchDataWriterTest, RoadsCarryCodePairs) {
  MapBlockWriter b;
  const int n0 = b.AddNode(0, 0);
  RoadSpec plain;
  plain.name = "FELDWEG";
  // The roads share one name text and differ only in their pair. A reader must therefore get the
  // pair per element, not per name: road 1 has none although roads 0, 2 and 3 of the same name do.
  RoadSpec named = plain;
  named.codePair = MapCodePair{20, 3};
  RoadSpec other = plain;
  other.codePair = MapCodePair{21, 0};
  ASSERT_EQ(b.AddRoad(n0, b.AddNode(10, 0), named), 0);
  ASSERT_EQ(b.AddRoad(n0, b.AddNode(0, 10), plain), 1);
  ASSERT_EQ(b.AddRoad(n0, b.AddNode(10, 10), other), 2);
  ASSERT_EQ(b.AddRoad(n0, b.AddNode(20, 10), named), 3);
  MapBlockParts parts;
  ASSERT_TRUE(b.Build(parts)) << b.Error();
  struct Expect {
    int element;
    int has;
    std::uint16_t record;
    std::uint16_t entry;
  };
  for (const Expect& e : {Expect{0, 1, 20, 3}, Expect{1, 0, 0, 0}, Expect{2, 1, 21, 0}, Expect{3, 1, 20, 3}}) {
    MapNameRecord r;
    ASSERT_EQ(r.InitFromElement(parts.names.data(), static_cast<std::uint32_t>(parts.names.size()), e.element), 1);
    // Set anew for each element, so a road without a pair must leave or set both at 0 and cannot
    // pass on the values of the road before.
    std::uint16_t high = 0, low = 0;
    EXPECT_EQ(r.GetCodePair(&high, &low), e.has) << e.element;
    EXPECT_EQ(high, e.record);
    EXPECT_EQ(low, e.entry);
  }
  MapBlockWriter full;
  const int a = full.AddNode(0, 0);
  // The pairs {0, 1} to {253, 1} all differ and fill the table. Each road gets its own end node,
  // and the 255th distinct pair then makes AddRoad return -1.
  for (std::uint16_t k = 0; k < 254; ++k) {
    other.codePair = MapCodePair{k, 1};
    ASSERT_GE(full.AddRoad(a, full.AddNode(k + 1, 5), other), 0);
  }
  other.codePair = MapCodePair{999, 1};
  EXPECT_EQ(full.AddRoad(a, full.AddNode(0, 7), other), -1);
}

TEST(MapSearchDataWriterTest, PoiBlocksCarryLinkAndCityTables) {
  PoiBlockWriter w(1000, 2000);
  w.SetCountryCode(75);
  // The table supplies the upper 24 bits of a link id and the record the low byte. The 0x99 in the
  // second entry therefore must not show up: with linkLow 0x42 the id reads 0xABCDEF42.
  w.SetLinks({0x123456u << 8, 0xABCDEFu << 8 | 0x99});
  w.SetCities({{5, 0}, {6, 2}, {7, 1}});
  PoiSpec onLink;
  onLink.category = 3;
  onLink.x = 1010;
  onLink.y = 2010;
  onLink.name = "KIOSK";
  onLink.cityIndex = 2;
  onLink.linkIndex = 1;
  onLink.linkLow = 0x42;
  // Inherits link 1 and city index 2 from onLink, but its own street and city texts take their
  // place: it reads back without a link and with the extra text marker as city index.
  PoiSpec own = onLink;
  own.name = "POST";
  own.hasStreetCity = true;
  own.street = "STAEDTLE";
  own.city = "9490";
  own.extraText = "VADUZ";
  PoiSpec badLink = onLink;
  // The table has links 0 and 1 only. Build still accepts the record; it is the reader that finds
  // no link for it.
  badLink.linkIndex = 5;
  PoiSpec object;
  object.category = 4;
  object.objectId = 0x00000301;
  object.name = "OBJECT";
  // GetRecord counts in the order of these calls: onLink is 0, own 1, badLink 2 and object 3.
  for (const PoiSpec& p : {onLink, own, badLink, object}) w.Add(p);
  std::vector<std::uint8_t> bytes;
  IntRect bounds;
  ASSERT_TRUE(w.Build(bytes, bounds)) << w.Error();
  EXPECT_EQ(bounds, IntRect(1010, 2010, 1010, 2010));  // the object record has no position
  const PoiBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ASSERT_TRUE(block.IsValid());
  EXPECT_EQ(block.CountryCode(), 75);
  EXPECT_EQ(block.LinkCount(), 2);
  std::uint16_t record = 0, part = 0;
  ASSERT_TRUE(block.GetCity(1, record, part));
  EXPECT_EQ(record, 6);
  EXPECT_EQ(part, 2);
  PoiRecordReader r;
  // SetRecord comes first, then Decode fills the text fields. GetLinkId needs only SetRecord, as
  // the check of record 2 shows.
  r.SetRecord(block.GetRecord(0), block);
  ASSERT_TRUE(r.Decode());
  EXPECT_EQ(r.GetCityIndex(), 2);
  std::uint32_t link = 0;
  ASSERT_TRUE(r.GetLinkId(link));
  EXPECT_EQ(link, 0xABCDEF42u);
  EXPECT_EQ(r.GetX(), 1010);
  r.SetRecord(block.GetRecord(1), block);
  ASSERT_TRUE(r.Decode());
  EXPECT_EQ(r.GetCityIndex(), PoiRecordReader::kExtraTextMarker);
  EXPECT_STREQ(r.city, "9490");  // the ZIP
  EXPECT_STREQ(r.extraText, "VADUZ");  // the POI's own city
  EXPECT_FALSE(r.GetLinkId(link));
  r.SetRecord(block.GetRecord(2), block);
  EXPECT_FALSE(r.GetLinkId(link));
  r.SetRecord(block.GetRecord(3), block);
  ASSERT_TRUE(r.Decode());
  EXPECT_STREQ(r.name, "OBJECT");
  EXPECT_EQ(r.GetObjectId(), 0x301u);
  // A city index of 255 needs the POI's own city text.
  PoiBlockWriter bad(0, 0);
  PoiSpec p;
  p.cityIndex = 255;
  // Add reports nothing here; the missing city text comes out when Build fails.
  bad.Add(p);
  EXPECT_FALSE(bad.Build(bytes, bounds));
}

TEST(MapSearchDataWriterTest, DamagedPoiTablesReadAsAbsent) {
  PoiBlockWriter w(0, 0);
  w.SetLinks({0x100});
  w.SetCities({{5, 0}});
  PoiSpec p;
  p.name = "A";
  w.Add(p);
  std::vector<std::uint8_t> bytes;
  IntRect bounds;
  ASSERT_TRUE(w.Build(bytes, bounds));
  // Byte 10 holds the link count. The block is built correctly first, so this one byte is all that
  // is wrong with it.
  bytes[10] = 200;  // a link count beyond the block
  const PoiBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  std::uint32_t high = 0;
  // 150 is below the claimed count of 200, so comparing the index with the count is not enough;
  // the entry must also lie inside the block.
  EXPECT_FALSE(block.GetLink(150, high));
  std::uint16_t record = 0, part = 0;
  // City 0 was stored correctly, but the damaged link count makes it unreadable too: the city
  // lookup depends on that count.
  EXPECT_FALSE(block.GetCity(0, record, part));
  PoiRecordReader r;
  // A null record is allowed: the getters answer with the extra text marker and object id 0
  // instead of reading.
  r.SetRecord(nullptr, block);
  EXPECT_EQ(r.GetCityIndex(), PoiRecordReader::kExtraTextMarker);
  EXPECT_EQ(r.GetObjectId(), 0u);
  // Three bytes remain from here to the end of the block, so the reader must compare the head with
  // the block's end before it reads the link fields.
  r.SetRecord(bytes.data() + bytes.size() - 3, block);  // a record head cut by the block's end
  EXPECT_FALSE(r.GetLinkId(high));
}

}  // namespace

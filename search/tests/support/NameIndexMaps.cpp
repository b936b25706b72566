/*
 * Builds small map files in memory whose countries carry place and postcode indexes. One builder
 * takes the index names from the caller and writes no place records behind them; the other writes
 * a fixed town with its roads, parts and postcodes, so that an index hit can be followed to its
 * record and on to a road. The numbers tie these together: index entries, parent links and road
 * code pairs all name record numbers and must be changed together. Writer errors are reported as
 * test failures, but building goes on.
 */
#include "support/NameIndexMaps.h"

#include <gtest/gtest.h>

#include "support/SearchMap.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

std::vector<std::uint8_t> BuildIndex(int kind, const IndexNames& names, std::uint32_t areaLimit,
                                     std::vector<std::uint8_t>& subBlocks) {
  std::vector<std::uint8_t> block;
  // Without names the block stays empty, so the country gets no index of this kind.
  if (names.empty()) return block;
  NameIndexWriter index(kind);
  index.SetNodeAreaLimit(areaLimit);
  for (const auto& [key, entry] : names) EXPECT_TRUE(index.Add(key, entry)) << index.Error();
  EXPECT_TRUE(index.Build(block, subBlocks)) << index.Error();
  return block;
}

}  // namespace

std::vector<std::uint8_t> BuildIndexedMap(const std::vector<IndexedCountry>& countries) {
  MapBlockWriter roads;
  roads.AddRoad(roads.AddNode(0, 0), roads.AddNode(100, 0), {.name = "X"});
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts));
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.SetLevelCount(3);
  w.AddMapBlock(0, parts);
  for (const IndexedCountry& c : countries) {
    MapCountrySpec spec;
    spec.code = c.code;
    spec.flags = c.flags;
    std::vector<std::uint8_t> placeSubBlocks, postcodeSubBlocks;
    spec.placeNameIndex = BuildIndex(NameIndexWriter::kCities, c.places, c.placeAreaLimit, placeSubBlocks);
    spec.postcodeIndex = BuildIndex(NameIndexWriter::kPostcodes, c.postcodes, NameIndexWriter::kMaxNodeArea,
                                    postcodeSubBlocks);
    // Postcodes are built with the largest node area and must fit one block, since only the
    // places' sub-blocks are written below.
    EXPECT_TRUE(postcodeSubBlocks.empty());
    // The place index's sub-blocks follow its block: it is the country's only index then.
    EXPECT_TRUE(placeSubBlocks.empty() || spec.postcodeIndex.empty());
    EXPECT_TRUE(w.AddCountry(spec)) << w.Error();
    if (!placeSubBlocks.empty()) w.AddRawBlock(placeSubBlocks);
  }
  return w.Build();
}

void ChooseCountries(DestinationList& list, const std::vector<std::int16_t>& codes) {
  list.RemoveAll();
  for (const std::int16_t code : codes) {
    DestinationRecord r;
    r.countryCode = code;
    list.AddCopy(r);
  }
}

NameIndexEntry Place(std::uint32_t record, std::uint32_t part) { return {.number = part, .value = record}; }

namespace {

CityPartSpec PlacePart(std::uint8_t kind, std::uint16_t parentRecord, std::uint16_t parentPart,
                  std::vector<std::string> names, std::int32_t x) {
  CityPartSpec p;
  p.kind = kind;
  p.parentRecord = parentRecord;
  p.parentPart = parentPart;
  p.x = x;
  p.y = 700000;
  // The rectangle is given as left, top, right, bottom with y growing upwards. For x = 1000000 it
  // spans 999900 to 1000100 and 699900 to 700100.
  p.rect = IntRect(x - 100, 700100, x + 100, 699900);
  for (const std::string& n : names) p.names.push_back({n});
  return p;
}

}  // namespace

std::vector<std::uint8_t> BuildPlaceMap(std::uint8_t code) {
  MapBlockWriter roads;
  const int a = roads.AddNode(1001000, 700000), b = roads.AddNode(1001200, 700000), c = roads.AddNode(1001200, 700400);
  // The second number of a code pair is an index into the place's part table, not a part number.
  // Entry 2 is {1, "17031"}, so MARKTPLATZ lies in part 1, OSTSTADT. The returned element numbers
  // are checked because they follow the order of the calls.
  EXPECT_EQ(roads.AddRoad(a, b, {.name = "MARKTPLATZ", .codePair = MapCodePair{20, 2}}), 0);
  EXPECT_EQ(roads.AddRoad(b, c, {.name = "LANDSTRASSE"}), 1);
  EXPECT_EQ(roads.AddRoad(c, a, {.name = "BAHNHOFSTRASSE", .codePair = MapCodePair{20, 0}}), 2);
  EXPECT_EQ(roads.AddRoad(a, c, {.name = "RINGSTRASSE", .codePair = MapCodePair{20, 6}}), 3);
  EXPECT_EQ(roads.AddRoad(b, a, {.name = "FELDWEG", .codePair = MapCodePair{99, 0}}), 4);
  roads.SetNameCategory(code);
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts));
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.SetLevelCount(3);
  w.SetBlockIdBase(kPlaceMapBlock);
  EXPECT_EQ(w.AddMapBlock(0, parts), kPlaceMapBlock);
  w.AddCountry(code);
  // Every place below names part 1 of the region record as its parent, so the area records belong
  // in the same file.
  for (const std::uint16_t area : {SearchMap::kGermany, SearchMap::kRegion}) {
    EXPECT_TRUE(w.AddCityRecord(code, SearchMap::Record(area, false))) << w.Error();
  }
  CityRecordSpec city;
  city.number = 20;
  city.parts = {PlacePart(2, SearchMap::kRegion, 1, {"NEUBRANDENBURG", "NB"}, 1000000),
                PlacePart(1, 20, 0, {"OSTSTADT", "EAST TOWN"}, 1001000), PlacePart(3, 20, 0, {"DATZEBERG"}, 1002000),
                PlacePart(1, 20, 0, {"NEUBRANDENBURG"}, 1003000)};
  // The order of the rows counts, as roads and part keys refer to them by index: entry 0 is 17033
  // of part 0, and entry 6 is 17033 again, but of part 3.
  const std::pair<std::uint16_t, const char*> table[] = {{0, "17033"}, {0, "17034"}, {1, "17031"}, {1, "17032"},
                                                         {1, "17039"}, {2, "17036"}, {3, "17033"}};
  for (const auto& [part, postcode] : table) {
    PartTableEntrySpec e;
    e.cityRecord = 20;
    e.partNumber = part;
    e.postcode = postcode;
    city.partTable.push_back(e);
  }
  EXPECT_TRUE(w.AddCityRecord(code, city)) << w.Error();
  CityRecordSpec keys;
  keys.number = 21;
  keys.partKeys = true;
  keys.parentRecord = SearchMap::kRegion;
  keys.parentPart = 1;
  keys.x = 1000500;
  keys.y = 700000;
  keys.rect = IntRect(1000000, 700100, 1001000, 699900);
  // A key holds the place record in its low 16 bits and the part table entry above them. 20 | (2
  // << 16) is 131092: entry 2 of place 20, postcode 17031. Entry 3 is 17032, so both keys lead to
  // part 1.
  keys.keys = {20u | (2u << 16), 20u | (3u << 16)};
  keys.names = {{"NEUBRANDENBURG-MITTE"}};
  EXPECT_TRUE(w.AddCityRecord(code, keys)) << w.Error();
  CityRecordSpec burg;
  burg.number = 22;
  burg.parts = {PlacePart(2, SearchMap::kRegion, 1, {"BURG STARGARD", "STARGARD"}, 1010000)};
  EXPECT_TRUE(w.AddCityRecord(code, burg)) << w.Error();

  NameIndexWriter places(NameIndexWriter::kCities), postcodes(NameIndexWriter::kPostcodes);
  // NEUBRANDENBURG is entered twice, for the place itself and for its part 3 of the same name.
  // Record 21 is indexed with a space where its own name has a hyphen.
  const std::pair<const char*, NameIndexEntry> names[] = {
      {"NEUBRANDENBURG", Place(20)},      {"NB", Place(20)},       {"OSTSTADT", Place(20, 1)},
      {"EAST TOWN", Place(20, 1)},        {"DATZEBERG", Place(20, 2)}, {"NEUBRANDENBURG", Place(20, 3)},
      {"NEUBRANDENBURG MITTE", Place(21)}, {"BURG STARGARD", Place(22)}, {"STARGARD", Place(22)}};
  for (const auto& [name, entry] : names) EXPECT_TRUE(places.Add(name, entry));
  for (std::uint16_t n = 100; n < 300; ++n) {
    CityRecordSpec filler;
    filler.number = n;
    // The fillers stand one map unit apart, ORT 100 at x = 1020100 and ORT 101 at 1020101, so
    // their rectangles overlap almost wholly.
    filler.parts = {PlacePart(2, SearchMap::kRegion, 1, {"ORT " + std::to_string(n)}, 1020000 + n)};
    EXPECT_TRUE(w.AddCityRecord(code, filler)) << w.Error();
    EXPECT_TRUE(places.Add("ORT " + std::to_string(n), Place(n)));
  }
  // Only three of the part table's six different postcodes are indexed; 17032, 17034 and 17039 can
  // be met only through the table.
  for (const char* p : {"17031", "17033", "17036"}) EXPECT_TRUE(postcodes.Add(p, Place(20)));
  // A single postcode carries its own position: 500 units east and north of the centre of place
  // 22, outside that place's rectangle.
  EXPECT_TRUE(postcodes.Add("17094", {.single = true, .x = 1010500, .y = 700500, .cityRecord = 22, .part = 0}));
  std::vector<std::uint8_t> placeBlock, placePages, postcodeBlock, postcodePages;
  EXPECT_TRUE(places.Build(placeBlock, placePages));
  EXPECT_TRUE(postcodes.Build(postcodeBlock, postcodePages));
  EXPECT_TRUE(w.SetCountryIndexes(code, placeBlock, placePages, postcodeBlock, postcodePages)) << w.Error();
  return w.Build();
}


#include "support/NameIndexMaps.h"

#include <gtest/gtest.h>

#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

std::vector<std::uint8_t> BuildIndex(int kind, const IndexNames& names, std::uint32_t areaLimit,
                                     std::vector<std::uint8_t>& subBlocks) {
  std::vector<std::uint8_t> block;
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
    std::vector<std::uint8_t> placeSubBlocks, postcodeSubBlocks;
    spec.placeNameIndex = BuildIndex(NameIndexWriter::kCities, c.places, c.placeAreaLimit, placeSubBlocks);
    spec.postcodeIndex = BuildIndex(NameIndexWriter::kPostcodes, c.postcodes, NameIndexWriter::kMaxNodeArea,
                                    postcodeSubBlocks);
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

/*
 * Builds map files in memory for POI tests: a town with roads, parts, postcodes and the caller's
 * POI blocks, or a neighbour file with one village. Both share the same area records, so a place
 * in either file finds its parents there. The road block comes first, as it sets the region, the
 * levels and the country that the city records are then added to. Roads and part keys refer to the
 * town by record number and part table index, so these must change together.
 */
#include "support/PoiMaps.h"

#include <gtest/gtest.h>

#include "engine/map/PoiRecordReader.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

CityPartSpec PoiPart(std::uint8_t kind, std::uint16_t parentRecord, std::uint16_t parentPart,
                  std::vector<CityName> names, std::int32_t x, std::int32_t y) {
  CityPartSpec p;
  p.kind = kind;
  p.parentRecord = parentRecord;
  p.parentPart = parentPart;
  p.x = x;
  p.y = y;
  // Only kind 2 gets a rectangle, 10000 units on each side; the other kinds keep the default one.
  if (kind == 2) p.rect = IntRect(x - 5000, y + 5000, x + 5000, y - 5000);
  p.names = std::move(names);
  return p;
}

void AddAreas(MapFileWriter& w) {
  CityRecordSpec germany;
  germany.number = 11;
  germany.parts = {PoiPart(2, 0, 0, {{"DEUTSCHLAND"}}, 900000, 600000)};
  EXPECT_TRUE(w.AddCityRecord(PoiMaps::kCountry, germany)) << w.Error();
  CityRecordSpec region;
  region.number = 10;
  // The parents form a chain across both records: part 1, the district, names part 2 of this same
  // record, and that names part 0 of record 11. A place under part 1 thus climbs from district to
  // state to country.
  region.parts = {PoiPart(2, 0, 0, {{"LAND"}}, 900000, 650000),
                  PoiPart(1, 10, 2, {{"MECKLENBURGISCHE SEENPLATTE"}}, 950000, 680000),
                  PoiPart(3, 11, 0, {{"MECKLENBURG-VORPOMMERN"}}, 920000, 660000)};
  EXPECT_TRUE(w.AddCityRecord(PoiMaps::kCountry, region)) << w.Error();
}

// A file is used only with a block index: one road block.
void AddRoads(MapFileWriter& w, std::uint32_t base, bool town) {
  MapBlockWriter roads;
  const std::int32_t x = PoiMaps::kTownX, y = PoiMaps::kTownY;
  const int a = roads.AddNode(x + 1000, y), b = roads.AddNode(x + 1200, y), c = roads.AddNode(x + 1200, y + 400);
  if (town) {
    // The pair names record 20 and entry 1 of its part table, {1, "17031"}, which puts the road in
    // OSTSTADT. The LANDSTRASSE has no pair and so no place.
    EXPECT_EQ(roads.AddRoad(a, b, {.name = "MARKTPLATZ", .codePair = MapCodePair{20, 1}}), 0);
    EXPECT_EQ(roads.AddRoad(b, c, {.name = "LANDSTRASSE"}), 1);
    EXPECT_EQ(roads.AddRoad(c, a, {.name = "BAHNHOFSTRASSE", .codePair = MapCodePair{20, 0}}), 2);
  } else {
    roads.AddRoad(a, b, {.name = "DORFSTRASSE"});
  }
  roads.SetNameCategory(PoiMaps::kCountry);
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts));
  w.SetRegion(3, 0);
  w.SetLevelCount(3);
  // The base is set before the block is added, since the block's id comes from it; the check below
  // holds the two together.
  w.SetBlockIdBase(base);
  EXPECT_EQ(w.AddMapBlock(0, parts), base);
  w.AddCountry(PoiMaps::kCountry);
}


// The town's areas and POI blocks, behind its roads.
void AddTown(MapFileWriter& w, const std::vector<PoiBlockFixture>& blocks) {
  constexpr std::uint8_t kCountry = PoiMaps::kCountry;
  constexpr std::int32_t kTownX = PoiMaps::kTownX, kTownY = PoiMaps::kTownY;
  // The file's bounds (which the index walks test first) hold every POI block, not only the roads.
  w.SetBounds(IntRect(kTownX - 300000, kTownY + 300000, kTownX + 300000, kTownY - 300000));
  // A block of another country needs that country in the file as well; the town's own was added
  // with the roads.
  for (const PoiBlockFixture& b : blocks) {
    if (b.country != kCountry) w.AddCountry(b.country);
  }
  AddAreas(w);
  CityRecordSpec town;
  town.number = 20;
  town.parts = {PoiPart(2, 10, 1, {{"NEUBRANDENBURG"}, {"NB"}}, kTownX, kTownY),
                PoiPart(1, 20, 0, {{"OSTSTADT"}}, kTownX + 1000, kTownY),
                PoiPart(3, 20, 0, {{"DATZEBERG"}}, kTownX + 2000, kTownY)};
  const std::pair<std::uint16_t, const char*> table[] = {{0, "17033"}, {1, "17031"}, {2, "17036"}};
  for (const auto& [part, postcode] : table) {
    PartTableEntrySpec e;
    e.cityRecord = 20;
    e.partNumber = part;
    e.postcode = postcode;
    town.partTable.push_back(e);
  }
  EXPECT_TRUE(w.AddCityRecord(kCountry, town)) << w.Error();
  CityRecordSpec keys;
  keys.number = 21;
  keys.partKeys = true;
  keys.parentRecord = 10;
  keys.parentPart = 1;
  keys.x = kTownX + 500;
  keys.y = kTownY;
  keys.rect = IntRect(kTownX, kTownY + 100, kTownX + 1000, kTownY - 100);
  // Record in the low 16 bits, part table entry above: 20 | (1 << 16) is 65556, entry 1 with
  // 17031. The second key is entry 2 with 17036, so the record joins OSTSTADT and DATZEBERG.
  keys.keys = {20u | (1u << 16), 20u | (2u << 16)};
  keys.names = {{"NEUBRANDENBURG-MITTE"}};
  EXPECT_TRUE(w.AddCityRecord(kCountry, keys)) << w.Error();
  CityRecordSpec loop;
  loop.number = 30;
  // Parts 1 and 2 name each other as parent, so a walk up from KREIS goes to RING and back to
  // KREIS without reaching an area. Part 0 has a normal parent.
  loop.parts = {PoiPart(2, 10, 1, {{"RUNDLING"}}, kTownX + 3000, kTownY), PoiPart(1, 30, 2, {{"KREIS"}}, kTownX + 3000, kTownY),
                PoiPart(1, 30, 1, {{"RING"}}, kTownX + 3000, kTownY)};
  EXPECT_TRUE(w.AddCityRecord(kCountry, loop)) << w.Error();
  for (const PoiBlockFixture& b : blocks) {
    PoiBlockWriter poi(b.originX, b.originY, 1);
    poi.SetCountryCode(b.country);
    poi.SetLinks(b.links);
    poi.SetCities(b.cities);
    for (const PoiSpec& p : b.pois) poi.Add(p);
    std::vector<std::uint8_t> bytes;
    IntRect bounds;
    EXPECT_TRUE(poi.Build(bytes, bounds)) << poi.Error();
    // The view reads the built bytes in place and serves to find where each record starts. The
    // vector keeps its size while bits are set, so the record pointers stay valid.
    const PoiBlock view(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (std::uint32_t r : b.noPenalty) {
      const std::uint8_t* record = view.GetRecord(r);
      EXPECT_NE(record, nullptr);
      // The bit is set in the record's first byte, after the build and before the block is copied
      // into the file.
      if (record != nullptr) bytes[static_cast<std::size_t>(record - bytes.data())] |= 0x10;
    }
    EXPECT_NE(w.AddPoiBlock(bytes, bounds), 0u) << w.Error();
  }
}

}  // namespace

std::vector<std::uint8_t> PoiMaps::Town(const std::vector<PoiBlockFixture>& blocks) {
  MapFileWriter w;
  AddRoads(w, kRoadBlock, true);
  AddTown(w, blocks);
  return w.Build();
}

// The caller's roads replace the built-in ones and are changed here: they get the country's name
// category and are built. Code pairs in them should name record 20 to lie in the town. The id of
// the block comes back in blockId, and the file holds no POI blocks.
std::vector<std::uint8_t> PoiMaps::TownWithRoads(MapBlockWriter& roads, std::uint32_t levelCount, std::uint32_t level,
                                                 std::uint32_t& blockId) {
  MapFileWriter w;
  roads.SetNameCategory(kCountry);
  MapBlockParts parts;
  EXPECT_TRUE(roads.Build(parts)) << roads.Error();
  w.SetRegion(3, 0);
  w.SetLevelCount(levelCount);
  w.SetBlockIdBase(kRoadBlock);
  blockId = w.AddMapBlock(level, parts);
  EXPECT_NE(blockId, MapFileWriter::kNoBlockId) << w.Error();
  w.AddCountry(kCountry);
  AddTown(w, {});
  return w.Build();
}

// The block base differs from the town's file, and the village stands 30000 units east of the
// town's centre, well inside the 300000 by which that file's bounds reach out.
std::vector<std::uint8_t> PoiMaps::Neighbour() {
  MapFileWriter w;
  AddRoads(w, 800, false);
  AddAreas(w);
  CityRecordSpec woldegk;
  woldegk.number = 40;
  woldegk.parts = {PoiPart(2, 10, 1, {{"WOLDEGK"}}, kTownX + 30000, kTownY)};
  EXPECT_TRUE(w.AddCityRecord(kCountry, woldegk)) << w.Error();
  return w.Build();
}

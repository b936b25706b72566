/*
 * Builds a small map file in memory for the destination search tests, as the first or second map
 * of a pair. Build drives the rest: it sets up the writer, then adds the country, a road block,
 * the area records and two POI blocks before the writer puts out the bytes. Record describes one
 * area record by its number; it takes the common fields of a part from MapPart and the street
 * references of the city's table from Streets. If a record or block is refused, Build stops and
 * returns an empty vector.
 */
#include "support/SearchMap.h"

#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

// The rectangle reaches 100 units to each side of the point and takes the larger y first, so the
// default point (1000, 2000) gives (900, 2100, 1100, 1900).
CityPartSpec MapPart(std::uint8_t kind, std::uint16_t parentRecord, std::uint16_t parentPart,
                  std::vector<CityName> names, std::int32_t x = 1000, std::int32_t y = 2000) {
  CityPartSpec p;
  p.kind = kind;
  p.parentRecord = parentRecord;
  p.parentPart = parentPart;
  p.x = x;
  p.y = y;
  p.rect = IntRect(x - 100, y + 100, x + 100, y - 100);
  p.names = std::move(names);
  return p;
}

}  // namespace

// Entry e gets 3 + e streets, so the entries differ in length as well as in block. For entry 0 the
// streets are 0x4000, then 0x4002 with 0x4003, then 0x4004 with 0x4907.
std::vector<ObjectReference> SearchMap::Streets(std::uint32_t entry) {
  const std::uint32_t block = 0x40 + entry;
  std::vector<ObjectReference> streets;
  for (std::uint32_t s = 0; s < 3 + entry; ++s) {
    ObjectReference r;
    // The central link first, then further links, one of them in another block.
    r.elements.push_back((block << 8) | (2 * s));
    if (s % 2 == 1) r.elements.push_back((block << 8) | (2 * s + 1));
    if (s == 2) r.elements.push_back(((block + 9) << 8) | 7);
    streets.push_back(r);
  }
  return streets;
}

// Depends only on its arguments, so a test can call it again to get the values it expects to read
// back from the map. The second map changes names but keeps numbers, kinds and parents.
CityRecordSpec SearchMap::Record(std::uint16_t number, bool second) {
  CityRecordSpec r;
  r.number = number;
  switch (number) {
    case kGermany:
      r.parts = {MapPart(2, 0, 0, {{"DEUTSCHLAND"}})};
      break;
    case kRegion:
      r.parts = {MapPart(2, 0, 0, {{"LAND"}}), MapPart(1, kRegion, 2, {{"MECKLENBURGISCHE SEENPLATTE"}}),
                 MapPart(3, kGermany, 0, {{"MECKLENBURG-VORPOMMERN"}})};
      break;
    case kCity:
      r.trailingNumbers = true;
      r.parts = {MapPart(2, kRegion, 1, {{CityName(second), 1234}, {second ? "FRIEDL" : "NB", 5}}),
                 MapPart(1, kCity, 0, {{second ? "ABC" : "OSTSTADT", 0}}, 1100, 2100),
                 MapPart(3, kCity, 0, {{second ? "XYZ" : "DATZEBERG", 300}}, 1200, 2200)};
      r.parts[0].streetIndex = {0xA0, 0xA1, 0xA2};
      for (std::uint16_t e = 0; e < 3; ++e) {
        PartTableEntrySpec t;
        t.cityRecord = kCity;
        t.partNumber = e;
        t.postcode = std::vector<std::string>{"17033", "94490", "09496"}[e];
        t.streets = Streets(e);
        // Only the middle entry gets index bytes, so the table holds entries both with and without
        // them.
        if (e == 1) t.streetIndex = {0xB0, 0xB1};
        r.partTable.push_back(t);
      }
      break;
    case kKeys:
      r.partKeys = true;
      r.parentRecord = kRegion;
      r.parentPart = 1;
      r.x = 1500;
      r.y = 2500;
      r.rect = IntRect(1000, 3000, 2000, 2000);
      // A key holds the record number in its low 16 bits and the number within that record above
      // them: 20 with 1 is 0x10014.
      r.keys = {kCity | (1u << 16), kCity | (2u << 16)};
      r.names = {{second ? "FRIEDLAND-MITTE" : "NEUBRANDENBURG-MITTE"}};
      r.streetIndex = {0xC0};
      break;
    case kNoTable:
      r.parts = {MapPart(2, kRegion, 1, {{second ? "GALENBECK" : "BURG STARGARD"}})};
      break;
    case kOffsetTable: {
      r.parts = {MapPart(2, kRegion, 1, {{second ? "WOLDEGK" : "PENZLIN"}})};
      r.partTableBase = 5;
      for (std::uint16_t e = 0; e < 2; ++e) {
        PartTableEntrySpec t;
        t.cityRecord = kOffsetTable;
        t.partNumber = e;
        // The second postcode has letters and a dash, so a reader that expects digits only would
        // fail on it.
        t.postcode = e == 0 ? "17217" : "LI-9496";
        r.partTable.push_back(t);
      }
      break;
    }
    default:
      // A number without a case of its own becomes a place named after it, so 100 gives FILLER
      // 100.
      r.parts = {MapPart(2, kRegion, 1, {{"FILLER " + std::to_string(number)}})};
      break;
  }
  return r;
}

bool SearchMap::AddRoadBlock(MapFileWriter& w) {
  MapBlockWriter roads;
  RoadSpec road;
  road.name = "MARKTPLATZ";
  road.codePair = MapCodePair{kCity, 0};
  roads.AddRoad(roads.AddNode(1000, 2000), roads.AddNode(1010, 2000), road);
  MapBlockParts parts;
  // The block is added only if Build has filled the parts.
  return roads.Build(parts) && w.AddMapBlock(0, parts) != MapFileWriter::kNoBlockId;
}

std::vector<std::uint16_t> SearchMap::Numbers(const SearchMapOptions& options) {
  std::vector<std::uint16_t> numbers = {kGermany, kRegion, kCity, kKeys, kNoTable, kOffsetTable};
  // The default of 20 fillers gives the numbers 100 to 119 after the six fixed ones.
  for (std::uint32_t k = 0; k < options.fillers; ++k) numbers.push_back(static_cast<std::uint16_t>(kFirstFiller + k));
  return numbers;
}

std::vector<std::uint8_t> SearchMap::Build(const SearchMapOptions& options, MapFileWriter& w) {
  w.SetRegion(3, 0);
  w.SetCompressedKinds(false, options.compressPois);
  w.SetSearchIndexCapacity(options.indexCapacity);
  MapCountrySpec country;
  country.code = kCountry;
  country.flags = options.countryFlags;
  w.AddCountry(country);
  // The different bases keep the block ids of the two maps apart, as long as neither map has 400
  // blocks.
  w.SetBlockIdBase(options.second ? 500 : 100);
  if (!AddRoadBlock(w)) return {};
  // Added out of order: the index sorts them.
  std::vector<std::uint16_t> numbers = Numbers(options);
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    if (!w.AddCityRecord(kCountry, Record(*it, options.second))) return {};
  }
  // POI blocks: block 1 refers to the city's part table entries and to links; block 2's record 0
  // stands for record 1 of block 1.
  for (int b = 0; b < 2; ++b) {
    PoiBlockWriter poi(10000 * (b + 1), 20000, 2);
    poi.SetCountryCode(kCountry);
    // The shift binds tighter than the bitwise or, so the second link is 0x410033.
    poi.SetLinks({0x4000 << 8, 0x4100 << 8 | 0x33});
    poi.SetCities({{kCity, 0}, {kCity, 2}});
    PoiSpec a;
    a.category = 7;
    a.x = 10000 * (b + 1) + 20;
    a.y = 20040;
    a.name = "APOTHEKE";
    a.cityIndex = 1;
    a.linkIndex = 1;
    a.linkLow = 0x12;
    poi.Add(a);
    PoiSpec c;
    c.category = 7;
    c.x = a.x + 2;
    c.y = a.y;
    c.name = "RATHAUS";
    // This record carries its street and city as text, while the one before it refers to the link
    // and city tables.
    c.hasStreetCity = true;
    c.street = "MARKTPLATZ";
    c.city = "17033";
    c.extraText = CityName(options.second);
    poi.Add(c);
    if (b == 1) {
      PoiSpec o;
      o.category = 9;
      // The block stands above the low 8 bits and the record in them: block 1, record 1 is 257.
      o.objectId = (1u << 8) | 1;
      o.name = "REFERENCED";
      poi.Add(o);
    }
    std::vector<std::uint8_t> bytes;
    IntRect bounds;
    if (!poi.Build(bytes, bounds) || w.AddPoiBlock(bytes, bounds) == 0) return {};
  }
  return w.Build();
}

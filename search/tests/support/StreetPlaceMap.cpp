/*
 * Writes a map of named roads, three places that refer to those roads, a record of part keys and a
 * few address points, for tests of the street and house-number levels. Build adds the roads first,
 * because the places name them by element number and block id. AddPlace then writes each place
 * with its street indexes and hands back the street codes, which the index of the part-key record
 * needs later. Place makes the destination record with which a test enters one of these places. A
 * step that is refused makes Build return an empty vector.
 */
#include "support/StreetPlaceMap.h"

#include <map>
#include <string>

#include "search/names/NameNormalizer.h"
#include "tools/mapwriter/CityRecordWriter.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/NameIndexWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

// The key goes into the name indexes as the value of the street. It is the same in different
// entries of one place when they hold the same street: GREIFSTRASSE has key 1 in entries 0 and 1
// of place 20. The elements are bare road numbers that AddPlace turns into links.
struct Street {
  std::string name;
  std::uint32_t key;
  std::vector<std::uint32_t> elements;
};
struct Entry {
  std::uint16_t part;
  std::string postcode;
  std::vector<Street> streets;
};

// A part of kind 2 gets parent record 0 and so stands at the top here; a part of another kind lies
// below parentPart of its own record.
CityPartSpec Part(std::uint8_t kind, std::uint16_t parentPart, std::uint16_t record, const char* name, std::int32_t x,
                  std::int32_t y) {
  CityPartSpec p;
  p.kind = kind;
  p.parentPart = parentPart;
  p.parentRecord = kind == 2 ? 0 : record;
  p.x = x;
  p.y = y;
  p.rect = IntRect(x - 3000, y + 3000, x + 3000, y - 3000);
  p.names = {{name, 0}};
  return p;
}

// Both indexes of a place must be given the same normalized form, which depends on the country.
// The returned string copies the text before the temporary key is gone.
std::string Key(const std::string& name, std::uint8_t country) { return MakeNameIndexKey(name.c_str(), country).CStr(); }

// An index without names counts as success and leaves both outputs as they were, so an entry
// without streets does not make the place fail.
bool Index(NameIndexWriter& w, std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& pages) {
  if (w.NameCount() == 0) return true;
  return w.Build(block, pages);
}

// Writes the place with its indexes; codes gets the street codes per entry.
bool AddPlace(MapFileWriter& file, std::uint8_t country, CityRecordSpec spec, const std::vector<Entry>& entries,
              bool wholeIndex, std::vector<std::vector<std::uint32_t>>& codes) {
  // The table keeps the order of the entries and their streets, since the loops below use the same
  // positions e and s to find the codes. The spec is a copy, so the caller's record stays without
  // a table.
  for (const Entry& e : entries) {
    PartTableEntrySpec t;
    t.cityRecord = spec.number;
    t.partNumber = e.part;
    t.postcode = e.postcode;
    for (const Street& s : e.streets) {
      ObjectReference ref;
      for (std::uint32_t element : s.elements) ref.elements.push_back(StreetPlaceMap::Link(element));
      t.streets.push_back(ref);
    }
    spec.partTable.push_back(t);
  }
  // The street codes are known only after encoding, and the indexes are made of these codes. The
  // record is therefore encoded once here just to get them, and written by the file with its
  // indexes attached at the end.
  CityRecordWriter encoder;
  EncodedCityRecord encoded;
  if (!encoder.Encode(spec, encoded)) return false;
  codes = encoded.streetIndexes;
  NameIndexWriter whole(NameIndexWriter::kStreets);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    NameIndexWriter own(NameIndexWriter::kPartStreets);
    for (std::size_t s = 0; s < entries[e].streets.size(); ++s) {
      const Street& street = entries[e].streets[s];
      const std::uint32_t code = codes[e][s];
      // The two indexes store the same street differently. The whole index puts the entry in
      // number and the code in type, which holds only 8 bits, so a code must stay below 256 there.
      // The index of one entry needs no entry number and puts the code in number.
      if (!whole.Add(Key(street.name, country), {.number = static_cast<std::uint32_t>(e),
                                                  .type = static_cast<std::uint8_t>(code),
                                                  .value = street.key}) ||
          !own.Add(Key(street.name, country), {.number = code, .value = street.key})) {
        return false;
      }
    }
    if (!Index(own, spec.partTable[e].streetIndex, spec.partTable[e].streetIndexPages)) return false;
  }
  // The whole index hangs on part 0, so the place must have at least one part.
  if (wholeIndex && !Index(whole, spec.parts[0].streetIndex, spec.parts[0].streetIndexPages)) return false;
  return file.AddCityRecord(country, spec);
}

}  // namespace

std::vector<std::uint8_t> StreetPlaceMap::Build(bool wholeIndex) {
  MapBlockWriter w;
  // Each call makes two new nodes, so a road added this way is joined to no other.
  auto road = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, RoadSpec spec) {
    return w.AddRoad(w.AddNode(x0, y0), w.AddNode(x1, y1), spec);
  };
  int n[5];
  // The four roads share these nodes, which makes them one connected chain. Element numbers follow
  // the order of the AddRoad calls, so a road inserted before others would shift the numbers the
  // places use below.
  for (int i = 0; i < 5; ++i) n[i] = w.AddNode(1000 * i, 0);
  for (int i = 0; i < 4; ++i) {
    RoadSpec spec{.name = "GREIFSTRASSE"};
    if (i == 3) spec.houseNumbers = {{.first = 1, .last = 9}};
    w.AddRoad(n[i], n[i + 1], spec);
  }
  // Starts at the second node of the chain, so MARKT branches off between elements 0 and 1.
  w.AddRoad(n[1], w.AddNode(1000, 1000), {.name = "MARKT", .houseNumbers = {{.first = 1, .last = 99, .mixed = true}}});
  road(6000, 0, 7000, 0, {.name = "HOLZWEG"});
  road(0, 5000, 1000, 5000, {.name = "STARGARDER STRASSE", .houseNumbers = {{.first = 1, .last = 21}}});
  road(0, 9000, 1000, 9000, {.name = "STARGARDER STRASSE", .houseNumbers = {{.first = 2, .last = 10}}});
  road(2000, 9000, 3000, 9000, {.name = "GREIFSTRASSE"});
  road(0, -5000, 1000, -5000, {.name = "RUE DE RIVOLI"});
  MapBlockParts parts;
  if (!w.Build(parts)) return {};
  MapFileWriter file;
  file.SetRegion(3, 0);
  file.AddCountry(MapCountrySpec{.code = 49});
  file.AddCountry(MapCountrySpec{.code = 33});
  file.SetLevelCount(3);
  file.SetBlockIdBase(kBlock);
  // Link builds its ids from kBlock, so a block stored under another id would leave every street
  // reference pointing elsewhere. Element 4 is (300 << 8) | 4 = 76804.
  if (file.AddMapBlock(0, parts) != kBlock) return {};

  std::vector<std::vector<std::uint32_t>> city, burg, paris;
  CityRecordSpec nb;
  nb.number = 20;
  nb.parts = {Part(2, 0, 20, "NEUBRANDENBURG", 2000, 0), Part(1, 0, 20, "OSTSTADT", 1000, 500),
              Part(1, 1, 20, "DATZEBERG", 500, 5000)};
  // GREIFSTRASSE lists element 1 before 0, so the order of its links differs from their order
  // along the road. Element 3 belongs to entry 0 and also to entry 1.
  if (!AddPlace(file, 49,
                nb,
                {{0, "17033", {{"GREIFSTRASSE", 1, {1, 0, 2, 3}}, {"HOLZWEG", 2, {5}}}},
                 {1, "17036", {{"GREIFSTRASSE", 1, {3}}, {"MARKT", 3, {4}}}},
                 {2, "17034", {{"STARGARDER STRASSE", 4, {6}}}}},
                wholeIndex, city)) {
    return {};
  }
  CityRecordSpec bs;
  bs.number = 22;
  bs.parts = {Part(2, 0, 22, "BURG STARGARD", 500, 9000)};
  // This place has its whole index regardless of wholeIndex; the argument decides only for place
  // 20.
  if (!AddPlace(file, 49, bs, {{0, "17094", {{"STARGARDER STRASSE", 1, {7}}, {"GREIFSTRASSE", 2, {8}}}}}, true,
                burg)) {
    return {};
  }
  CityRecordSpec pa;
  pa.number = 30;
  pa.parts = {Part(2, 0, 30, "PARIS", 500, -5000)};
  if (!AddPlace(file, 33, pa, {{0, "", {{"RUE DE RIVOLI", 1, {9}}}}}, true, paris)) return {};

  // The record of part keys: key 0 names entry 0 of place 20, key 1 entry 0 of place 22.
  CityRecordSpec keys;
  keys.number = 21;
  keys.partKeys = true;
  keys.x = 1000;
  keys.y = 4000;
  keys.rect = IntRect(0, 9000, 7000, 0);
  // The upper 16 bits are zero, which selects entry 0 in both places.
  keys.keys = {20, 22};
  keys.names = {{"NB-STARGARD", 0}};
  NameIndexWriter own(NameIndexWriter::kPartKeyStreets);
  // Here number is the position in keys, and type is the street code that AddPlace returned, so
  // both places must be written first. The values repeat the keys of the streets in their own
  // places and are unique only within one of them: value 1 is GREIFSTRASSE under key 0 but
  // STARGARDER STRASSE under key 1.
  const bool added =
      own.Add("GREIFSTRASSE", {.number = 0, .type = static_cast<std::uint8_t>(city[0][0]), .value = 1}) &&
      own.Add("GREIFSTRASSE", {.number = 1, .type = static_cast<std::uint8_t>(burg[0][1]), .value = 2}) &&
      own.Add("HOLZWEG", {.number = 0, .type = static_cast<std::uint8_t>(city[0][1]), .value = 2}) &&
      own.Add("STARGARDER STRASSE", {.number = 1, .type = static_cast<std::uint8_t>(burg[0][0]), .value = 1});
  std::vector<std::uint8_t> pages;
  // Only the index block is handed to the record, so an index that spills into pages has to count
  // as a failure.
  if (!added || !own.Build(keys.streetIndex, pages) || !pages.empty() || !file.AddCityRecord(49, keys)) return {};

  // Address points: houses standing away from where the runs put their numbers.
  PoiBlockWriter poi(0, -1000);
  poi.SetCountryCode(49);
  auto point = [&](std::int32_t x, std::int32_t y, const char* number, const char* street) {
    poi.Add({.category = 37, .x = x, .y = y, .houseForm = PoiSpec::HouseNumber::kText, .houseText = number,
             .hasStreetCity = true, .street = street, .city = "17033"});
  };
  // The same house number occurs twice at different distances from element 3, which runs along y =
  // 0: this point is 300 units away, the next one 600.
  point(3500, 300, "3b", "GREIFSTRASSE");
  point(3800, -600, "3b", "GREIFSTRASSE");
  point(3300, 100, "3a", "HOLZWEG");
  point(3900, 1500, "9", "GREIFSTRASSE");
  std::vector<std::uint8_t> poiBlock;
  IntRect poiBounds;
  if (!poi.Build(poiBlock, poiBounds) || file.AddPoiBlock(poiBlock, poiBounds) == 0) return {};
  return file.Build();
}

DestinationRecord StreetPlaceMap::Place(std::uint16_t record, std::uint16_t part, const std::vector<std::uint32_t>& entries) {
  DestinationRecord r;
  r.countryCode = record == 30 ? 33 : 49;
  r.slot = 0;
  r.cityClusterId = record;
  r.cityAdminNumber = part;
  // An id holds the entry above the low 16 bits and the record in them: entry 1 of record 20 is
  // 65556. Neither is checked against the map.
  for (std::uint32_t e : entries) r.sguNumbers.Add((e << 16) | record);
  return r;
}

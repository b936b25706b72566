// Map files whose countries carry name indexes of their places and postcodes, written by the real
// writers, for the address levels and their root searches; and the speller driving those need.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "routing/DestinationList.h"
#include "tools/mapwriter/NameIndexWriter.h"

using IndexNames = std::vector<std::pair<std::string, NameIndexEntry>>;

struct IndexedCountry {
  std::uint8_t code = 0;
  IndexNames places{};
  IndexNames postcodes{};
  // Places only: a smaller node area puts most names into sub-blocks.
  std::uint32_t placeAreaLimit = NameIndexWriter::kMaxNodeArea;
  std::uint8_t flags = 0;  // of the country record
};

// One map file (world region 3) with a road block and the countries.
std::vector<std::uint8_t> BuildIndexedMap(const std::vector<IndexedCountry>& countries);

// Country records as the country level chooses them (map country code only).
void ChooseCountries(DestinationList& list, const std::vector<std::int16_t>& codes);

// A kind-0 leaf entry: place record number and part number.
NameIndexEntry Place(std::uint32_t record, std::uint32_t part = 0);

// The block of the place map's roads: MARKTPLATZ (element 0, in part table entry 2 of place 20),
// LANDSTRASSE (1, in no place), BAHNHOFSTRASSE (2, entry 0), RINGSTRASSE (3, entry 6, whose part
// is named as the place) and FELDWEG (4, of a place record 99 that no file holds).
constexpr std::uint32_t kPlaceMapBlock = 400;

// Places with their records: the area records above (10 and 11) of the search fixture; the place
// 20 NEUBRANDENBURG (also NB) with the parts OSTSTADT (also EAST TOWN), DATZEBERG and one named as
// the place, and seven part table entries (17033 and 17034 in part 0, 17031, 17032 and 17039 in
// part 1, 17036 in part 2, 17033 in part 3); the record of part keys 21 NEUBRANDENBURG-MITTE
// naming entries 2 and 3 of place 20; place 22 BURG STARGARD (also STARGARD) without a part
// table; 200 places ORT 100 to ORT 299. Postcodes 17031, 17033 and 17036 name place 20, 17094 is
// a single postcode of place 22.
std::vector<std::uint8_t> BuildPlaceMap(std::uint8_t code);

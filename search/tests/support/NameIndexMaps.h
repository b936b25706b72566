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
};

// One map file (world region 3) with a road block and the countries.
std::vector<std::uint8_t> BuildIndexedMap(const std::vector<IndexedCountry>& countries);

// Country records as the country level chooses them (map country code only).
void ChooseCountries(DestinationList& list, const std::vector<std::int16_t>& codes);

// A kind-0 leaf entry: place record number and part number.
NameIndexEntry Place(std::uint32_t record, std::uint32_t part = 0);

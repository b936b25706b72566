// Fixture maps of the destination search, written by the real map file writer: a country's area
// records (places, their parts and the areas above them), part tables with postcodes and street
// references, and POI blocks with their link and city tables.
//
//   record 11  DEUTSCHLAND                     part 0 kind 2 (ends every climb)
//   record 10  LAND | MECKLENBURGISCHE SEENPLATTE (part 1, kind 1, above: 10/2)
//              | MECKLENBURG-VORPOMMERN (part 2, kind 3, above: 11/0)
//   record 20  the city: part 0 kind 2 (above: 10/1) with names, part 1 kind 1 and part 2 kind 3
//              (districts, above: 20/0); part table of three entries (postcodes 17033, 94490,
//              09496), each with its streets
//   record 21  a record of part keys (20/1, 20/2), above: 10/1
//   record 22  a place without a part table (trailing size 0)
//   record 23  a place whose part table starts 5 bytes into its trailing part, two entries
//   records 100 + k  fillers, so that small index nodes make a deep index
// The second map of the pair reuses the numbers with other names (FRIEDLAND for record 20).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapwriter/MapFileWriter.h"

struct SearchMapOptions {
  bool second = false;             // the second map of the pair
  std::uint32_t indexCapacity = 0;  // entries per index node (0 = as many as fit)
  std::uint32_t fillers = 20;
  std::uint8_t countryFlags = 0;
  bool compressPois = false;
};

struct SearchMap {
  static constexpr std::uint8_t kCountry = 49;
  static constexpr std::uint16_t kGermany = 11;
  static constexpr std::uint16_t kRegion = 10;
  static constexpr std::uint16_t kCity = 20;
  static constexpr std::uint16_t kKeys = 21;
  static constexpr std::uint16_t kNoTable = 22;
  static constexpr std::uint16_t kOffsetTable = 23;
  static constexpr std::uint16_t kFirstFiller = 100;

  // The streets of part table entry e of the city: links of blocks 0x40 + e.
  static std::vector<ObjectReference> Streets(std::uint32_t entry);
  static std::string CityName(bool second) { return second ? "FRIEDLAND" : "NEUBRANDENBURG"; }
  static CityRecordSpec Record(std::uint16_t number, bool second);
  // Every record number of the map.
  static std::vector<std::uint16_t> Numbers(const SearchMapOptions& options);

  // One road block (a file needs a block index to be used): MARKTPLATZ in the city's entry 0.
  static bool AddRoadBlock(MapFileWriter& writer);
  // Writes the map; the writer is kept for tests that look at where things went.
  static std::vector<std::uint8_t> Build(const SearchMapOptions& options, MapFileWriter& writer);
};

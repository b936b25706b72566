// Fixture maps of the POI searches, written by the real writers: a town with its districts and the
// areas above it, a few named road links, and POI blocks that the test gives.
//
//   record 11  DEUTSCHLAND (part 0, kind 2)
//   record 10  LAND | MECKLENBURGISCHE SEENPLATTE (part 1, kind 1, above 10/2)
//              | MECKLENBURG-VORPOMMERN (part 2, kind 3, above 11/0)
//   record 20  NEUBRANDENBURG, also NB (part 0, kind 2, above 10/1, rectangle kTown +- 5000),
//              OSTSTADT (1, kind 1), DATZEBERG (2, kind 3), both above 20/0; part table entries
//              17033 (part 0), 17031 (part 1), 17036 (part 2)
//   record 21  NEUBRANDENBURG-MITTE, a record of part keys (20/1, 20/2), above 10/1
//   record 30  RUNDLING (part 0, kind 2) with KREIS (1) and RING (2) of kind 1 above each other (a
//              parent cycle within the record)
//   record 40  WOLDEGK (kind 2, above 10/1): only in the second file of the pair
// Road block kRoadBlock: MARKTPLATZ (element 0, entry 1: 17031), LANDSTRASSE (1, in no place),
// BAHNHOFSTRASSE (2, entry 0: 17033).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapwriter/PoiBlockWriter.h"

class MapBlockWriter;

struct PoiBlockFixture {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::uint8_t country = 49;
  std::vector<std::uint32_t> links{};
  std::vector<PoiBlockWriter::CityEntry> cities{};
  std::vector<PoiSpec> pois{};
  std::vector<std::uint32_t> noPenalty{};  // record indexes whose flag bit 4 is set after writing
};

struct PoiMaps {
  static constexpr std::uint8_t kCountry = 49;
  static constexpr std::uint32_t kRoadBlock = 400;
  static constexpr std::int32_t kTownX = 1000000;
  static constexpr std::int32_t kTownY = 700000;
  static constexpr std::uint32_t Link(std::uint32_t element) { return (kRoadBlock << 8) | element; }

  // The town map (first file) with the POI blocks, which get ids 1, 2, ... in order.
  static std::vector<std::uint8_t> Town(const std::vector<PoiBlockFixture>& blocks);
  // The town map (its areas, no POI blocks) with the test's own road block in place of the three
  // roads: on `level` of a file of levelCount levels (its id, which carries the level, in blockId),
  // names of category kCountry.
  static std::vector<std::uint8_t> TownWithRoads(MapBlockWriter& roads, std::uint32_t levelCount, std::uint32_t level,
                                                 std::uint32_t& blockId);
  // The second file: the areas above and WOLDEGK.
  static std::vector<std::uint8_t> Neighbour();
};

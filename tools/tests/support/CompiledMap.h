// Test reader of a whole compiled map region file: walks every index of the file (block index leaf
// chains of every level, the object index, the POI and overview index trees) straight from the
// file's bytes, decodes every block it names and answers the roads, names, POIs and areas in them.
// Any block or page that does not decode is listed in problems.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/map/MapAttributeEntry.h"
#include "engine/map/MapFileHeader.h"

struct CompiledRoad {
  std::uint32_t blockId = 0;
  std::uint32_t element = 0;
  std::uint8_t level = 0;
  std::uint8_t kind = 0;
  std::uint8_t category = 0;  // the name part's category (country)
  std::uint8_t blockCountry = 0;  // the attribute part's country byte, which route sections take
  MapAttributeEntry entry;
  std::vector<MapPoint> points;
  std::string name;                // primary name, empty when none
  std::vector<std::string> numbers;  // typed names
  std::vector<std::uint8_t> numberKinds;
  std::string preferred;  // the typed name the name's category shows first, empty when none
  std::uint32_t firstNodeId = 0;  // full node ids (block id << 8 | index) of the link's ends
  std::uint32_t lastNodeId = 0;
};

// A node record of a road block: its links in slot order (ids without the direction bit) and
// their turn masks (bit k of a link's mask allows arriving from the link in slot k).
struct CompiledNode {
  std::vector<std::uint32_t> links;
  std::vector<std::uint16_t> masks;
};

struct CompiledPoi {
  std::uint16_t category = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string name;
  std::string houseNumber;
  std::string phone;
  std::string street;
  std::string zip;
  std::string city;  // the POI's own city text
  bool texts = false;         // street and ZIP texts (else the link)
  std::uint32_t link = 0;     // the link id (without texts)
  std::uint16_t cityRecord = 0;  // the city table entry; 0 with the own city text
  std::uint16_t cityPart = 0;
  std::uint8_t country = 0;   // the block's
};

struct CompiledArea {
  std::uint32_t level = 0;
  std::uint8_t style = 0;
  std::vector<MapPoint> points;
};

struct CompiledLine {
  std::uint32_t level = 0;
  std::uint8_t lineCode = 0;
  std::vector<MapPoint> points;
  std::string name;
  std::uint8_t nameKind = 0;
  std::uint8_t category = 0;  // from the block's name category table
};

class CompiledMap {
 public:
  bool Load(const std::string& path);
  bool Parse(std::vector<std::uint8_t> bytes);

  MapFileHeader header;
  std::vector<std::uint8_t> countries;
  std::vector<std::uint32_t> levelTable;
  std::vector<CompiledRoad> roads;
  std::map<std::uint32_t, CompiledNode> nodes;  // full node id -> record, records with links only
  std::vector<CompiledPoi> pois;
  std::vector<CompiledArea> areas;
  std::vector<CompiledLine> lines;
  std::vector<std::uint32_t> blockIds;
  std::uint32_t lowestId = 0;
  std::uint32_t highestId = 0;
  std::uint32_t decodedBlocks = 0;
  std::vector<std::string> problems;

 private:
  bool Decode(std::uint32_t offset, std::uint32_t size, bool compressed, std::vector<std::uint8_t>& out,
              const std::string& what);
  void ReadRoadBlocks();
  void ReadRectTree(std::uint32_t root, std::uint32_t rootSize, std::uint32_t levels, std::uint32_t entrySize,
                    std::vector<std::vector<std::uint8_t>>& entries);
  void ReadPois();
  void ReadOverview();
  std::vector<std::uint8_t> bytes_;
};

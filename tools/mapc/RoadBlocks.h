// Road blocks: the links of one road level and one country, tiled into blocks that the block
// writer can lay out (at most 255 nodes and elements, 16-bit part sizes, 16-bit stored
// coordinates). The tiler cuts the extent of a group into quarters until every piece fits and
// builds each piece once to be sure; block ids are given out afterwards, level by level.
//
// A plan names its links (element i is links[i]) and its nodes (node i is nodes[i], network node
// indexes); every link end is a node of its own block, so a junction at a block border is a node
// of each block that has a link there. Stages that connect blocks (links of other blocks at a
// node, turn masks, neighbour lists) fill the plan's connection fields before the blocks are
// written.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapc/RoadLinks.h"
#include "tools/mapc/RoadNetwork.h"
#include "tools/mapwriter/MapBlockWriter.h"

struct RoadBlockPlan {
  std::uint32_t id = 0;  // block id: level in bits 21-23, the file's id in the low 19 bits
  std::uint8_t level = 0;
  std::uint8_t country = 0;  // also the name part's category
  std::vector<std::uint32_t> links;  // RoadLink indexes; element i is links[i]
  std::vector<std::uint32_t> nodes;  // network node indexes; node i is nodes[i]

  // Connections, filled by later stages (empty: the block stands alone).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> externalLinks;  // (node i, link id of another block)
  // Junctions that live in another block: link ends at that network node name the node by its
  // full id (home block id << 8 | its index there) instead of this block's own copy.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> externalNodes;  // (network node, full node id)
  struct TurnMask {
    std::uint32_t node;
    std::uint32_t slot;
    std::uint16_t mask;
  };
  std::vector<TurnMask> turnMasks;
  std::vector<std::uint32_t> neighbours;  // block ids
};

std::ostream& operator<<(std::ostream& os, const RoadBlockPlan& plan);

// Limits a tile must keep (below the format's hard limits, so that connection data still fits).
struct RoadTileLimits {
  std::uint32_t maxElements = 240;
  std::uint32_t maxNodes = 240;
  std::uint32_t maxExtent = 0xFFFF;  // map units at step 1: keeps stored coordinates 16-bit
};

struct JunctionData;
class LinkHouseNumbers;

// A road speed as a link holds it: in thirds of a metre per second (1.2 km/h), the unit in which
// the route calculation takes a link's time as 3 x length / speed seconds; rounded, 1-127 for
// any speed above 0.
std::uint8_t LinkSpeedOf(std::uint8_t kmh);

// The element a link becomes (kind, speeds, flags, heading sectors, names).
RoadSpec RoadSpecOf(const RoadNetwork& network, const RoadLink& link);

// The three parts of a planned block; false with error when the writer cannot lay it out. With
// junction data the nodes get their kinds and the links what the guidance reads of them; with
// house numbers the links get their runs.
bool BuildRoadBlock(const RoadNetwork& network, const std::vector<RoadLink>& links, const RoadBlockPlan& plan,
                    MapBlockParts& parts, std::string& error, const JunctionData* junctions = nullptr,
                    const LinkHouseNumbers* houseNumbers = nullptr);

// Tiles every link into plans (ids not yet given out); false with error when a single link cannot
// be laid out as a block of its own.
bool PlanRoadBlocks(const RoadNetwork& network, const std::vector<RoadLink>& links, const RoadTileLimits& limits,
                    std::vector<RoadBlockPlan>& plans, std::string& error);

// The full id of every link (its block's id << 8 | its element index); 0 for a link in no plan.
std::vector<std::uint32_t> FullLinkIds(const std::vector<RoadBlockPlan>& plans, std::size_t linkCount);

// Gives out block ids: level by level in plan order, low 19 bits counting from firstId.
// False when they do not fit the 19 bits.
bool AssignRoadBlockIds(std::vector<RoadBlockPlan>& plans, std::uint32_t firstId);

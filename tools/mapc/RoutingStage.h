// Connects the planned road blocks for route calculation (between "tile" and "roads"). Route
// calculation walks from a link to the node at its end and over the links of that node, so every
// junction lives in exactly one block (its home: the first plan, in plan order, that has a link
// there):
// - a link of another block that ends at the junction names it by its full node id (home block id
//   << 8 | the node's index there) instead of its own copy of the node;
// - the home block's record of the node lists those links of other blocks (external links);
// - blocks that share a junction list each other as neighbours.
// Turn restrictions become the masks of their via node's record in its home block.
#pragma once

#include <string>
#include <vector>

#include "tools/mapc/MapCompilation.h"

class RoutingStage : public MapCompilerStage {
 public:
  const char* Name() const override { return "routing"; }
  bool Run(MapCompilation& c, std::string& error) override;
};

// The connection fields of the plans (their ids given out); false with error when a junction has
// more links of other blocks than a node record holds.
bool ConnectRoadBlocks(const std::vector<RoadLink>& links, std::vector<RoadBlockPlan>& plans, std::string& error);

// The turn masks of the restrictions at their via nodes' home records (after ConnectRoadBlocks):
// a no_* restriction forbids each link of the from way at the node into each link of the to way
// (into the same link only, when both are one way: no U-turn); an only_* restriction forbids
// every other link. Restrictions whose ways do not meet at the via node, or whose node has more
// than 16 links, are counted as unusable and left out.
void ApplyTurnRestrictions(const RoadNetwork& network, const std::vector<RoadLink>& links,
                           std::vector<RoadBlockPlan>& plans, RestrictionCounts& counts);

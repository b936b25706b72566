// What the guidance reads of the compiled road network beside the routing data: the kind of every
// junction node and, per link, the attributes of its polyline (inside a junction, slip road,
// roundabout ring), the link of its other carriageway and its lanes. The "junctions" stage fills
// it; the road blocks are written with it. The choices are documented in tools/mapc/README.md.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <unordered_map>
#include <vector>

#include "tools/mapwriter/MapBlockWriter.h"

// Junction kinds of the node table.
enum NodeKind : std::uint8_t {
  kNodeNoJunction = 0,      // two links or fewer: a bend or a change of road, no manoeuvre
  kNodeJunction = 1,        // three links or more
  kNodeRoundabout = 3,      // a node of a ring driven counter-clockwise (right-hand traffic)
  kNodeRoundaboutCw = 4,    // a node of a ring driven clockwise (left-hand traffic)
};

// Arrow kinds of the lane items (turn:lanes values).
enum LaneArrowKind : std::uint8_t {
  kArrowNone = 0,  // no marking (leads straight on)
  kArrowThrough = 1,
  kArrowSlightLeft = 2,
  kArrowLeft = 3,
  kArrowSharpLeft = 4,
  kArrowSlightRight = 5,
  kArrowRight = 6,
  kArrowSharpRight = 7,
  kArrowReverse = 8,
  kArrowMergeToLeft = 9,
  kArrowMergeToRight = 10,
};

struct LinkGuidance {
  bool passOver = false;
  bool slipRoad = false;
  bool roundabout = false;
  std::uint32_t partnerLink = 0;  // full link id; 0 none

  friend bool operator==(const LinkGuidance&, const LinkGuidance&) = default;
};

struct JunctionData {
  std::vector<std::uint8_t> nodeKinds;  // per network node (NodeKind)
  std::vector<LinkGuidance> links;      // per RoadLink
  // The lane groups of the few links with lane arrows, by RoadLink; the arrows name their arms by
  // full link id.
  std::unordered_map<std::uint32_t, std::vector<MapLaneGroup>> lanes;

  bool Empty() const { return nodeKinds.empty() && links.empty(); }
};

std::ostream& operator<<(std::ostream& os, const LinkGuidance& g);

// Checks the routing data of every block of a map the way route calculation walks it: each link
// end names a node that exists (in its own block or, by full id, in another), the record of that
// node lists the link (as a link of the block, or by id as a link of another block), every link a
// node record lists does end at that node, and every neighbour id names a block of the map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RoutingMap;

struct RoutingCheckResult {
  std::vector<std::string> problems;  // empty when the data is consistent (at most 20 kept)
  std::size_t blocks = 0;
  std::size_t links = 0;
  std::size_t crossingLinks = 0;  // links with an end in another block
};

RoutingCheckResult CheckRoutingData(RoutingMap& map, const std::vector<std::uint32_t>& levels);

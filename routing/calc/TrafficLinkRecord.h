// What a route calculation takes from one route-relevant traffic message whose links lie in the
// blocks of its search seeds: the speed to set on the message's links after the search, the cap
// to put on them before a recalculation's search, the links (directed ids) and the areas around
// the message's shape points that the traffic stretch component fetches blocks for.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"

struct TrafficLinkRecord {
  std::uint32_t messageId = 0;
  std::int32_t capFlag = 0;  // 1: the speed cap applies before the search
  std::int32_t speedCap = 0;
  std::int32_t applyFlag = 1;
  std::int32_t speed = 0;    // set on the links after the search
  std::int32_t length = 0;
  std::vector<std::uint32_t> links;
  MapPoint centre;
  std::vector<IntRect> areas;
  std::uint8_t trailing = 0;
};

std::ostream& operator<<(std::ostream& os, const TrafficLinkRecord& r);

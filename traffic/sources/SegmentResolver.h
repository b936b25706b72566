// Finds the road segment that a segment item names: the links, three points and the length of the
// stretch. The segment source asks its resolvers in order and uses the first that finds it.
#pragma once

#include <cstdint>

#include "engine/IdList.h"

class MapPoint;

class SegmentResolver {
 public:
  virtual ~SegmentResolver() = default;
  // value: the item's value (for the routing manager's resolver a length in metres). flag is
  // written by some resolvers and read by nobody. True when the segment was found; links, the
  // start, second and third point and the length in metres are then filled.
  virtual bool Resolve(std::int32_t value, std::int32_t* flag, IdList* links, MapPoint* start, MapPoint* second,
                       MapPoint* third, std::uint32_t* length) = 0;
  // The map block number of a link; true when one was given.
  virtual bool BlockOfLink(std::uint32_t link, std::uint32_t* block) = 0;
};

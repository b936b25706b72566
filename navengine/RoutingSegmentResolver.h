// The routing manager's segment resolver for the segment traffic source: an item's value is a
// length in metres, and its segment the stretch of the followed route of that length ahead of the
// vehicle (through the route follower, under its and the route's locks).
#pragma once

#include "traffic/sources/SegmentResolver.h"

class RouteFollower;

class RoutingSegmentResolver : public SegmentResolver {
 public:
  explicit RoutingSegmentResolver(RouteFollower* follower) : follower_(follower) {}

  // flag becomes 1; the links of the stretch without consecutive repeats, the matched point as
  // start, its end as second and third point, and its metres. False without a route.
  bool Resolve(std::int32_t value, std::int32_t* flag, IdList* links, MapPoint* start, MapPoint* second,
               MapPoint* third, std::uint32_t* length) override;
  // (link >> 8) & 0xE7FFFF: the link's block without the direction bits; always true.
  bool BlockOfLink(std::uint32_t link, std::uint32_t* block) override;

 private:
  RouteFollower* follower_;
};

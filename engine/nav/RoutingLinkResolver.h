// The routing manager's link information for the traffic sources: the block of a link, and the
// blocks along the followed route ahead of the vehicle (through the route follower).
#pragma once

#include "traffic/sources/SegmentTrafficSource.h"

class RouteFollower;

class RoutingLinkResolver : public TrafficLinkResolver {
 public:
  explicit RoutingLinkResolver(RouteFollower* follower) : follower_(follower) {}

  bool CollectBlocksAhead(IdList* blocks) override;
  // (link >> 8) & 0xE7FFFF: the link's block without the direction bits.
  std::uint32_t GetBlockId(std::uint32_t link) override { return (link >> 8) & 0xE7FFFFu; }

 private:
  RouteFollower* follower_;
};

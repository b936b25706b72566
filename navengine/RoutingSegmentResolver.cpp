/*
 * Answers segment queries from the route follower, while the block answer is plain bit arithmetic
 * that needs neither follower nor route.
 */
#include "navengine/RoutingSegmentResolver.h"

#include "engine/MapPoint.h"
#include "routing/follow/RouteFollower.h"

bool RoutingSegmentResolver::Resolve(std::int32_t value, std::int32_t* flag, IdList* links, MapPoint* start,
                                     MapPoint* second, MapPoint* third, std::uint32_t* length) {
  if (flag != nullptr) *flag = 1;
  if (follower_ == nullptr) return false;
  MapPoint end;
  int metres = 0;
  if (!follower_->CollectSegmentAhead(value, links, start, &end, &metres)) return false;
  if (second != nullptr) *second = end;
  if (third != nullptr) *third = end;
  // A negative length becomes 0, since the cast would wrap it to a huge unsigned value.
  if (length != nullptr) *length = metres > 0 ? static_cast<std::uint32_t>(metres) : 0u;
  return true;
}

bool RoutingSegmentResolver::BlockOfLink(std::uint32_t link, std::uint32_t* block) {
  // The mask drops bits 27 and 28 of the link: 0x18000500 shifts to 0x180005 and gives block 5.
  if (block != nullptr) *block = (link >> 8) & 0xE7FFFFu;
  return true;
}

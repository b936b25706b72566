/*
 * Forwards to the route follower; without one the answer is false.
 */
#include "engine/nav/RoutingLinkResolver.h"

#include "routing/follow/RouteFollower.h"

bool RoutingLinkResolver::CollectBlocksAhead(IdList* blocks) {
  return follower_ != nullptr && follower_->CollectPathAhead(blocks);
}

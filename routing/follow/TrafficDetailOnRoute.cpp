/*
 * Lets the route's traffic test read and mark a message's detail without knowing its type. Each
 * call goes straight to the referenced detail, which must outlive this object; nothing is cached
 * here.
 */
#include "routing/follow/TrafficDetailOnRoute.h"

#include "traffic/model/TrafficMessageDetail.h"

bool TrafficDetailOnRoute::HasLocationKey(std::int32_t key) const {
  std::int32_t value = 0;
  return detail_.blocks.Lookup(key, value);
}

bool TrafficDetailOnRoute::HasLink(std::uint32_t linkId) const {
  return detail_.links.Find(linkId) >= 0;
}

void TrafficDetailOnRoute::ClearAffectedLinks() { detail_.routeLinks.RemoveAll(); }

void TrafficDetailOnRoute::AddAffectedLink(std::uint32_t linkId, std::int32_t metres) {
  IntPair pair;
  // The pair holds signed ints, so the id is stored as its signed counterpart; GetAffectedLinkAt
  // casts it back to the same unsigned value.
  pair.first = static_cast<std::int32_t>(linkId);
  pair.second = metres;
  detail_.routeLinks.AddTail(pair);
}

int TrafficDetailOnRoute::GetAffectedLinkCount() const { return detail_.routeLinks.GetCount(); }

std::uint32_t TrafficDetailOnRoute::GetAffectedLinkAt(int index) const {
  int i = 0;
  // Walks the list from its head, so each call costs time in proportion to index. A negative or
  // too large index falls through to 0xFFFFFFFF.
  for (auto* node = detail_.routeLinks.GetHeadPosition(); node != nullptr; node = node->next, ++i) {
    if (i == index) return static_cast<std::uint32_t>(node->value.first);
  }
  return 0xFFFFFFFFu;
}

void TrafficDetailOnRoute::SetFirstAffectedSegment(std::int32_t segmentIndex) { detail_.nearestElement = segmentIndex; }

bool TrafficDetailOnRoute::IsOnRoute() const { return detail_.onRoute != 0; }

void TrafficDetailOnRoute::SetOnRoute() { detail_.onRoute = 1; }

void TrafficDetailOnRoute::SetRouteDistances(std::int32_t farthest, std::int32_t nearest) {
  detail_.routeStart = farthest;
  detail_.routeEnd = nearest;
}
